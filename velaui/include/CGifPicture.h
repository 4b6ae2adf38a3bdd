#pragma once

#include "MControlFont.h"

// An animated GIF stretched over the control. It steps on the window's
// shared animation timer: one frame every fifth tick while it runs and is
// visible (with the program's 10 ms timer, 50 ms a frame, whatever delays
// the file stores). It can also run only while the mouse is over it.
class CGifPicture : public MControlFont {
 public:
  // Ticks of the shared animation timer per frame.
  static constexpr int kTicksPerFrame = 5;

  CGifPicture(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CGifPicture"; }
  void InitControl(PaintManager* manager) override;
  void DrawControl(HDC& dc, CRect paintRect) override;
  int SetImage(const std::string& fileName, int count) override;
  using MControlFont::SetImage;
  int OnControlTimer() override;
  // While started, with two frames or more.
  bool IsAnimationRunning() override;
  int OnControlMouseMove(UINT flags, CPoint point) override;

  // Starts or stops the animation at `frame` (a frame outside the picture
  // means the first). 0, and nothing changes, for a still picture.
  int SetRunState(int run, int frame);
  // Runs from the first frame while the mouse is over the control, and
  // rests on the first frame otherwise.
  void SetMouseMoveActive(bool on) { m_runWhileHovered = on; }
  int GetFrameCount() const { return m_frameCount; }
  int GetCurrentFrame() const { return m_frame; }
  bool IsRunning() const { return m_animationFlag != 0; }

 private:
  int m_frameCount = 0;
  int m_frame = 0;
  int m_ticks = 0;
  bool m_runWhileHovered = false;
  bool m_hovered = false;
};
