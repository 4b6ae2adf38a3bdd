#pragma once

#include "MMessages.h"
#include "MTypes.h"
#include "framework/WindowDrag.h"

class MControl;
class PaintManager;

// Takes a window's mouse, wheel and key messages to its controls: decides
// which control is hovered (the topmost that takes the mouse at the point),
// which has the focus (set by a press, moved by Tab and Shift+Tab) and which
// keeps the pointer while a button is held, and moves the window when the
// press lands on no control. Points are client coordinates.
//
// Threads: the user-interface thread.
class InputRouter {
 public:
  explicit InputRouter(PaintManager& manager);
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  void OnMouseMove(UINT flags, CPoint point);
  void OnButtonDown(bool right, UINT flags, CPoint point);
  void OnButtonUp(bool right, UINT flags, CPoint point);
  void OnButtonDblClk(bool right, UINT flags, CPoint point);
  // WM_MOUSEWHEEL's parameters: the delta in the high word, a screen point.
  void OnMouseWheel(WPARAM wParam, LPARAM lParam);
  void OnKeyDown(UINT key, UINT repeat);
  void OnMouseLeave();
  // The window became active or inactive; an inactive window lets go of
  // the pointer and of a held button.
  void OnActivate(bool active);
  // Tab and Shift+Tab move the focus; 1 when the message was used up.
  int PreTranslateMessage(MSG* msg);

  void SetFocusControl(MControl* control);
  MControl* GetFocusControl() const { return m_focus; }
  MControl* GetHoverControl() const { return m_hover; }
  // The next (previous) visible, enabled tab stop after (before) the focus,
  // wrapping round; null when none.
  MControl* GetNextFocusableControl();
  MControl* GetPrevFocusableControl();
  // Where the pointer was last seen over the window.
  CPoint GetLastMouse() const { return m_lastMouse; }
  void EnableWndDrag(int on) { m_windowDrag = on; }

  // A control that goes away is neither hovered nor focused any more.
  void ForgetControl(MControl* control);
  void ForgetControls();

  // The modifier code keys are routed with: Alt 18, else Shift 16; Ctrl
  // adds 17 (ORed).
  UINT ModifierCode() const;

 private:
  bool IsMouseTaker(MControl* control, CPoint point);

  PaintManager& m_manager;
  MControl* m_hover = nullptr;
  MControl* m_focus = nullptr;
  bool m_leftPressed = false;
  bool m_rightPressed = false;
  int m_windowDrag = 1;
  WindowDrag m_drag;
  CPoint m_lastMouse;
};
