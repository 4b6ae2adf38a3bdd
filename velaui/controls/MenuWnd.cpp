/*
 * A popup window that holds a column of MenuItem controls and forwards their notifications to a
 * parent window. Create opens the popup at a screen point. AddMenu and AddSeparator hand each new
 * item to the paint manager, keep a raw pointer in m_items, and call Layout, which stacks the
 * items and resizes the window to fit. A click, or loss of activation, ends in Close, which posts
 * WM_CLOSE at most once.
 */
#include "MenuWnd.h"

#include <algorithm>

#include "MRender.h"
#include "Manager.h"
#include "MenuItem.h"
#include "WindowServices.h"

MenuWnd::MenuWnd(MObject* owner) : m_owner(owner) {}

int MenuWnd::Create(HWND parent, CPoint screenPoint, UINT message, const std::string& backImage, int backFrame,
                    int width, enumBackMode backMode) {
  m_parent = parent;
  m_message = message;
  // Width has a floor of 1.
  m_width = std::max(width, 1);
  const CRect rect(screenPoint.x, screenPoint.y, screenPoint.x + m_width,
                   screenPoint.y + kTopMargin + kBottomMargin);
  if (!MDialog::Create(parent, "Menu Window", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, rect)) return 0;
  if (!backImage.empty()) LoadBKImage(backImage);
  SetBackMode(backMode, backFrame);
  // Cleared so Close can act on this window.
  m_closing = false;
  return 1;
}

MenuItem* MenuWnd::AddMenu(const std::string& text, UINT id, const std::string& icon, int checkItem, int group) {
  auto owned = std::make_unique<MenuItem>(this, id, CRect(), text, 1, 1);
  MenuItem* item = owned.get();
  // The paint manager takes ownership; the raw pointer stays usable after the move.
  GetPaintManager().AddControl(std::move(owned), 1);
  item->SetFont(Manager::GetFontName(), Manager::GetFontWidth(), 0);
  item->SetTextOffset(kTextOffset);
  if (!icon.empty()) item->SetImage(icon, 4);
  if (checkItem) item->SetCheckItem(true, group);
  const CSize text_size = MRender::GetTextBounds(item->GetGDIFont(), text);
  // The menu widens to fit the longest text plus the offset and 4 pixels. It never shrinks.
  m_width = std::max(m_width, text_size.cx + kTextOffset + 4);
  m_items.push_back(item);
  Layout();
  return item;
}

MenuItem* MenuWnd::AddSeparator(UINT id, const std::string& icon) {
  auto owned = std::make_unique<MenuItem>(this, id, CRect(), "", 1, 1);
  MenuItem* item = owned.get();
  GetPaintManager().AddControl(std::move(owned), 1);
  item->SetSeparator(true);
  if (!icon.empty()) item->SetImage(icon, 4);
  m_items.push_back(item);
  Layout();
  return item;
}

void MenuWnd::Layout() {
  int y = kTopMargin;
  for (MenuItem* item : m_items) {
    if (!item->IsVisible()) {
      // Hidden items get an empty rect and take no height.
      item->SetControlRect(CRect());
    } else if (item->IsSeparator()) {
      // A separator is a one-pixel line placed inside its kSeparatorStep band.
      item->SetControlRect(CRect(kTextOffset + 1, y + 1, m_width - 1, y + 2));
      y += kSeparatorStep;
    } else {
      item->SetControlRect(CRect(2, y, m_width - 2, y + kItemHeight));
      y += kItemHeight;
    }
  }
  // The window is resized only if its rect can be read.
  if (CRect window; GetWindowRect(window)) {
    window.right = window.left + m_width;
    window.bottom = window.top + y + kBottomMargin;
    MoveWindow(window);
  }
  GetPaintManager().Invalidate();
}

void MenuWnd::SendMessageToParent(UINT, UINT wParam, UINT itemId, long) {
  // The notification is posted, not sent, with the item id as the last argument. With no parent
  // window it is dropped.
  if (m_parent) GetPaintManager().Services().Post(m_parent, m_message, wParam, itemId);
}

LRESULT MenuWnd::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  // Key routing reports every key; it is not a menu choice.
  if (code == kNotifyKey) return 0;
  SendMessageToParent(code, static_cast<UINT>(wParam), id, static_cast<long>(lParam));
  // Only kNotifyClicked closes the menu; a check change leaves it open.
  if (code == kNotifyClicked) Close();
  return 0;
}

LRESULT MenuWnd::OnNcActivate(bool active) {
  if (!active) Close();
  return 0;
}

void MenuWnd::Close() {
  // m_closing makes sure WM_CLOSE is posted at most once per window.
  if (m_closing || !GetSafeHwnd()) return;
  m_closing = true;
  // Posted, so the item that was clicked finishes its handler before the
  // window and its controls go away.
  PostMessageW(WM_CLOSE, 0, 0);
}
