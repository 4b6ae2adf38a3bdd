/*
 * A container that owns a vertical and a horizontal scroll bar as its own children and scrolls a
 * content area whose size is set through SetVirtualWidth and SetVirtualHeight. LayoutBars keeps
 * the bars along the right and bottom edges and sizes their ranges to the part of the content that
 * does not fit. While scrolling, mouse points arriving from the window are shifted into content
 * coordinates, and repaint requests from children are shifted back and clipped to the panel.
 * Content children are created through the factory into the area or control list. The two bars
 * cannot be removed through the removal methods.
 */
#include "MPanel.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"

MPanel::MPanel(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_vbar = static_cast<MScrollBar*>(AddChild(std::make_unique<MScrollBar>(this, 1, CRect(), true)));
  m_hbar = static_cast<MScrollBar*>(AddChild(std::make_unique<MScrollBar>(this, 2, CRect(), false)));
  // A moved bar repaints the whole panel: everything in it has moved.
  m_vbar->SetOnChange([this] { UpdateControl(1, 0); });
  m_hbar->SetOnChange([this] { UpdateControl(1, 0); });
  LayoutBars();
}

void MPanel::InitControl(PaintManager* manager) {
  // Children created before the panel joined a window (its scroll bars, or
  // a page filled before it was added) join the window with it.
  for (ListKind list : {kAreaList, kControlList}) {
    for (MControl* child : Snapshot(list)) child->SetManager(manager);
  }
}

void MPanel::LayoutBars() {
  const int w = m_rect.Width(), h = m_rect.Height();
  // Both bars span the full edge, so they overlap in the bottom-right corner.
  m_vbar->SetControlRect(CRect(m_rect.right - kBarThickness, m_rect.top, m_rect.right, m_rect.bottom));
  m_hbar->SetControlRect(CRect(m_rect.left, m_rect.bottom - kBarThickness, m_rect.right, m_rect.bottom));
  // Range is content minus shown size and page is the shown size; for a content height of 500 in a
  // 200-pixel panel the bar gets range 300 and page 200. When the content fits, the bar is hidden.
  m_vbar->SetScrollInfo(m_virtualHeight - h, h);
  m_hbar->SetScrollInfo(m_virtualWidth - w, w);
  m_vbar->SetControlVisible(m_enableScroll && m_virtualHeight > h);
  m_hbar->SetControlVisible(m_enableScroll && m_virtualWidth > w);
}

void MPanel::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  LayoutBars();
}

void MPanel::SetVirtualWidth(int width) {
  m_virtualWidth = std::max(0, width);
  LayoutBars();
  UpdateControl(1, 0);
}

void MPanel::SetVirtualHeight(int height) {
  m_virtualHeight = std::max(0, height);
  LayoutBars();
  UpdateControl(1, 0);
}

void MPanel::SetEnableScroll(int on) {
  m_enableScroll = on ? 1 : 0;
  LayoutBars();
  UpdateControl(1, 0);
}

bool MPanel::IsScrolling() const {
  return m_enableScroll && (m_virtualHeight > m_rect.Height() || m_virtualWidth > m_rect.Width());
}

CSize MPanel::GetScrollOffset() const {
  if (!m_enableScroll) return {0, 0};
  // The position is kept in [0, range], and the range is exactly the part
  // of the content that does not fit, so the offset is the position.
  const int dx = m_virtualWidth > m_rect.Width() ? m_hbar->GetPos() : 0;
  const int dy = m_virtualHeight > m_rect.Height() ? m_vbar->GetPos() : 0;
  return {dx, dy};
}

// The point is changed in place: with dy 300, a press at window y 50 reaches children as content y
// 350.
void MPanel::OnMousePointChange(CPoint& point) {
  const CSize offset = GetScrollOffset();
  point.x += offset.cx;
  point.y += offset.cy;
}

int MPanel::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
  // Child rectangles are in content coordinates. A child at y 400 with dy 300 is repainted at
  // window y 100. The bars themselves do not scroll, so they are left unshifted.
  if (IsScrolling() && control && control != this && !IsScrollBarId(control->GetControlID())) {
    const CSize offset = GetScrollOffset();
    rect.OffsetRect(-offset.cx, -offset.cy);
    // Content scrolled out of view has nothing to repaint in the window.
    CRect shown;
    if (!shown.IntersectRect(rect, m_rect)) {
      if (redrawCache) control->SetUpdate(0, 0);
      return 0;
    }
    rect = shown;
  }
  return MControlFont::OnControlUpdate(rect, redrawCache, control);
}

void MPanel::DrawControl(HDC&, CRect) {}

void MPanel::DrawSubControls(HDC& dc, CRect paintRect) {
  if (!IsScrolling()) {
    MControlFont::DrawSubControls(dc, paintRect);
    return;
  }
  // Scrolled content is drawn by the derived class; only the bars are ours.
  for (MScrollBar* bar : {m_vbar, m_hbar}) {
    if (bar->IsVisible()) bar->Draw(dc, paintRect);
  }
}

int MPanel::OnControlScroll(int, UINT down, CPoint) {
  // The wheel moves the vertical bar by one step. A SetPos that reports no change (for example,
  // already at an end) returns 0 and repaints nothing.
  if (!m_enableScroll || m_virtualHeight < m_rect.Height()) return 0;
  const int step = m_vbar->GetStep();
  if (!m_vbar->SetPos(m_vbar->GetPos() + (down ? step : -step))) return 0;
  UpdateControl(1, 0);
  return 1;
}

LRESULT MPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the control list is offered window messages, in order, and the first child that handles
  // one stops the walk.
  for (MControl* child : Snapshot(kControlList)) {
    if (child->OnWindowMessage(message, wParam, lParam)) return 1;
  }
  return 0;
}

MControl* MPanel::CreateControl(UINT listKind, MObject*, const std::string& className, UINT id, CRect rect,
                                const std::string& text, int visible, int enabled) {
  if (IsScrollBarId(id)) return nullptr;
  auto control = ControlFactory::Create(ControlFactory::Level::kContainer, className, this, id, rect, text, visible,
                                        enabled);
  if (!control) return nullptr;
  // A listKind of 0 selects the area list, and any other value selects the control list.
  return AddChild(std::move(control), listKind == 0 ? kAreaList : kControlList);
}

MControl* MPanel::CreateControl(const std::string& className, UINT id, CRect rect, const std::string& text,
                                int visible, int enabled) {
  return CreateControl(1, this, className, id, rect, text, visible, enabled);
}

MControl* MPanel::CreateArea(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                             int enabled) {
  return CreateControl(0, this, className, id, rect, text, visible, enabled);
}

void MPanel::RemoveControl(MControl* control) {
  if (control == m_vbar || control == m_hbar) return;
  MControlFont::RemoveControl(control);
}

void MPanel::RemoveAllControl() {
  // Children are collected under each list's own lock and removed only after both locks are
  // released, so neither list is walked while RemoveControl changes it.
  std::vector<MControl*> content;
  for (auto* list : {&m_areas, &m_controls}) {
    std::lock_guard<std::recursive_mutex> guard(list == &m_areas ? m_areaLock : m_controlLock);
    for (auto& child : *list) {
      if (child.get() != m_vbar && child.get() != m_hbar) content.push_back(child.get());
    }
  }
  for (MControl* child : content) MControlFont::RemoveControl(child);
}
