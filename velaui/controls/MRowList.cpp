#include "MRowList.h"

#include <algorithm>
#include <memory>

#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

MRowList::MRowList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled,
                   int rowHeight)
    : MPanel(parent, id, rect, title, visible, enabled),
      m_rowHeight(std::max(1, rowHeight)),
      m_selectColour(Manager::GetSelectColor()),
      m_hoverColour(Manager::GetSelectColor()) {
  // The rows are drawn at the scroll position, so a moved thumb is a new
  // look of the whole list; the page hears of it as the bar's position note.
  GetScrollVertical()->SetOnChange([this] { OnBarMoved(); });
  // No rows yet (and none to ask for while the derived list is being
  // built): the panel has left the bar hidden.
  GetScrollVertical()->SetStep(std::max(1, (m_rowHeight + 5) / 10));
}

// ------------------------------------------------------------------ geometry

int MRowList::ContentHeight() const { return RowCount() * m_rowHeight; }

int MRowList::GetScrollPos() const {
  // The bar keeps its position inside [0, content − shown]; with the rows
  // fitting there is nothing to scroll.
  return ContentHeight() > m_rect.Height() ? GetScrollVertical()->GetPos() : 0;
}

int MRowList::RowWidth() const {
  const int bar = GetScrollVertical()->IsVisible() ? kBarThickness : 0;
  return std::max(0, m_rect.Width() - bar);
}

MRowList::Range MRowList::Layout() const {
  const int count = RowCount();
  if (count == 0 || m_rect.Height() <= 0) return {};
  const int scroll = GetScrollPos();
  Range range;
  range.first = std::min(count - 1, scroll / m_rowHeight);
  range.last = std::clamp((scroll + m_rect.Height() - 1) / m_rowHeight, range.first, count - 1);
  return range;
}

CRect MRowList::GetItemRect(int index) const {
  if (!IsValidIndex(index)) return {};
  const int top = m_rect.top + index * m_rowHeight - GetScrollPos();
  return {m_rect.left, top, m_rect.left + RowWidth(), top + m_rowHeight};
}

int MRowList::RowAt(CPoint point) const {
  if (!m_rect.PtInRect(point) || point.x >= m_rect.left + RowWidth()) return -1;
  const int row = (point.y - m_rect.top + GetScrollPos()) / m_rowHeight;
  return row < RowCount() ? row : -1;
}

void MRowList::UpdateScrollBar() {
  MScrollBar* bar = GetScrollVertical();
  const int shown = m_rect.Height();
  bar->SetScrollInfo(ContentHeight() - shown, shown);
  bar->SetControlVisible(ContentHeight() > shown);
  bar->SetStep(std::max(1, (m_rowHeight + 5) / 10));
}

void MRowList::SetControlRect(CRect rect) {
  MPanel::SetControlRect(rect);
  // The panel laid its bars out for its own (empty) content; the rows are
  // this list's content.
  UpdateScrollBar();
  PlaceEdit();
}

void MRowList::SetItemHeight(int height) {
  m_rowHeight = std::max(1, height);
  UpdateScrollBar();
  PlaceEdit();
  Repaint();
}

// ------------------------------------------------------------------ state

int MRowList::SetCurSel(int index) {
  if (index < -1 || index >= RowCount()) return 0;
  Select(index);
  return 1;
}

bool MRowList::Select(int index) {
  if (index == m_curSel) return false;
  m_curSel = index;
  Repaint();
  return true;
}

bool MRowList::TrackHover(CPoint point) {
  const int hover = m_enabled ? RowAt(point) : -1;
  if (hover == m_hover) return false;
  m_hover = hover;
  Repaint();
  return true;
}

void MRowList::EnableEdit(int on) {
  m_editEnabled = on ? 1 : 0;
  if (!m_editEnabled) HideEdit(1);
}

void MRowList::SetSelectColor(ARGB colour) {
  m_selectColour = colour;
  Repaint();
}

void MRowList::SetHoverColor(ARGB colour) {
  m_hoverColour = colour;
  Repaint();
}

void MRowList::SetItemTextColor(ARGB normal, ARGB highlighted) {
  m_normalText = normal;
  m_highlightText = highlighted;
  Repaint();
}

void MRowList::SetControlVisible(int visible) {
  if (!visible) HideEdit(1);
  MPanel::SetControlVisible(visible);
}

void MRowList::SetControlEnabled(int enabled) {
  if (!enabled) {
    HideEdit(1);
    m_hover = -1;
  }
  MPanel::SetControlEnabled(enabled);
}

// ------------------------------------------------------------------ rows changed

void MRowList::RowInserted(int index) {
  // The selected row stays selected; the row under the pointer is another
  // one now, found again at the next move.
  if (m_curSel >= index) ++m_curSel;
  if (m_editIndex >= index) ++m_editIndex;
  m_hover = -1;
  UpdateScrollBar();
  PlaceEdit();
  Repaint();
}

void MRowList::RowRemoved(int index) {
  if (index == m_editIndex) {
    EndEdit(false);
  } else if (m_editIndex > index) {
    --m_editIndex;
  }
  m_hover = m_curSel = -1;
  UpdateScrollBar();
  PlaceEdit();
  Repaint();
}

void MRowList::RowsCleared() {
  EndEdit(false);
  m_hover = m_curSel = -1;
  UpdateScrollBar();
  Repaint();
}

void MRowList::RowsSwapped(int a, int b) {
  // The edit belongs to its row, wherever the row goes. The list is not
  // repainted: the caller moves rows in steps and repaints once.
  if (m_editIndex == a) {
    m_editIndex = b;
  } else if (m_editIndex == b) {
    m_editIndex = a;
  }
  PlaceEdit();
}

void MRowList::ScrollToEnd() {
  MScrollBar* bar = GetScrollVertical();
  if (bar->SetPos(bar->GetRange())) {
    HideEdit(1);
    Repaint();
  }
}

// ------------------------------------------------------------------ input

int MRowList::OnControlMouseMove(UINT, CPoint point) {
  TrackHover(point);
  return 0;
}

int MRowList::OnControlScroll(int, UINT down, CPoint point) {
  // The window offers the wheel to every control in turn; only the list
  // under the pointer scrolls.
  if (!m_rect.PtInRect(point) || ContentHeight() <= m_rect.Height()) return 0;
  MScrollBar* bar = GetScrollVertical();
  const int move = kWheelSteps * bar->GetStep();
  if (bar->SetPos(bar->GetPos() + (down ? move : -move))) {
    HideEdit(1);
    // Other rows lie under the pointer now.
    m_hover = m_enabled ? RowAt(point) : -1;
    Repaint();
  }
  return 1;
}

void MRowList::OnBarMoved() {
  PlaceEdit();
  Repaint();
  // Passed on like any child's notification: under the bar's own id.
  MScrollBar* bar = GetScrollVertical();
  MPanel::OnBaseMessage(bar->GetControlID(), kNotifyPositionChanging, static_cast<WPARAM>(bar->GetPos()), 0);
}

LRESULT MRowList::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  if (id != kEditId) return MPanel::OnBaseMessage(id, code, wParam, lParam);
  if (m_editIndex < 0) return 0;
  if (code == kNotifyEditEnded) {
    // The field lost the focus.
    EndEdit(true);
  } else if (code == kNotifyKey && wParam == VK_RETURN) {
    EndEdit(true);
  } else if (code == kNotifyKey && wParam == VK_ESCAPE) {
    EndEdit(false);
  }
  return 0;
}

// ------------------------------------------------------------------ editing

void MRowList::PlaceEdit() {
  if (!m_edit || m_editIndex < 0) return;
  m_edit->SetControlRect(EditRectFor(GetItemRect(m_editIndex)));
  // What lies under the field has moved with it.
  m_edit->SetUpdate(0, 0);
}

void MRowList::ShowEdit() {
  if (!m_editEnabled || !m_enabled || !IsValidIndex(m_curSel)) return;
  if (m_editIndex == m_curSel) return;
  if (m_editIndex >= 0) {
    EndEdit(true);
    // The page heard of that edit and may have changed the rows.
    if (!IsValidIndex(m_curSel)) return;
  }
  if (!m_edit) m_edit = static_cast<MEdit*>(AddChild(std::make_unique<MEdit>(this, kEditId, CRect(), "", 0, 1)));
  PrepareEdit(*m_edit);
  m_editIndex = m_curSel;
  m_edit->SetEditText(EditTextOf(m_editIndex));
  // What the field shows may be cut to its limit (a delay of six digits, a
  // long name from elsewhere): an edit that leaves it so changes nothing.
  m_editOpenedWith = m_edit->GetEditText();
  PlaceEdit();
  m_edit->SetControlVisible(1);
  // Parents route keys to the child that holds the focused state.
  m_focused = 1;
  if (m_manager) {
    m_manager->SetFocusControl(m_edit);
  } else {
    m_edit->SetControlFocus(1);
  }
  Repaint();
}

void MRowList::HideEdit(int force) {
  if (m_editIndex < 0) return;
  if (!force && m_editIndex == m_curSel) return;
  EndEdit(true);
}

void MRowList::EndEdit(bool commit) {
  if (m_editIndex < 0 || !m_edit) return;
  const int index = m_editIndex;
  // Cleared first: taking the focus away below reports back through
  // OnBaseMessage.
  m_editIndex = -1;
  m_focused = 0;
  const std::string text = m_edit->GetEditText();
  if (m_edit->IsEditFocused()) {
    if (m_manager && m_manager->GetFocusControl() == m_edit) {
      m_manager->SetFocusControl(nullptr);
    } else {
      m_edit->SetControlFocus(0);
    }
  }
  m_edit->SetControlVisible(0);
  const bool changed = commit && IsValidIndex(index) && text != m_editOpenedWith && ApplyEdit(index, text);
  Repaint();
  if (changed) SendMessageW(kNotifyEditEnded, 0, index);
}

// ------------------------------------------------------------------ children

void MRowList::RemoveControl(MControl* control) {
  if (control == m_edit) return;
  MPanel::RemoveControl(control);
}

void MRowList::RemoveAllControl() {
  for (MControl* child : GetControls()) {
    if (child != m_edit && child != GetScrollVertical() && child != GetScrollHorizontal()) {
      MPanel::RemoveControl(child);
    }
  }
  for (MControl* child : Snapshot(kAreaList)) MPanel::RemoveControl(child);
}

// ------------------------------------------------------------------ drawing

void MRowList::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    const Range range = Layout();
    if (range.first < 0) return;
    const int dx = slot.left - m_rect.left, dy = slot.top - m_rect.top;
    for (int i = range.first; i <= range.last; ++i) {
      CRect row = GetItemRect(i);
      row.OffsetRect(dx, dy);
      DrawRow(cache, i, row);
    }
  });
}

void MRowList::DrawSubControls(HDC& dc, CRect paintRect) {
  // The edit field follows its row and may stick out of the list while the
  // row is half scrolled out.
  const MDC::ClipScope clip(*dc, m_rect);
  MPanel::DrawSubControls(dc, paintRect);
}
