#include "MPanel.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"

namespace {
// A thumb never gets shorter than this, so it stays easy to grab.
constexpr int kMinThumb = 20;
constexpr int kThumbCorner = 3;
}  // namespace

// ------------------------------------------------------------------ scroll bar

MScrollBar::MScrollBar(MObject* parent, UINT id, CRect rect, bool vertical)
    : MControl(parent, id, rect, 0, 1, 1), m_vertical(vertical) {
  m_image = MRender::LoadImageFromResource(vertical ? kResIdScrollVertical : kResIdScrollHorizontal);
}

void MScrollBar::SetScrollInfo(int range, int page) {
  m_range = std::max(0, range);
  m_page = std::max(0, page);
  m_pos = std::clamp(m_pos, 0, m_range);
}

bool MScrollBar::SetPos(int pos) {
  pos = std::clamp(pos, 0, m_range);
  if (pos == m_pos) return false;
  m_pos = pos;
  return true;
}

int MScrollBar::ThumbLength() const {
  const int track = TrackLength();
  if (m_range <= 0 || m_page + m_range <= 0) return track;
  const int length = static_cast<int>(static_cast<long long>(track) * m_page / (m_page + m_range));
  return std::clamp(length, std::min(kMinThumb, track), track);
}

CRect MScrollBar::GetThumbRect() const {
  const int length = ThumbLength();
  const int travel = TrackLength() - length;
  const int offset = m_range > 0 ? static_cast<int>(static_cast<long long>(travel) * m_pos / m_range) : 0;
  if (m_vertical) return CRect(m_rect.left, m_rect.top + offset, m_rect.right, m_rect.top + offset + length);
  return CRect(m_rect.left + offset, m_rect.top, m_rect.left + offset + length, m_rect.bottom);
}

void MScrollBar::UserMove(int pos) {
  if (!SetPos(pos)) return;
  if (m_onChange) m_onChange();
  UpdateControl(0, 0);
}

int MScrollBar::OnControlMouseMove(UINT, CPoint point) {
  if (m_dragging) {
    const int travel = TrackLength() - ThumbLength();
    if (travel <= 0) return 1;
    const int moved = m_vertical ? point.y - m_dragStart.y : point.x - m_dragStart.x;
    UserMove(m_dragStartPos + static_cast<int>(static_cast<long long>(moved) * m_range / travel));
    return 1;
  }
  const bool hot = GetThumbRect().PtInRect(point);
  if (hot != m_hot) {
    m_hot = hot;
    UpdateControl(0, 0);
  }
  return 0;
}

int MScrollBar::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point) || m_range <= 0) return 0;
  const CRect thumb = GetThumbRect();
  if (thumb.PtInRect(point)) {
    m_dragging = true;
    m_dragStart = point;
    m_dragStartPos = m_pos;
    UpdateControl(0, 0);
    return 1;
  }
  // A press on the track beside the thumb pages towards the pointer.
  const bool before = m_vertical ? point.y < thumb.top : point.x < thumb.left;
  const int page = std::max(m_page, 1);
  UserMove(before ? m_pos - page : m_pos + page);
  return 1;
}

int MScrollBar::OnControlLButtonUp(UINT, CPoint) {
  if (!m_dragging) return 0;
  m_dragging = false;
  UpdateControl(0, 0);
  return 1;
}

void MScrollBar::DrawControl(HDC& dc, CRect) {
  if (m_range <= 0 || !m_image) return;
  // The vertical picture has four looks (normal, hover, pressed, disabled),
  // the horizontal one two (normal, active).
  const int frames = m_vertical ? 4 : 2;
  int frame = !m_enabled ? 3 : m_dragging ? 2 : m_hot ? 1 : 0;
  if (!m_vertical) frame = frame == 1 || frame == 2 ? 1 : 0;
  const int frameWidth = m_image->Width() / frames;
  MRender::DrawImageFrame(*dc, m_image.get(), GetThumbRect(), frame * frameWidth, 0, frameWidth, m_image->Height(),
                          kThumbCorner);
}

// ------------------------------------------------------------------ panel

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
  m_vbar->SetControlRect(CRect(m_rect.right - kBarThickness, m_rect.top, m_rect.right, m_rect.bottom));
  m_hbar->SetControlRect(CRect(m_rect.left, m_rect.bottom - kBarThickness, m_rect.right, m_rect.bottom));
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

void MPanel::OnMousePointChange(CPoint& point) {
  const CSize offset = GetScrollOffset();
  point.x += offset.cx;
  point.y += offset.cy;
}

int MPanel::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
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
  if (!m_enableScroll || m_virtualHeight < m_rect.Height()) return 0;
  const int step = m_vbar->GetStep();
  if (!m_vbar->SetPos(m_vbar->GetPos() + (down ? step : -step))) return 0;
  UpdateControl(1, 0);
  return 1;
}

MControl* MPanel::CreateControl(UINT listKind, MObject*, const std::string& className, UINT id, CRect rect,
                                const std::string& text, int visible, int enabled) {
  if (IsScrollBarId(id)) return nullptr;
  auto control = ControlFactory::Create(ControlFactory::Level::kContainer, className, this, id, rect, text, visible,
                                        enabled);
  if (!control) return nullptr;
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
  std::vector<MControl*> content;
  for (auto* list : {&m_areas, &m_controls}) {
    std::lock_guard<std::recursive_mutex> guard(list == &m_areas ? m_areaLock : m_controlLock);
    for (auto& child : *list) {
      if (child.get() != m_vbar && child.get() != m_hbar) content.push_back(child.get());
    }
  }
  for (MControl* child : content) MControlFont::RemoveControl(child);
}
