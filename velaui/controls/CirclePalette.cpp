/*
 * Picks a colour from a wheel image that is stretched over the control. A press inside the control
 * moves a small thumb to the pointer, and a press that lands on the thumb also starts a drag that
 * follows the mouse until release. Each time the thumb moves, the wheel pixel under the pointer is
 * read into m_colour, the control is redrawn and kNotifyColourPicked is sent with that colour. The
 * thumb and m_last are kept in window coordinates, so SetControlRect shifts them along with the
 * control.
 */
#include "CirclePalette.h"

#include <algorithm>
#include <cmath>

#include "ControlFactory.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register(
    "CirclePalette", [](MObject* parent, UINT id, CRect rect, const std::string&, int visible, int enabled) {
      return std::make_unique<CirclePalette>(parent, id, rect, visible, enabled);
    });

// Moves smaller than this (both ways) while dragging are not worth a new
// pick: the colour under the pointer barely changes.
constexpr int kDragSlack = 5;
constexpr int kRing = 8;
constexpr ARGB kRingLight = 0xFEFFFFFF;
constexpr ARGB kRingShadow = 0xFE808080;
}  // namespace

CirclePalette::CirclePalette(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, "", visible, enabled, 1) {
  m_imageCount = 1;
  m_thumb = CRect(rect.left + 100, rect.top + 30, rect.left + 100 + kThumbSize, rect.top + 30 + kThumbSize);
  m_last = m_thumb.CenterPoint();
}

void CirclePalette::SetControlRect(CRect rect) {
  // The thumb is kept in window coordinates: it moves with the control.
  const int dx = rect.left - m_rect.left, dy = rect.top - m_rect.top;
  // The offset is measured against the old m_rect, so it has to be taken before this call replaces
  // it.
  MControlFont::SetControlRect(rect);
  m_thumb.OffsetRect(dx, dy);
  m_last.x += dx;
  m_last.y += dy;
}

int CirclePalette::GetDistanse(CPoint point) const {
  const CPoint centre = m_rect.CenterPoint();
  const double dx = point.x - centre.x, dy = point.y - centre.y;
  return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

bool CirclePalette::SampleWheel(CPoint point, COLORREF& colour) const {
  const MImage* image = GetImage();
  if (!image || m_rect.Width() <= 0 || m_rect.Height() <= 0 || image->Width() <= 0 || image->Height() <= 0) {
    return false;
  }
  // The image is stretched over the control, so the window point maps back
  // onto it proportionally.
  const int x = std::clamp((point.x - m_rect.left) * image->Width() / m_rect.Width(), 0, image->Width() - 1);
  const int y = std::clamp((point.y - m_rect.top) * image->Height() / m_rect.Height(), 0, image->Height() - 1);
  const ARGB pixel = image->PixelAt(x, y);
  // Alpha is dropped: bits 16 to 23 of the ARGB pixel become red, 8 to 15 green and 0 to 7 blue.
  colour = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  return true;
}

void CirclePalette::MoveThumbPos(CPoint point) {
  // Points outside the wheel's circle are ignored, so a drag stops moving the thumb at the rim and
  // m_last stays at the last accepted point.
  if (GetDistanse(point) > kRadius) return;
  m_last = point;
  const CRect thumb(point.x - kThumbSize / 2, point.y - kThumbSize / 2, point.x + kThumbSize / 2,
                    point.y + kThumbSize / 2);
  // An unchanged thumb sends no repeated notice. If SampleWheel fails, m_colour keeps its previous
  // value and that value is what gets sent.
  if (thumb == m_thumb) return;
  m_thumb = thumb;
  SampleWheel(point, m_colour);
  UpdateControl(1, 0);
  SendMessageW(kNotifyColourPicked, 0, static_cast<LPARAM>(m_colour));
}

int CirclePalette::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  // Only a press on the thumb starts a drag; a press elsewhere on the control still makes the
  // thumb jump there.
  m_dragging = m_thumb.PtInRect(point);
  MoveThumbPos(point);
  return 1;
}

int CirclePalette::OnControlMouseMove(UINT, CPoint point) {
  if (!m_dragging) return 0;
  // The slack is measured from m_last, the last accepted point, so slow moves add up until one of
  // them exceeds it.
  if (std::abs(point.x - m_last.x) <= kDragSlack && std::abs(point.y - m_last.y) <= kDragSlack) return 1;
  MoveThumbPos(point);
  return 1;
}

int CirclePalette::OnControlLButtonUp(UINT, CPoint) {
  if (!m_dragging) return 0;
  m_dragging = false;
  return 1;
}

void CirclePalette::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    if (const MImage* wheel = GetImage()) {
      // The wheel fills the whole slot, which is the proportional mapping that SampleWheel
      // reverses.
      MRender::DrawImage(cache, wheel, slot, CRect(0, 0, wheel->Width(), wheel->Height()));
    }
    // The thumb's offset inside the control is carried into the cache slot, and the light ring is
    // drawn over a shadow one pixel down and to the right.
    const int x = slot.left + m_thumb.left - m_rect.left, y = slot.top + m_thumb.top - m_rect.top;
    MRender::DrawRoundRectangle(cache, x + 1, y + 1, kRing, kRing, 1, 0, 1, true, kRingShadow);
    MRender::DrawRoundRectangle(cache, x, y, kRing, kRing, 1, 0, 1, true, kRingLight);
  });
}
