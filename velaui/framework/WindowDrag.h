#pragma once

#include "MMessages.h"
#include "MTypes.h"

// Moving a window by a press on its background: the window follows the
// pointer, keeping the offset at which it was grabbed, until the release.
// Points are client coordinates of the moving window at the time of each
// move, as the window's mouse messages carry them.
class WindowDrag {
 public:
  void Begin(HWND window, CPoint point);
  // Moves the window after the pointer; false when no drag is going on.
  bool Follow(CPoint point);
  void End() { m_window = nullptr; }
  bool IsActive() const { return m_window != nullptr; }

 private:
  HWND m_window = nullptr;
  CPoint m_start;     // screen point of the press
  CRect m_startRect;  // window rectangle at the press
};
