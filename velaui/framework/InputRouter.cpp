/*
 * Routes a window's input to the controls that PaintManager::GetControls lists. Between messages
 * it keeps the hovered control, the focused one and which buttons are held. A press goes to the
 * hovered control, which also takes the focus and the capture. Moves, wheel steps and keys go to
 * the hovered control first and then to the listed controls. A left press on no control starts a
 * WindowDrag that swallows moves until the release. Controls are held as raw pointers, so
 * ForgetControl must be called for one that goes away.
 */
#include "framework/InputRouter.h"

#include <cstdlib>

#include "MControl.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {
constexpr int kWheelNotch = 120;
}  // namespace

InputRouter::InputRouter(PaintManager& manager) : m_manager(manager) {}

UINT InputRouter::ModifierCode() const {
  const WindowServices& services = m_manager.Services();
  UINT code = 0;
  // Alt takes precedence over Shift, and Ctrl is ORed in: Ctrl alone gives 17, and Alt with Ctrl
  // gives 18 | 17 = 19.
  if (services.IsKeyDown(VK_MENU)) {
    code = 18;
  } else if (services.IsKeyDown(VK_SHIFT)) {
    code = 16;
  }
  if (services.IsKeyDown(VK_CONTROL)) code |= 17;
  return code;
}

bool InputRouter::IsMouseTaker(MControl* control, CPoint point) {
  // A control takes the mouse only when it is shown, responding and under the point, and its own
  // check answers 0.
  return control && control->IsVisible() && control->GetRresponse() && control->PtInRect(point) &&
         control->OnCheckMouseResponse(0, point) == 0;
}

void InputRouter::ForgetControl(MControl* control) {
  if (m_hover == control) m_hover = nullptr;
  if (m_focus == control) m_focus = nullptr;
}

void InputRouter::ForgetControls() {
  m_hover = nullptr;
  m_focus = nullptr;
}

// ------------------------------------------------------------------ focus

void InputRouter::SetFocusControl(MControl* control) {
  if (m_focus == control) return;
  if (m_focus) m_focus->SetControlFocus(0);
  m_focus = control;
  if (m_focus) m_focus->SetControlFocus(1);
}

namespace {

bool TakesFocus(MControl* control) { return control->IsVisible() && control->IsEnabled() && control->IsTabStop(); }

// The first control taking the focus after `focus` in `order`, else the
// first of all; null when `focus` is set but not in the order, or none takes
// it.
template <typename Range>
MControl* NextIn(const Range& order, MControl* focus) {
  // With order A, B, C and focus B, C is returned if it takes the focus. If not, the second pass
  // wraps to the first taker, which may be B itself.
  bool passed = focus == nullptr;
  for (MControl* control : order) {
    if (control == focus) {
      passed = true;
      continue;
    }
    if (passed && TakesFocus(control)) return control;
  }
  if (!passed && focus) return nullptr;
  for (MControl* control : order) {
    if (TakesFocus(control)) return control;
  }
  return nullptr;
}

}  // namespace

MControl* InputRouter::GetNextFocusableControl() { return NextIn(m_manager.GetControls(), m_focus); }

MControl* InputRouter::GetPrevFocusableControl() {
  std::vector<MControl*> controls = m_manager.GetControls();
  return NextIn(std::vector<MControl*>(controls.rbegin(), controls.rend()), m_focus);
}

int InputRouter::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->hwnd != m_manager.GetPaintWnd()) return 0;
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB) {
    const UINT modifiers = ModifierCode();
    MControl* next = nullptr;
    // Only plain Tab (0) and Shift+Tab (16) move the focus; any other modifier leaves the message
    // to the window.
    if (modifiers == 0) {
      next = GetNextFocusableControl();
    } else if (modifiers == 16) {
      next = GetPrevFocusableControl();
    }
    if (next && next != m_focus) {
      SetFocusControl(next);
      return 1;
    }
  }
  return 0;
}

// ------------------------------------------------------------------ mouse

void InputRouter::OnMouseMove(UINT flags, CPoint point) {
  if (m_drag.Follow(point)) return;
  m_lastMouse = point;
  // If the hovered control still takes the point, it gets the move alone, with no scan of all
  // controls.
  if (m_hover && m_hover->PtInRect(point) && m_hover->OnCheckMouseResponse(flags, point) == 0) {
    m_hover->OnMouseMove(flags, point);
    return;
  }
  m_manager.ClearTooltip();
  if (m_leftPressed) {
    // The pressed control keeps the pointer only while it is inside, except
    // for a slider or scroll bar being dragged, which follows it anywhere.
    if (m_hover && m_hover->TracksDragOutside()) m_hover->OnMouseMove(flags, point);
    return;
  }
  MControl* hover = nullptr;
  // Every control sees the move, so one the pointer just left can react. The last control in list
  // order that takes the point becomes hovered, or null when none does.
  for (MControl* control : m_manager.GetControls()) {
    control->OnMouseMove(flags, point);
    if (IsMouseTaker(control, point)) hover = control;
  }
  m_hover = hover;
}

namespace {

// Whether `inner` is `outer` or lies inside it.
bool Holds(MControl* outer, MControl* inner) {
  for (MObject* object = inner; object;) {
    if (object == outer) return true;
    auto* control = dynamic_cast<MControl*>(object);
    object = control ? control->GetParantObject() : nullptr;
  }
  return false;
}

}  // namespace

void InputRouter::OnButtonDown(bool right, UINT flags, CPoint point) {
  const bool takes = m_hover && m_hover->IsEnabled() && IsMouseTaker(m_hover, point);
  // A focus inside the pressed control stays until the press reaches the
  // control it lands on, which takes the focus then (MControl::ButtonDown).
  // Dropping it first would end the editing of a field on a page at every
  // press into the field.
  const bool focusInside = takes && m_focus && Holds(m_hover, m_focus);
  // A press on any control other than the focused one, or on no control, drops the focus, unless
  // the focus lies inside the pressed control.
  if (m_focus && m_focus != m_hover && !focusInside) SetFocusControl(nullptr);
  if (takes) {
    (right ? m_rightPressed : m_leftPressed) = true;
    if (!focusInside) SetFocusControl(m_hover);
    MControl* target = m_hover;
    if (right) {
      target->OnRButtonDown(flags, point);
    } else {
      target->OnLButtonDown(flags, point);
    }
    // The control may have gone (or lost the pointer) while handling it.
    if (!m_manager.IsCaptured() && m_hover == target && IsMouseTaker(target, point)) m_manager.SetCapture();
    return;
  }
  const HWND window = m_manager.GetPaintWnd();
  // Only a left press starts a window drag, and only while EnableWndDrag leaves it on, which is
  // the default.
  if (!right && m_windowDrag && window) {
    // A press on no control moves the window while the button is held.
    m_manager.ReleaseCapture();
    m_drag.Begin(window, point);
    m_manager.SetCapture();
  }
}

void InputRouter::OnButtonUp(bool right, UINT flags, CPoint point) {
  m_manager.ReleaseCapture();
  if (!right && m_drag.IsActive()) {
    m_drag.End();
    return;
  }
  (right ? m_rightPressed : m_leftPressed) = false;
  MControl* hover = m_hover;
  if (!hover || !hover->IsVisible() || !hover->GetRresponse()) return;
  const bool inside = hover->GetRect().PtInRect(point);
  if (right) {
    hover->OnRButtonUp(flags, point);
  } else {
    hover->OnLButtonUp(flags, point);
  }
  // A release outside the control clears the hover so the next move scans again. This is skipped
  // when the handler has already changed the hover.
  if (!inside && m_hover == hover) m_hover = nullptr;
}

void InputRouter::OnButtonDblClk(bool right, UINT flags, CPoint point) {
  MControl* hover = m_hover;
  if (!hover || !hover->IsVisible() || !hover->GetRresponse()) return;
  const bool inside = hover->GetRect().PtInRect(point);
  if (right) {
    hover->OnRButtonDblClk(flags, point);
  } else {
    hover->OnLButtonDblClk(flags, point);
  }
  if (!inside && m_hover == hover) m_hover = nullptr;
}

void InputRouter::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  // The point arrives in screen coordinates and is made relative to the window's rectangle: (500,
  // 300) over a window at (400, 200) gives (100, 100).
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const CRect window = m_manager.Services().GetWindowRect(m_manager.GetPaintWnd());
  point.x -= window.left;
  point.y -= window.top;
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  // Each whole notch of 120 is one scroll step: a delta of 240 scrolls up twice, and -60 makes no
  // step at all.
  const int notches = std::abs(delta) / kWheelNotch;
  const UINT down = delta <= 0 ? 1 : 0;
  for (int i = 0; i < notches; ++i) {
    // For each step the hovered control goes first; otherwise the first listed control that
    // handles the step ends the search.
    if (m_hover && m_hover->OnScroll(1, down, point)) continue;
    for (MControl* control : m_manager.GetControls()) {
      if (control->OnScroll(1, down, point)) break;
    }
  }
}

void InputRouter::OnMouseLeave() {
  m_manager.ClearTooltip();
  // While a button is held the hover stays. Otherwise the hover is cleared first, and the old
  // control then gets a move to (-1, -1).
  if (!m_leftPressed && !m_rightPressed && m_hover) {
    MControl* hover = m_hover;
    m_hover = nullptr;
    hover->OnMouseMove(0, CPoint(-1, -1));
  }
}

void InputRouter::OnActivate(bool active) {
  if (!active) {
    m_manager.ReleaseCapture();
    m_drag.End();
    if (MControl* hover = m_hover) {
      // A held left button is finished with a release at (-1, -1) so the control is not left
      // pressed; otherwise the control gets only a move.
      if (m_leftPressed) {
        hover->OnLButtonUp(0, CPoint(-1, -1));
      } else {
        hover->OnMouseMove(0, CPoint(-1, -1));
      }
    }
    m_leftPressed = m_rightPressed = false;
  }
  m_manager.Invalidate();
}

// ------------------------------------------------------------------ keys

void InputRouter::OnKeyDown(UINT key, UINT repeat) {
  const UINT modifiers = ModifierCode();
  // The hovered control gets the key first, then the listed controls in order; the first one that
  // returns true stops the search.
  if (m_hover && m_hover->OnKeyDown(key, repeat, modifiers)) return;
  for (MControl* control : m_manager.GetControls()) {
    if (control->OnKeyDown(key, repeat, modifiers)) return;
  }
}
