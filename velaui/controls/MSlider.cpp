/*
 * A horizontal slider whose value in m_min..m_max sets the thumb's position across the control,
 * registered with ControlFactory as "MSlider". Setters clamp the value and call PlaceThumb, which
 * turns the value into the thumb rect m_thumb. The mouse handlers turn a pointer x back into a
 * value through MoveThumbPos. kNotifyPositionChanging is sent as the value moves, and
 * kNotifyClicked when a press ends or a wheel step lands. Drawing goes through DrawCachedStates
 * with two cached looks, normal and hot, each built by RenderState from the track image, the thumb
 * image and optional text.
 */
#include "MSlider.h"

#include <algorithm>

#include "ControlFactory.h"
#include "PaintManager.h"

namespace {
// The call runs during static initialisation; the stored value only forces it to happen.
const bool kRegistered = ControlFactory::Register<MSlider>("MSlider");

// The band under the track that holds the title and value.
constexpr int kTextBand = 20;
}  // namespace

MSlider::MSlider(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_textColour = 0xFF050505;
  m_imageCount = 1;
  PlaceThumb();
}

void MSlider::PlaceThumb() {
  const int usable = std::max(0, UsableWidth());
  // An empty range (minimum = maximum) keeps the thumb at the left end
  // instead of dividing by zero.
  int offset = 0;
  if (m_max > m_min) {
    // For example, usable width 200, range 0..100 and value 25 give an offset of 50.
    offset = static_cast<int>(static_cast<long long>(usable) * (m_value - m_min) / (m_max - m_min));
  }
  // The clamp keeps the thumb inside the control even if the value lies outside the range.
  offset = std::clamp(offset, 0, usable);
  m_thumb = CRect(m_rect.left + offset, m_rect.top, m_rect.left + offset + m_thumbSize.cx,
                  m_rect.top + m_thumbSize.cy);
}

void MSlider::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  PlaceThumb();
}

void MSlider::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  // Any change to the enabled state drops the press, drag and hover, so a gesture begun earlier
  // does not carry over.
  m_pressed = m_dragging = false;
  m_hot = false;
}

int MSlider::SetThumbImage(const std::string& name) {
  if (!m_manager) return 0;
  auto record = m_manager->AddImgResInfo(name, 2);
  // A record with no image or a zero-width frame is rejected, and the thumb keeps its previous
  // look.
  if (!record || !record->image || record->frameWidth <= 0) return 0;
  m_thumbImage = record;
  // The image is requested with 2 frames, matching the normal and hot frames that RenderState
  // picks from.
  m_thumbSize = CSize(record->frameWidth, record->frameHeight);
  PlaceThumb();
  RequestRedraw();
  return 1;
}

int MSlider::SetProgress(int value) {
  // Values below the minimum are as wrong as values above the maximum:
  // both are pulled into the range.
  value = std::clamp(value, m_min, std::max(m_min, m_max));
  // An unchanged value returns at once, without a redraw.
  if (value == m_value) return m_value;
  m_value = value;
  PlaceThumb();
  RequestRedraw();
  return m_value;
}

void MSlider::SetMinProgress(int minimum) {
  m_min = minimum;
  // Raising the minimum past the maximum drags the maximum along, so m_min <= m_max always holds.
  if (m_max < m_min) m_max = m_min;
  m_value = std::clamp(m_value, m_min, m_max);
  PlaceThumb();
  RequestRedraw();
}

void MSlider::SetMaxProgress(int maximum) {
  m_max = maximum;
  if (m_min > m_max) m_min = m_max;
  m_value = std::clamp(m_value, m_min, m_max);
  PlaceThumb();
  RequestRedraw();
}

void MSlider::SetShowText(int on) {
  m_showText = on ? 1 : 0;
  RequestRedraw();
}

void MSlider::SetHot(bool hot) {
  if (hot == m_hot) return;
  m_hot = hot;
  UpdateControl(0, 0);
}

void MSlider::MoveThumbPos(CPoint point) {
  const int usable = UsableWidth();
  // A slider no wider than its thumb has nowhere to move the thumb to.
  if (usable <= 0) return;
  // The span counts both ends. For example, range 0..9 over 100 usable pixels gives span 10: an x
  // 95 pixels in maps to 9, and 50 pixels in maps to 5.
  const long long span = static_cast<long long>(m_max) - m_min + 1;
  const long long raw = m_min + (static_cast<long long>(point.x) - m_rect.left) * span / usable;
  // Points beyond either edge clamp to the end values.
  const int value = static_cast<int>(std::clamp<long long>(raw, m_min, m_max));
  if (value == m_value) return;
  m_value = value;
  PlaceThumb();
  RequestRedraw();
  SendMessageW(kNotifyPositionChanging, static_cast<WPARAM>(value), 0);
}

int MSlider::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled) return 0;
  if (m_dragging) {
    MoveThumbPos(point);
    return 1;
  }
  SetHot(m_thumb.PtInRect(point));
  return 0;
}

int MSlider::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  // A press on the track first jumps the thumb to the pointer. The drag test then uses the moved
  // thumb, so the same press can keep dragging.
  if (!m_thumb.PtInRect(point)) MoveThumbPos(point);
  m_dragging = m_thumb.PtInRect(point);
  SetHot(m_dragging);
  return 1;
}

int MSlider::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled || !m_pressed) return 0;
  m_pressed = m_dragging = false;
  SetHot(m_thumb.PtInRect(point));
  // The commit is sent even when the value did not change, so the parent
  // always learns that the gesture ended.
  SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

int MSlider::OnControlScroll(int, UINT down, CPoint) {
  if (!m_enabled) return 0;
  const int before = m_value;
  const long long wanted = static_cast<long long>(m_value) + (down ? -1 : 1);
  // A wheel step past either end does nothing and is not claimed.
  if (wanted < m_min || wanted > m_max) return 0;
  SetProgress(static_cast<int>(wanted));
  if (m_value == before) return 0;
  SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

void MSlider::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 2, (m_hot || m_dragging) ? 1 : 0,
                   [this](MDC& cache, const CRect& slot, int hot) { RenderState(cache, slot, hot); });
}

void MSlider::RenderState(MDC& cache, const CRect& slot, int hot) {
  // The thumb's offset from the control's left edge, reused in the cache slot's coordinates.
  const int offset = m_thumb.left - m_rect.left;
  if (const MImage* track = GetImage(); track && m_frameWidth > 0) {
    // The track image has two rows: the filled look in the top half and the empty look in the
    // bottom half.
    const int half = m_frameHeight / 2;
    // Empty track first, the filled part over it up to the thumb.
    MRender::DrawImage(cache, track, CRect(slot.left + 12, slot.top + 15, slot.left + slot.Width() - 8, slot.top + 15 + half),
                       CRect(0, half, m_frameWidth, 2 * half));
    // The filled width is the thumb offset plus 10, capped at the frame width so the source rect
    // stays inside the image.
    const int filled = std::min(offset + 10, m_frameWidth);
    MRender::DrawImage(cache, track, CRect(slot.left + 10, slot.top + 15, slot.left + 10 + filled, slot.top + 15 + half),
                       CRect(0, 0, filled, half));
  }
  if (m_thumbImage && m_thumbImage->image) {
    const int frame = hot ? 1 : 0;
    MRender::DrawImage(cache, m_thumbImage->image.get(),
                       CRect(slot.left + offset, slot.top, slot.left + offset + m_thumbSize.cx, slot.top + m_thumbSize.cy),
                       CRect(frame * m_thumbSize.cx, 0, (frame + 1) * m_thumbSize.cx, m_thumbSize.cy));
  }
  if (m_showText) {
    const CRect band(slot.left, slot.bottom - kTextBand, slot.right, slot.bottom);
    // The text is the title followed directly by the current value.
    MRender::DrawText(cache, band, m_title + std::to_string(m_value), m_textColour, GetGDIFont(),
                      kTextCenter | kTextVCenter);
  }
}
