/*
 * Runs a drop-down list control. It keeps items and the selected index m_curSel behind m_lock, and
 * shows the selected text over a skinned frame. A click opens a CComboBoxWnd that gets a copy of
 * the items. The popup reports back through OnBaseMessage: a pick sets the selection and sends
 * kNotifyClicked to the parent, and a close resets the state. While the popup is open the button
 * is drawn pressed.
 */
#include "MComboBox.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<MComboBox>("MComboBox");

// What the drop-down adds to the height of its rows: the list sits 6 pixels
// inside its top and bottom edges.
constexpr int kDropExtra = 12;
}  // namespace

MComboBox::MComboBox(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_state(enabled ? kNormal : kDisabled) {
  SetControlRect(rect);
}

MComboBox::~MComboBox() {
  // The drop-down must not report back into a combo that is going away.
  if (m_dropDown) m_dropDown->Detach();
  m_dropDown.reset();
}

void MComboBox::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  // The default text area sits 6 pixels inside the edges and leaves 30 pixels on the right. For
  // example, a 200×36 control gives (6,6,170,30). A rect set by SetTextRect survives later
  // resizes.
  if (!m_customTextRect) m_textRect = CRect(6, 6, rect.Width() - 30, rect.Height() - 6);
}

void MComboBox::SetTextRect(CRect rect) {
  m_textRect = rect;
  m_customTextRect = true;
  RequestRedraw();
}

void MComboBox::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void MComboBox::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  m_pressed = false;
  SetState(enabled ? (m_open ? kPressed : kNormal) : kDisabled);
}

int MComboBox::AddItem(const std::string& text, long data, const std::string& icon, ARGB colour) {
  return InsertItem(-1, text, data, icon, colour);
}

int MComboBox::InsertItem(int index, const std::string& text, long data, const std::string& icon, ARGB colour) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const int count = static_cast<int>(m_items.size());
  // Index -1 appends. Any other index must name an existing item, so index == count is refused and
  // -1 is returned. The selection moves with its item: with the selection at 2, an insert at 1
  // moves it to 3.
  if (index < -1 || index >= count) return -1;
  ComboItem item{text, icon, data, colour, CRect()};
  if (index == -1) {
    m_items.push_back(std::move(item));
    return count;
  }
  m_items.insert(m_items.begin() + index, std::move(item));
  if (m_curSel >= index) ++m_curSel;
  return index;
}

void MComboBox::DeleteItem(int index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Valid(index)) return;
  m_items.erase(m_items.begin() + index);
  // Deleting the selected item leaves no selection. Later items move up by one, and so does the
  // selection index.
  if (m_curSel == index) {
    m_curSel = -1;
  } else if (m_curSel > index) {
    --m_curSel;
  }
  RequestRedraw();
}

void MComboBox::DelAllItems() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_items.clear();
  m_curSel = -1;
  RequestRedraw();
}

void MComboBox::SetItemText(int index, const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!Valid(index)) return;
  m_items[index].text = text;
  if (index == m_curSel) RequestRedraw();
}

void MComboBox::SetItemData(int index, long data) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (Valid(index)) m_items[index].data = data;
}

long MComboBox::GetItemData(int index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return Valid(index) ? m_items[index].data : 0;
}

int MComboBox::GetItemCount() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return static_cast<int>(m_items.size());
}

int MComboBox::SetCurSel(int index) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (index != -1 && !Valid(index)) return 0;
  m_curSel = index;
  RequestRedraw();
  return 1;
}

// Returns 0 when nothing is selected.
long MComboBox::GetCurData() { return GetItemData(m_curSel); }

int MComboBox::FindData(long data) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].data == data) return static_cast<int>(i);
  }
  return -1;
}

// Selects the first item carrying this data. Returns 0 when no item carries it.
int MComboBox::SelectData(long data) {
  const int index = FindData(data);
  return index < 0 ? 0 : SetCurSel(index);
}

int MComboBox::OnControlMouseMove(UINT, CPoint point) {
  // Hover is not tracked while the button is held or the list is open.
  if (!m_enabled || m_pressed || m_open) return 0;
  SetState(m_rect.PtInRect(point) ? kHover : kNormal);
  return 0;
}

int MComboBox::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  SetState(kPressed);
  return 1;
}

int MComboBox::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  // A click needs both the press and the release inside the control.
  const bool click = m_pressed && m_rect.PtInRect(point);
  m_pressed = false;
  if (!click) {
    SetState(m_open ? kPressed : kNormal);
    return 1;
  }
  OpenDropDown();
  return 1;
}

CRect MComboBox::DropDownRect() {
  const int count = GetItemCount();
  // The list shows at most kMaxRows rows, and its height is rows × row height + kDropExtra. The
  // control rect is moved to screen coordinates before placement.
  const int listHeight = std::min(count, kMaxRows) * CComboBoxList::kRowHeight;
  CRect control = m_rect;
  HWND window = m_manager ? m_manager->GetPaintWnd() : nullptr;
  if (window) {
    const CRect frame = Services().GetWindowRect(window);
    control.OffsetRect(frame.left, frame.top);
  }
  CRect below(control.left + 4, control.bottom + 2, control.right - 6, control.bottom + 2 + listHeight + kDropExtra);
  const CRect work = Services().WorkArea(window);
  // A list that would run past the bottom of the work area opens above the control instead, across
  // its full width.
  if (!work.IsRectEmpty() && below.bottom > work.bottom) {
    return CRect(control.left, control.top - listHeight - kDropExtra, control.right, control.top);
  }
  return below;
}

void MComboBox::OpenDropDown() {
  // A drop-down that is still around (closing, or left open) goes first.
  if (m_dropDown) {
    m_dropDown->Detach();
    m_dropDown.reset();
  }
  std::vector<ComboItem> items;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The popup gets its own copy of the items, so later edits to the list do not reach an open
    // popup.
    items = m_items;
  }
  auto dropDown = std::make_unique<CComboBoxWnd>(this);
  // If the popup fails to open, m_open stays false and the control falls back to hover.
  if (!dropDown->Open(DropDownRect(), items, m_textColour, m_backImage)) {
    SetState(kHover);
    return;
  }
  if (m_scrollVertical || m_scrollHorizontal) dropDown->SetScrollResID(m_scrollVertical, m_scrollHorizontal);
  m_dropDown = std::move(dropDown);
  m_open = true;
  SetState(kPressed);
}

LRESULT MComboBox::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id == CComboBoxWnd::kListId && code == kNotifyClicked && lParam == CComboBoxList::kPickTag) {
    const int index = static_cast<int>(wParam);
    SetCurSel(index);
    m_open = false;
    SetState(kNormal);
    SendMessageW(kNotifyClicked, static_cast<WPARAM>(index), 0);
    return 1;
  }
  if (id == CComboBoxWnd::kListId && code == CComboBoxWnd::kClosedCode) {
    m_open = false;
    SetState(m_enabled ? kNormal : kDisabled);
    UpdateControl(1, 0);
    return 1;
  }
  return MControlFont::OnBaseMessage(id, code, wParam, lParam);
}

void MComboBox::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 4, m_open ? kPressed : m_state,
                   [this](MDC& cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

void MComboBox::RenderState(MDC& cache, const CRect& slot, int state) {
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    // Skin frames sit side by side in the image, one per state. A state beyond m_imageCount uses
    // frame 0.
    const int frame = state < m_imageCount ? state : 0;
    MRender::DrawImageFrameMID(cache, image, slot, frame * m_frameWidth, 0, m_frameWidth, m_frameHeight, 10, 10, 36,
                               10);
  }
  std::string text;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The text is copied under the lock and drawn after it is released.
    if (Valid(m_curSel)) text = m_items[m_curSel].text;
  }
  if (text.empty()) return;
  CRect rect = m_textRect;
  rect.OffsetRect(slot.left, slot.top);
  MRender::DrawText(cache, rect, text, state == kDisabled ? kDisabledTextColour : m_textColour, GetGDIFont(),
                    kTextLeft | kTextVCenter);
}
