/*
 * The popup window that holds a combo box's drop-down list. Open creates the window at a screen
 * rectangle and fills a CComboBoxList with the items. A pick from the list closes the window and
 * is passed on to the owning combo, and losing activation also closes it. Closing is posted only
 * once, and destruction tells the combo with kClosedCode.
 */
#include "CComboBoxWnd.h"

#include "MComboBox.h"
#include "PaintManager.h"

namespace {
constexpr COLORREF kDropBack = 0x130D09;
constexpr COLORREF kDropBorder = 0x555028;
constexpr int kDropFrame = 6;
// Around the list inside the drop-down.
constexpr int kListInsetX = 3;
constexpr int kListInsetY = 6;
}  // namespace

CComboBoxWnd::CComboBoxWnd(MComboBox* combo) : m_combo(combo) {}

CComboBoxWnd::~CComboBoxWnd() {
  // Cleared before DestroyWindow, so OnDestroyMessage sends the combo no closed notice from the
  // destructor.
  m_combo = nullptr;
  DestroyWindow();
}

int CComboBoxWnd::Open(const CRect& screenRect, const std::vector<ComboItem>& items, ARGB textColour,
                       const std::string& backImage) {
  if (!MDialog::Create(nullptr, "ComboWnd", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, screenRect)) return 0;
  PaintManager& manager = GetPaintManager();
  manager.SetBackColor(kDropBack, kDropBorder);
  if (!backImage.empty() && LoadBKImage(backImage)) SetBackMode(kBackFrame, kDropFrame);
  auto list = std::make_unique<CComboBoxList>(this, kListId,
                                              CRect(kListInsetX, kListInsetY, screenRect.Width() - kListInsetX,
                                                    screenRect.Height() - kListInsetY),
                                              "", 1, 1);
  m_list = list.get();
  manager.AddControl(std::move(list), 1);
  m_list->SetTextColor(textColour);
  m_list->SetItems(items);
  // Resets the guard so that a reopened window can close again.
  m_closing = false;
  return 1;
}

LRESULT CComboBoxWnd::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == kListId && code == kNotifyClicked && lParam == CComboBoxList::kPickTag) {
    // Closing first: the combo's parent may react to the pick by removing
    // the combo, and this window with it.
    Close();
    if (m_combo) m_combo->OnBaseMessage(kListId, code, wParam, lParam);
  }
  return 0;
}

LRESULT CComboBoxWnd::OnNcActivate(bool active) {
  if (!active) Close();
  return 0;
}

void CComboBoxWnd::Close() {
  // m_closing lets only one WM_CLOSE be posted, however many picks or deactivations arrive.
  if (m_closing || !GetSafeHwnd()) return;
  m_closing = true;
  // Posted: the list that sent the pick is still inside its handler.
  PostMessageW(WM_CLOSE, 0, 0);
}

void CComboBoxWnd::OnDestroyMessage(HWND hwnd) {
  // The list goes away with the window, so its pointer is dropped before the base handler runs.
  m_list = nullptr;
  MDialog::OnDestroyMessage(hwnd);
  if (m_combo) m_combo->OnBaseMessage(kListId, kClosedCode, 0, 0);
}
