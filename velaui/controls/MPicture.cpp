/*
 * Draws one picture from GetImage into a single cached state, laid out by the current show mode.
 * Natural places the frame by alignment, Tile repeats it, Stretch fills the slot, Frame and
 * FrameMID use the image-frame renderers, and Custom draws a chosen source rectangle. The source
 * frame is the top-left m_frameWidth by m_frameHeight of the image. Each setter asks for a redraw.
 */
#include "MPicture.h"

#include "ControlFactory.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register<MPicture>("MPicture");
}  // namespace

MPicture::MPicture(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

// Returns 0 when nothing would change. The corner counts only in frame mode, where a new corner
// alone is a change.
int MPicture::SetShowMode(enumShowMode mode, int corner) {
  if (mode == m_mode && (mode != kShowFrame || corner == m_corner)) return 0;
  m_mode = mode;
  if (mode == kShowFrame) m_corner = corner;
  RequestRedraw();
  return 1;
}

void MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
  m_mode = kShowFrameMID;
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
  RequestRedraw();
}

void MPicture::SetCustomRect(CRect rect) {
  m_custom = rect;
  RequestRedraw();
}

void MPicture::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) { Render(cache, slot); });
}

void MPicture::Render(MDC& cache, const CRect& slot) {
  const MImage* image = GetImage();
  const int w = m_frameWidth;
  const int h = m_frameHeight;
  if (!image || w <= 0 || h <= 0) return;
  const CRect frame(0, 0, w, h);
  switch (m_mode) {
    case kShowNatural: {
      // Horizontal alignment 0 is left, 2 is right, and anything else centres; vertically 0 is
      // top, 8 is bottom. Centring a 40-wide frame in a 100-wide slot puts it at left plus 30.
      const int x = m_hAlign == 0 ? slot.left : m_hAlign == 2 ? slot.right - w : slot.left + (slot.Width() - w) / 2;
      const int y = m_vAlign == 0 ? slot.top : m_vAlign == 8 ? slot.bottom - h : slot.top + (slot.Height() - h) / 2;
      MRender::DrawImage(cache, image, CRect(x, y, x + w, y + h), frame);
      break;
    }
    case kShowTile:
      // The slot's clip cuts the last row and column.
      for (int y = slot.top; y < slot.bottom; y += h)
        for (int x = slot.left; x < slot.right; x += w) MRender::DrawImage(cache, image, CRect(x, y, x + w, y + h), frame);
      break;
    case kShowStretch:
      MRender::DrawImage(cache, image, slot, frame);
      break;
    case kShowFrame:
      MRender::DrawImageFrame(cache, image, slot, 0, 0, w, h, m_corner);
      break;
    case kShowFrameMID:
      MRender::DrawImageFrameMID(cache, image, slot, 0, 0, w, h, m_left, m_top, m_right, m_bottom);
      break;
    case kShowCustom: {
      CRect source;
      // Any part of the picture may be chosen, but nothing outside it.
      if (m_custom.IsRectEmpty() || !source.IntersectRect(m_custom, CRect(0, 0, image->Width(), image->Height()))) {
        source = frame;
      }
      MRender::DrawImage(cache, image, slot, source);
      break;
    }
  }
}
