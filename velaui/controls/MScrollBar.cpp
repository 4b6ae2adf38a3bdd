/*
 * A scroll bar control that maps a position in 0..m_range onto a thumb sliding along a track, with
 * the thumb's share of the track set by the page size against the range. SetScrollInfo and SetPos
 * keep the position clamped. ThumbLength and GetThumbRect work out the thumb's geometry from
 * range, page and position. The mouse handlers either drag the thumb or page by clicking the
 * track, and every user change goes through UserMove, which calls m_onChange and repaints.
 * DrawControl picks one frame of a strip image by enabled, drag and hover state.
 */
#include "MScrollBar.h"

#include <algorithm>

#include "MRender.h"

namespace {
// A thumb never gets shorter than this, so it stays easy to grab.
constexpr int kMinThumb = 20;
constexpr int kThumbCorner = 3;
}  // namespace

MScrollBar::MScrollBar(MObject* parent, UINT id, CRect rect, bool vertical)
    : MControl(parent, id, rect, 0, 1, 1), m_vertical(vertical) {
  m_image = MRender::LoadImageFromResource(vertical ? kResIdScrollVertical : kResIdScrollHorizontal);
}

void MScrollBar::SetScrollInfo(int range, int page) {
  m_range = std::max(0, range);
  m_page = std::max(0, page);
  // A shrinking range pulls the position back inside it: position 80 with a new range of 50
  // becomes 50.
  m_pos = std::clamp(m_pos, 0, m_range);
}

bool MScrollBar::SetPos(int pos) {
  pos = std::clamp(pos, 0, m_range);
  // Returns false when clamping leaves the position as it was, so callers skip notifying and
  // repainting.
  if (pos == m_pos) return false;
  m_pos = pos;
  return true;
}

int MScrollBar::ThumbLength() const {
  const int track = TrackLength();
  // With nothing to scroll, the thumb fills the whole track.
  if (m_range <= 0 || m_page + m_range <= 0) return track;
  // The 64-bit product avoids overflow. For example, track 200, page 100 and range 300 give
  // 200*100/400 = 50.
  const int length = static_cast<int>(static_cast<long long>(track) * m_page / (m_page + m_range));
  // The lower bound is kMinThumb, unless the track itself is shorter, in which case the thumb is
  // the track length.
  return std::clamp(length, std::min(kMinThumb, track), track);
}

CRect MScrollBar::GetThumbRect() const {
  const int length = ThumbLength();
  const int travel = TrackLength() - length;
  // For example, travel 150, position 150 and range 300 give an offset of 75.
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
    // A thumb that fills the track has nothing to drag, but the move is still claimed.
    if (travel <= 0) return 1;
    const int moved = m_vertical ? point.y - m_dragStart.y : point.x - m_dragStart.x;
    // The distance is measured from the press point and added to the position at the press, so
    // rounding does not build up. For example, moving 30 pixels with range 300 and travel 150 adds
    // 60.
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
  // Presses are ignored when disabled, outside the control, or when there is nothing to scroll.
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
  // A page of at least 1 makes a track click move even when the page size is 0.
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
  // Disabled is frame 3, dragging 2, hover 1, otherwise 0.
  int frame = !m_enabled ? 3 : m_dragging ? 2 : m_hot ? 1 : 0;
  // The horizontal strip folds hover and dragging into frame 1 and everything else, disabled
  // included, into frame 0.
  if (!m_vertical) frame = frame == 1 || frame == 2 ? 1 : 0;
  const int frameWidth = m_image->Width() / frames;
  MRender::DrawImageFrame(*dc, m_image.get(), GetThumbRect(), frame * frameWidth, 0, frameWidth, m_image->Height(),
                          kThumbCorner);
}
