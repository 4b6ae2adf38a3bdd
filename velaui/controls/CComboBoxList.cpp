/*
 * The scrolling row list shown inside a combo box's drop-down window. Rows are kRowHeight tall,
 * starting at row m_top. RowAt maps a point to a row index, which hover, press and release all
 * use. A release over the pressed row sends kNotifyClicked with the row and kPickTag. The wheel
 * moves m_top by two rows, kept within range.
 */
#include "CComboBoxList.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"

namespace {
const bool kRegistered = ControlFactory::Register<CComboBoxList>("CComboBoxList");

constexpr int kWheelRows = 2;
}  // namespace

CComboBoxList::CComboBoxList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible,
                             int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

void CComboBoxList::SetItems(std::vector<ComboItem> items) {
  m_items = std::move(items);
  // New items restart the scroll and clear hover and press, so no old index outlives the old list.
  m_top = 0;
  m_hover = m_pressed = -1;
  RequestRedraw();
}

int CComboBoxList::RowAt(CPoint point) const {
  if (!m_rect.PtInRect(point)) return -1;
  // Example: m_top 3, a point 50 pixels below the top and kRowHeight 20 give row 3 + 2 = 5.
  const int row = m_top + (point.y - m_rect.top) / kRowHeight;
  return row < GetItemCount() ? row : -1;
}

int CComboBoxList::OnControlMouseMove(UINT, CPoint point) {
  const int row = RowAt(point);
  if (row != m_hover) {
    m_hover = row;
    UpdateControl(1, 0);
  }
  return 0;
}

int CComboBoxList::OnControlLButtonDown(UINT, CPoint point) {
  m_pressed = RowAt(point);
  if (m_pressed < 0) return 0;
  UpdateControl(1, 0);
  return 1;
}

int CComboBoxList::OnControlLButtonUp(UINT, CPoint point) {
  const int row = RowAt(point);
  // Pressing on one row and releasing on another picks nothing.
  const bool click = row >= 0 && row == m_pressed;
  m_pressed = -1;
  UpdateControl(1, 0);
  if (click) SendMessageW(kNotifyClicked, static_cast<WPARAM>(row), kPickTag);
  return click ? 1 : 0;
}

int CComboBoxList::OnControlScroll(int, UINT down, CPoint) {
  // Example: 10 items and 4 visible rows allow m_top from 0 to 6. A list that fits gives maxTop 0,
  // and the wheel event is returned unhandled.
  const int maxTop = std::max(0, GetItemCount() - VisibleRows());
  if (maxTop == 0) return 0;
  const int top = std::clamp(m_top + (down ? kWheelRows : -kWheelRows), 0, maxTop);
  if (top == m_top) return 0;
  m_top = top;
  UpdateControl(1, 0);
  return 1;
}

void CComboBoxList::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    for (int row = m_top; row < GetItemCount(); ++row) {
      const int y = slot.top + (row - m_top) * kRowHeight;
      // Rows starting below the slot are not drawn; a partly visible last row is drawn.
      if (y >= slot.bottom) break;
      const CRect line(slot.left, y, slot.right, y + kRowHeight);
      if (row == m_hover || row == m_pressed) {
        MRender::DrawColor(cache, CRect(line.left + 2, line.top, line.right - 2, line.bottom), Manager::GetSelectColor());
      }
      MRender::DrawText(cache, CRect(line.left + 6, line.top, line.right - 2, line.bottom), m_items[row].text,
                        m_textColour, GetGDIFont(), kTextLeft | kTextVCenter);
    }
  });
}
