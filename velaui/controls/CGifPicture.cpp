/*
 * Shows a multi-frame image and, while animation is on, moves one frame forward every
 * kTicksPerFrame timer ticks. The frame count comes from the loaded image, and fewer than two
 * frames means no animation. With m_runWhileHovered set, the picture runs while the pointer is
 * over it and goes back to frame 0 both on entering and on leaving.
 */
#include "CGifPicture.h"

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register<CGifPicture>("CGifPicture");
}  // namespace

CGifPicture::CGifPicture(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

void CGifPicture::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  SetRunTimer(1);
  AddMTimer();
}

int CGifPicture::SetImage(const std::string& fileName, int count) {
  if (!MControlFont::SetImage(fileName, count)) return 0;
  m_frameCount = static_cast<int>(GetImage()->FrameCount());
  // If the new image has fewer frames than the current position, playback restarts from frame 0.
  if (m_frame >= m_frameCount) m_frame = 0;
  // A running picture that was still may move now.
  WakeAnimation();
  return 1;
}

int CGifPicture::SetRunState(int run, int frame) {
  if (m_frameCount < 2) return 0;
  // An out-of-range frame starts at 0.
  m_frame = frame >= 0 && frame < m_frameCount ? frame : 0;
  m_animationFlag = run ? 1 : 0;
  m_ticks = 0;
  RequestRedraw();
  if (run) WakeAnimation();
  return 1;
}

bool CGifPicture::IsAnimationRunning() { return m_animationFlag && m_frameCount >= 2; }

int CGifPicture::OnControlTimer() {
  // Hidden or stopped pictures do not advance.
  if (!m_animationFlag || !m_visible || m_frameCount < 2) return 0;
  // Example: with kTicksPerFrame 5, ticks run 1, 2, 3, 4, 0, and the frame advances only on the
  // tick that wraps to 0.
  m_ticks = (m_ticks + 1) % kTicksPerFrame;
  if (m_ticks != 0) return 0;
  m_frame = (m_frame + 1) % m_frameCount;
  UpdateControl(1, 0);
  return 1;
}

int CGifPicture::OnControlMouseMove(UINT, CPoint point) {
  if (!m_runWhileHovered) return 0;
  const bool inside = m_rect.PtInRect(point);
  if (inside == m_hovered) return 0;
  m_hovered = inside;
  SetRunState(inside ? 1 : 0, 0);
  return 0;
}

void CGifPicture::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    if (const MImage* image = GetImage()) {
      MRender::DrawImage(cache, image, slot, CRect(0, 0, image->Width(), image->Height()),
                         static_cast<size_t>(m_frame));
    }
  });
}
