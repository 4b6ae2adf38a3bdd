/*
 * Draws a skinned button whose title carries a download percentage and whose bottom edge shows a
 * progress bar. SetDownloadProcess stores a clamped percentage and asks for a redraw only when the
 * value changes. RenderState paints each cached state from the frame, the optional icon strip, the
 * title and the bar. BarIn places the bar both in window coordinates and inside a cache slot.
 */
#include "DownloadButton.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"
#include "Manager.h"

namespace {
const bool kRegistered = ControlFactory::Register<DownloadButton>("DownloadButton");
}  // namespace

DownloadButton::DownloadButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible,
                               int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  m_corner = kFrameSize;
  m_hAlign = kTextCenter;
}

void DownloadButton::SetDownloadProcess(int percent) {
  // Example: 150 becomes 100 and -5 becomes 0. Setting the current value again costs no redraw.
  percent = std::clamp(percent, 0, 100);
  if (percent == m_progress) return;
  m_progress = percent;
  RequestRedraw();
}

CRect DownloadButton::BarIn(const CRect& button) const {
  // Inside the frame's corners, just above its bottom edge.
  const int inset = std::min(m_corner, button.Width() / 4);
  const int bottom = button.bottom - std::max(2, inset / 2);
  return CRect(button.left + inset, bottom - kBarHeight, button.right - inset, bottom);
}

CRect DownloadButton::GetBarRect() const { return BarIn(m_rect); }

void DownloadButton::RenderState(MDC& cache, const CRect& slot, int state) {
  DrawSkinFrame(cache, slot, state, m_corner);

  CRect text = slot;
  if (m_icon && m_iconWidth > 0) {
    const int frames = m_icon->Width() / m_iconWidth;
    // States beyond the number of frames in the strip fall back to frame 0.
    const int frame = state < frames ? state : 0;
    const int x = slot.left + kIconInset;
    const int y = slot.top + (slot.Height() - m_iconHeight) / 2;
    MRender::DrawImage(cache, m_icon.get(), CRect(x, y, x + m_iconWidth, y + m_iconHeight),
                       CRect(frame * m_iconWidth, 0, (frame + 1) * m_iconWidth, m_iconHeight));
    text.left = x + m_iconWidth;
  }
  const bool running = m_progress > 0 && m_progress < 100;
  std::string title = m_title;
  // The percentage shows only from 1 to 99; at 0 and at 100 the plain title is drawn.
  if (running) title += (title.empty() ? "" : " ") + std::to_string(m_progress) + "%";
  if (!title.empty()) {
    MRender::DrawText(cache, text, title, state == kDisabled ? kDisabledTextColour : m_textColour, GetGDIFont(),
                      m_hAlign | m_vAlign | kTextSingleLine | kTextEndEllipsis);
  }

  // The bar stays visible at 100 and disappears only at 0.
  if (m_progress == 0) return;
  const CRect bar = BarIn(slot);
  MRender::DrawColor(cache, bar, kBarTrackColour);
  const ARGB fill = state == kDisabled ? kDisabledTextColour : Manager::GetSelectColor();
  // Example: an 84-pixel bar at 45 percent fills 37 pixels, because integer division rounds down.
  MRender::DrawColor(cache, CRect(bar.left, bar.top, bar.left + bar.Width() * m_progress / 100, bar.bottom), fill);
}
