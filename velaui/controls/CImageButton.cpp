/*
 * An MButton that draws the frame for its state from an image strip, with an optional centred icon
 * on top. While hovered, it shows its title as a balloon tip. OnStateChange anchors the balloon at
 * the control's left or right edge, at its vertical middle, and turns that point from window into
 * screen coordinates before handing it to the paint manager.
 */
#include "CImageButton.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<CImageButton>("CImageButton");
}  // namespace

CImageButton::CImageButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

void CImageButton::RenderState(MDC& cache, const CRect& slot, int state) {
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    // States past the strip's frame count draw frame 0.
    const int frame = state < m_imageCount ? state : 0;
    MRender::DrawImage(cache, image, CRect(slot.left, slot.top, slot.left + m_frameWidth, slot.top + m_frameHeight),
                       CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
  }
  if (m_icon) {
    // The icon sits a little right of and above the centre, where the
    // button pictures leave room for it.
    const int x = slot.left + (slot.Width() - m_iconWidth) / 2 + 2;
    const int y = slot.top + (slot.Height() - m_iconHeight) / 2 - 4;
    MRender::DrawImage(cache, m_icon.get(), CRect(x, y, x + m_iconWidth, y + m_iconHeight),
                       CRect(0, 0, m_iconWidth, m_iconHeight));
  }
}

void CImageButton::OnStateChange(int from, int to) {
  if (m_balloonMode == kBalloonNone || !m_manager) return;
  if (to == kHover && !m_title.empty()) {
    // Example: a rect from (10,20) to (50,60) in right-side mode anchors at (50,40).
    CPoint point(m_balloonMode == kBalloonAtRight ? m_rect.right : m_rect.left, (m_rect.top + m_rect.bottom) / 2);
    // Without a paint window, the point stays in window coordinates.
    if (HWND window = m_manager->GetPaintWnd()) {
      const CRect screen = Services().GetWindowRect(window);
      point.x += screen.left;
      point.y += screen.top;
    }
    m_manager->SetAirBladderMsg(m_title, point, m_balloonMode == kBalloonAtRight ? kBalloonRight : kBalloonLeftAbove,
                                m_balloonMode);
    m_manager->ShowAirBladder(1, static_cast<int>(m_id));
  } else if (from == kHover) {
    m_manager->ShowAirBladder(0, static_cast<int>(m_id));
  }
}
