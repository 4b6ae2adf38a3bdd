/*
 * A plain rectangle registered with the factory under "CArea"; its factory lambda drops the title.
 * It draws one of three looks, checked in this order: a vertical transition of its fill colour
 * between two percentages, a solid fill, or a solid fill inside a one-pixel frame.
 */
#include "CArea.h"

#include "ControlFactory.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register(
    "CArea", [](MObject* parent, UINT id, CRect rect, const std::string&, int visible, int enabled) {
      return std::make_unique<CArea>(parent, id, rect, visible, enabled);
    });
}  // namespace

CArea::CArea(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 0) {}

void CArea::SetTransparent(int fromPercent, int toPercent, COLORREF colour) {
  m_from = fromPercent;
  m_to = toPercent;
  // The top byte is masked off, so the fill is a plain RGB value.
  m_fill = colour & 0xFFFFFF;
  if (m_visible) UpdateControl(1, 0);
}

void CArea::SetFrame(int on, ARGB colour, int) {
  m_frame = on;
  m_frameColour = colour;
  if (m_visible) UpdateControl(1, 0);
}

void CArea::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) { Render(cache, slot); });
}

void CArea::Render(MDC& cache, const CRect& slot) {
  // Any nonzero percentage selects the transition and the frame settings are ignored. The fill is
  // first drawn into a slot-sized buffer, which DrawVerticalTransition then draws into the cache.
  if (m_from != 0 || m_to != 0) {
    MDC fill(slot.Width(), slot.Height());
    MRender::FillSolidRect(fill, fill.Rect(), m_fill);
    MRender::DrawVerticalTransition(cache, fill, slot, fill.Rect(), m_from, m_to);
    return;
  }
  if (!m_frame) {
    MRender::FillSolidRect(cache, slot, m_fill);
    return;
  }
  // The frame may be translucent: it goes over the background, not over the fill.
  const CRect edges[] = {{slot.left, slot.top, slot.right, slot.top + 1},
                         {slot.left, slot.bottom - 1, slot.right, slot.bottom},
                         {slot.left, slot.top + 1, slot.left + 1, slot.bottom - 1},
                         {slot.right - 1, slot.top + 1, slot.right, slot.bottom - 1}};
  for (const CRect& edge : edges) MRender::DrawColor(cache, edge, m_frameColour);
  CRect inside = slot;
  inside.DeflateRect(1, 1);
  // A slot 2 pixels or less high or wide is empty after deflating by 1 on each side, so only the
  // frame is drawn.
  if (!inside.IsRectEmpty()) MRender::FillSolidRect(cache, inside, m_fill);
}
