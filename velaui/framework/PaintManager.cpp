#include "PaintManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "ControlFactory.h"
#include "MAirBladder.h"
#include "MImage.h"
#include "MRender.h"
#include "MWindow.h"
#include "Manager.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

WindowSystem& System() { return WindowSystem::Get(); }

// Every paint ends with this pause: it caps how often a window repaints.
constexpr int kPaintPauseMs = 15;
constexpr int kMessageHoldMs = 3000;
constexpr int kFadeStepMs = 50;
constexpr int kProgressStepMs = 10;
constexpr int kWheelNotch = 120;
// Window timer ids for controls run modulo this, leaving the overlay's own.
constexpr UINT kTimerIdRange = 240;

// Messages being handled on this thread, across every window, and the
// controls waiting for the outermost one to end.
thread_local int t_dispatchDepth = 0;
thread_local std::vector<std::unique_ptr<MControl>> t_retired;

void FlushRetired() {
  while (!t_retired.empty()) {
    std::vector<std::unique_ptr<MControl>> retired;
    retired.swap(t_retired);
  }
}

}  // namespace

PaintManager::PaintManager() : m_fontName(Manager::GetFontName()) {}

PaintManager::~PaintManager() {
  // Ticks must stop before the members they use go away.
  RKTimer::KillTimer();
  DestroyData();
}

void PaintManager::Init(HWND window, MWindow* owner) {
  if (!System().IsWindow(window)) return;
  m_window = window;
  m_owner = owner;
  m_initialised = true;
  // The program may ship its own face for the library font.
  m_fonts.AddModuleFont();
  m_vScrollRes = 102;
  m_hScrollRes = 101;
}

void PaintManager::DestroyData() {
  if (!m_initialised) return;
  RKTimer::KillTimer();
  m_sharedTimerId = 0;
  ClearTimers();
  {
    std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
    m_animated.clear();
  }
  m_hover = nullptr;
  m_focus = nullptr;
  ClearAllControls();
  m_backImage.reset();
  m_lastFrame.reset();
  m_tooltipWindow.reset();
  m_balloon.reset();
  m_skins.ClearImgResInfo();
  m_fonts.ClearTempFont();
  m_initialised = false;
}

void PaintManager::Invalidate() { InvalidateRect(nullptr, true); }

void PaintManager::InvalidateRect(const CRect* rect, bool) {
  if (m_window) System().Invalidate(m_window, rect);
}

CRect PaintManager::GetClientRect() const { return m_window ? System().GetClientRect(m_window) : CRect(); }

void PaintManager::GetClientSize(int& width, int& height) const {
  const CRect client = GetClientRect();
  width = client.Width();
  height = client.Height();
}

void PaintManager::SetCapture() {
  if (!m_window) return;
  System().SetCapture(m_window);
  m_captured = true;
}

void PaintManager::ReleaseCapture() {
  if (m_captured) System().ReleaseCapture();
  m_captured = false;
}

void PaintManager::SetBackMode(enumBackMode mode, int frameSize) {
  m_backMode = mode;
  m_frameSize = frameSize;
}

void PaintManager::SetBackColor(COLORREF background, COLORREF border) {
  m_backColour = background;
  m_borderColour = border;
}

void PaintManager::SetBackImage(std::shared_ptr<MImage> image) { m_backImage = std::move(image); }

void PaintManager::SetScrollResID(UINT vertical, UINT horizontal) {
  m_vScrollRes = vertical;
  m_hScrollRes = horizontal;
}

LRESULT PaintManager::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_window && System().IsWindow(m_window) ? System().Send(m_window, message, wParam, lParam) : 0;
}

LRESULT PaintManager::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_window && System().IsWindow(m_window) ? System().Post(m_window, message, wParam, lParam) : 0;
}

// ------------------------------------------------------------------ controls

MControl* PaintManager::CreateControl(UINT listKind, MObject* parent, const std::string& className, UINT id,
                                      CRect rect, const std::string& text, int visible, int enabled) {
  auto control = ControlFactory::Create(ControlFactory::Level::kDialog, className, parent, id, rect, text, visible,
                                        enabled);
  return control ? AddControl(std::move(control), listKind) : nullptr;
}

MControl* PaintManager::CreateArea(MObject* parent, const std::string& className, UINT id, CRect rect,
                                   const std::string& text, int visible, int enabled) {
  return CreateControl(0, parent, className, id, rect, text, visible, enabled);
}

MControl* PaintManager::CreateControl(MObject* parent, const std::string& className, UINT id, CRect rect,
                                      const std::string& text, int visible, int enabled) {
  return CreateControl(1, parent, className, id, rect, text, visible, enabled);
}

MControl* PaintManager::AddControl(std::unique_ptr<MControl> control, UINT listKind) {
  if (!control) return nullptr;
  MControl* raw = control.get();
  raw->SetManager(this);
  if (listKind == 0) {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    m_areas.push_back(std::move(control));
  } else {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    m_controls.push_back(std::move(control));
  }
  return raw;
}

MControl* PaintManager::GetControl(UINT id) {
  for (const auto& list : {GetAreas(), GetControls()}) {
    for (MControl* control : list) {
      if (control->GetControlID() == id) return control;
      if (MControl* found = control->GetControl(id)) return found;
    }
  }
  return nullptr;
}

std::vector<MControl*> PaintManager::GetControls() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  std::vector<MControl*> all;
  for (auto& control : m_controls) all.push_back(control.get());
  return all;
}

std::vector<MControl*> PaintManager::GetAreas() {
  std::lock_guard<std::recursive_mutex> guard(m_areaLock);
  std::vector<MControl*> all;
  for (auto& control : m_areas) all.push_back(control.get());
  return all;
}

void PaintManager::RemoveControl(MControl* control) {
  std::unique_ptr<MControl> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    auto found = std::find_if(m_controls.begin(), m_controls.end(), [&](auto& c) { return c.get() == control; });
    if (found == m_controls.end()) return;
    removed = std::move(*found);
    m_controls.erase(found);
  }
  if (m_focus == control) {
    control->SetControlFocus(0);
    m_focus = nullptr;
  }
  Retire(std::move(removed));
}

void PaintManager::ClearAllControls() {
  ClearAreaControls();
  ClearControls();
}

void PaintManager::ClearAreaControls() {
  std::vector<std::unique_ptr<MControl>> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_areaLock);
    removed.swap(m_areas);
  }
  for (auto& control : removed) Retire(std::move(control));
}

void PaintManager::ClearControls() {
  std::vector<std::unique_ptr<MControl>> removed;
  {
    std::lock_guard<std::recursive_mutex> guard(m_controlLock);
    removed.swap(m_controls);
  }
  for (auto& control : removed) Retire(std::move(control));
}

void PaintManager::Retire(std::unique_ptr<MControl> control) {
  if (!control) return;
  control->ForEachInTree([this](MControl* c) { ForgetControl(c); });
  if (t_dispatchDepth > 0) {
    // Deleted later, perhaps after this manager: nothing may point back.
    control->DetachFromManager();
    t_retired.push_back(std::move(control));
  }
}

void PaintManager::EnterMessage() { ++t_dispatchDepth; }

void PaintManager::LeaveMessage() {
  if (--t_dispatchDepth == 0) FlushRetired();
}

void PaintManager::ForgetControl(MControl* control) {
  if (m_hover == control) m_hover = nullptr;
  if (m_focus == control) m_focus = nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
    m_animated.erase(std::remove(m_animated.begin(), m_animated.end(), control), m_animated.end());
  }
  std::vector<UINT> ids;
  {
    std::lock_guard<std::mutex> guard(m_timerLock);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      if (it->control == control) {
        ids.push_back(it->id);
        it = m_timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (UINT id : ids) System().KillTimer(m_window, id);
}

int PaintManager::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
  if (redrawCache && control) control->SetUpdate(0, 0);
  CRect repaint = rect;
  if (m_initialised && control) {
    // Controls drawn above the requester and overlapping it must redraw
    // their caches too, or they would show what lay beneath them before.
    bool found = false;
    for (const auto& list : {GetAreas(), GetControls()}) {
      for (MControl* other : list) {
        if (other == control) {
          found = true;
          continue;
        }
        if (found && other->IsVisible() && other->GetRect().Intersects(rect)) {
          other->SetUpdate(0, 0);
          repaint.UnionRect(repaint, other->GetRect());
        }
      }
    }
  }
  if (m_layered) {
    InvalidateRect(nullptr, true);
  } else {
    InvalidateRect(&repaint, false);
  }
  return 1;
}

void PaintManager::SetFocusControl(MControl* control) {
  if (m_focus == control) return;
  if (m_focus) m_focus->SetControlFocus(0);
  m_focus = control;
  if (m_focus) m_focus->SetControlFocus(1);
}

MControl* PaintManager::GetNextFocusableControl() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  const auto takes = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
  bool passed = m_focus == nullptr;
  for (auto& control : m_controls) {
    if (control.get() == m_focus) {
      passed = true;
      continue;
    }
    if (passed && takes(control.get())) return control.get();
  }
  if (!passed && m_focus) return nullptr;
  for (auto& control : m_controls) {
    if (takes(control.get())) return control.get();
  }
  return nullptr;
}

MControl* PaintManager::GetPrevFocusableControl() {
  std::lock_guard<std::recursive_mutex> guard(m_controlLock);
  const auto takes = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
  bool passed = m_focus == nullptr;
  for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
    if (it->get() == m_focus) {
      passed = true;
      continue;
    }
    if (passed && takes(it->get())) return it->get();
  }
  if (!passed && m_focus) return nullptr;
  for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
    if (takes(it->get())) return it->get();
  }
  return nullptr;
}

// ------------------------------------------------------------------ timers

int PaintManager::SetTimer(MControl* control, UINT key, UINT elapseMs) {
  if (!m_window) return 0;
  std::lock_guard<std::mutex> guard(m_timerLock);
  for (WindowTimer& timer : m_timers) {
    if (timer.control == control && timer.key == key) {
      if (!timer.killed) return 0;
      // A killed timer comes back under its old id.
      if (!System().SetTimer(m_window, timer.id, elapseMs)) return 0;
      timer.killed = false;
      return 1;
    }
  }
  m_nextTimerCounter = (m_nextTimerCounter + 1) % kTimerIdRange;
  const UINT id = m_nextTimerCounter;
  if (!System().SetTimer(m_window, id, elapseMs)) return 0;
  m_timers.push_back({control, key, id, false});
  return 1;
}

void PaintManager::KillTimer(MControl* control, UINT key) {
  std::lock_guard<std::mutex> guard(m_timerLock);
  for (WindowTimer& timer : m_timers) {
    if (timer.control == control && timer.key == key && !timer.killed) {
      System().KillTimer(m_window, timer.id);
      timer.killed = true;
    }
  }
}

void PaintManager::KillTimer(MControl* control) {
  std::lock_guard<std::mutex> guard(m_timerLock);
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      System().KillTimer(m_window, it->id);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void PaintManager::ClearTimers() {
  std::lock_guard<std::mutex> guard(m_timerLock);
  for (const WindowTimer& timer : m_timers) System().KillTimer(m_window, timer.id);
  m_timers.clear();
}

UINT PaintManager::GetTimerId(MControl* control, UINT key) {
  std::lock_guard<std::mutex> guard(m_timerLock);
  for (const WindowTimer& timer : m_timers) {
    if (timer.control == control && timer.key == key) return timer.id;
  }
  return 0;
}

void PaintManager::SetMTimer(UINT elapseMs) { m_sharedTimerId = RKTimer::SetTimer(elapseMs, "", 0); }

void PaintManager::KillMTimer(UINT id) {
  RKTimer::KillTimer(id);
  if (id == m_sharedTimerId) m_sharedTimerId = 0;
}

void PaintManager::KillMTimer() {
  RKTimer::KillTimer();
  m_sharedTimerId = 0;
}

void PaintManager::AddMTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
  if (std::find(m_animated.begin(), m_animated.end(), control) == m_animated.end()) m_animated.push_back(control);
}

void PaintManager::DeleteFSTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
  m_animated.erase(std::remove(m_animated.begin(), m_animated.end(), control), m_animated.end());
}

void PaintManager::OnMTimer(UINT id) {
  if (id != m_sharedTimerId || !m_window) return;
  if (!m_tickPending.exchange(true)) System().Post(m_window, kAnimationTickMessage, id, 0);
}

void PaintManager::RunAnimationTick() {
  m_tickPending = false;
  std::vector<MControl*> animated;
  {
    std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
    animated = m_animated;
  }
  for (MControl* control : animated) {
    // A control that went away during this tick is no longer listed.
    {
      std::lock_guard<std::recursive_mutex> guard(m_animatedLock);
      if (std::find(m_animated.begin(), m_animated.end(), control) == m_animated.end()) continue;
    }
    if (control->IsRunTimer() && control->IsVisible() && control->IsParentVisible()) control->OnTimer();
  }
}

void PaintManager::OnTimer(UINT id) {
  switch (id) {
    case kCaretTimer:
      return;
    case kMessageHoldTimer:
      System().KillTimer(m_window, kMessageHoldTimer);
      System().SetTimer(m_window, kMessageFadeTimer, kFadeStepMs);
      return;
    case kMessageFadeTimer:
      m_overlay.alpha -= 10;
      if (m_overlay.alpha < 20) {
        m_overlay.alpha = 0;
        m_overlay.shownPercent = 0;
        System().KillTimer(m_window, kMessageFadeTimer);
        Invalidate();
      } else {
        InvalidateRect(&m_overlay.rect, false);
      }
      return;
    case kProgressTimer:
      m_overlay.shownPercent = std::min(m_overlay.shownPercent + 2, m_overlay.targetPercent);
      if (m_overlay.shownPercent >= m_overlay.targetPercent) System().KillTimer(m_window, kProgressTimer);
      InvalidateRect(&m_overlay.rect, false);
      if (m_overlay.shownPercent >= 100) System().SetTimer(m_window, kMessageFadeTimer, kFadeStepMs);
      return;
    default:
      break;
  }
  std::vector<MControl*> due;
  {
    std::lock_guard<std::mutex> guard(m_timerLock);
    for (const WindowTimer& timer : m_timers) {
      if (timer.id == id && !timer.killed) due.push_back(timer.control);
    }
  }
  for (MControl* control : due) control->OnTimer();
}

// ------------------------------------------------------------------ tips and overlay

void PaintManager::SetTooltip(const std::string& text, CRect rect) {
  m_tooltipText = text;
  m_tooltipRect = rect;
  if (text.empty()) {
    ClearTooltip();
    return;
  }
  if (!m_window) return;
  if (!m_tooltipWindow) m_tooltipWindow = std::make_unique<MAirBladder>(*this, MAirBladder::Look::kTooltip);
  // Below and right of the pointer, where the cursor does not cover it.
  const CRect window = System().GetWindowRect(m_window);
  m_tooltipWindow->Show(text, CPoint(window.left + m_lastMouse.x + 12, window.top + m_lastMouse.y + 20),
                        kBalloonRightBelow, 0);
}

void PaintManager::ClearTooltip() {
  m_tooltipText.clear();
  m_tooltipCtrlId = 0;
  if (m_tooltipWindow) m_tooltipWindow->Hide();
}

void PaintManager::SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type, int mode) {
  if (!m_window) return;
  if (!m_balloon) m_balloon = std::make_unique<MAirBladder>(*this, MAirBladder::Look::kBalloon);
  m_balloon->Show(text, screenPoint, type, mode);
}

void PaintManager::ShowAirBladder(int show, int ownerId) {
  if (!m_balloon) return;
  if (show) {
    m_balloonOwner = ownerId;
    return;
  }
  if (ownerId != 0 && ownerId != m_balloonOwner) return;
  m_balloon->Hide();
}

void PaintManager::SetMessage(const std::string& text, CRect rect, MsgLevel level) {
  if (!m_window) return;
  System().KillTimer(m_window, kMessageHoldTimer);
  System().KillTimer(m_window, kMessageFadeTimer);
  m_overlay.alpha = 255;
  m_overlay.text = text;
  m_overlay.level = level;
  m_overlay.rect = rect;
  m_overlay.progress = false;
  m_overlay.shownPercent = 0;
  InvalidateRect(&m_overlay.rect, false);
  System().SetTimer(m_window, kMessageHoldTimer, kMessageHoldMs);
}

void PaintManager::SetProgress(int percent, const std::string& text, CRect rect) {
  if (!m_window || percent == m_overlay.targetPercent) return;
  if (percent < 5) System().KillTimer(m_window, kMessageFadeTimer);
  m_overlay.alpha = 255;
  m_overlay.text = text;
  m_overlay.progress = true;
  m_overlay.targetPercent = percent;
  if (rect.IsRectEmpty()) {
    const CRect client = GetClientRect();
    rect = CRect(0, client.bottom - 60, client.right, client.bottom - 2);
  }
  m_overlay.rect = rect;
  if (m_overlay.targetPercent - m_overlay.shownPercent < 6) {
    m_overlay.shownPercent = m_overlay.targetPercent;
    InvalidateRect(&m_overlay.rect, false);
    if (m_overlay.shownPercent >= 100) System().SetTimer(m_window, kMessageFadeTimer, kFadeStepMs);
  } else {
    System().SetTimer(m_window, kProgressTimer, kProgressStepMs);
  }
}

// ------------------------------------------------------------------ input

UINT PaintManager::ModifierCode() {
  auto& system = System();
  UINT code = 0;
  if (system.IsKeyDown(VK_MENU)) {
    code = 18;
  } else if (system.IsKeyDown(VK_SHIFT)) {
    code = 16;
  }
  if (system.IsKeyDown(VK_CONTROL)) code |= 17;
  return code;
}

bool PaintManager::IsMouseTaker(MControl* control, CPoint point) {
  return control && control->IsVisible() && control->GetRresponse() && control->PtInRect(point) &&
         control->OnCheckMouseResponse(0, point) == 0;
}

void PaintManager::OnMouseMove(UINT flags, CPoint point) {
  if (m_dragging) {
    CPoint screen = point;
    const CRect window = System().GetWindowRect(m_window);
    screen.x += window.left;
    screen.y += window.top;
    CRect moved = m_dragWindow;
    moved.OffsetRect(screen.x - m_dragStart.x, screen.y - m_dragStart.y);
    System().SetWindowRect(m_window, moved);
    return;
  }
  m_lastMouse = point;
  if (!m_tracking) m_tracking = true;
  if (m_hover && m_hover->PtInRect(point) && m_hover->OnCheckMouseResponse(flags, point) == 0) {
    m_hover->OnMouseMove(flags, point);
    return;
  }
  ClearTooltip();
  if (m_leftPressed) {
    // The pressed control keeps the pointer only while it is inside, except
    // for a slider or scroll bar being dragged, which follows it anywhere.
    if (m_hover && m_hover->TracksDragOutside()) m_hover->OnMouseMove(flags, point);
    return;
  }
  MControl* hover = nullptr;
  for (MControl* control : GetControls()) {
    control->OnMouseMove(flags, point);
    if (IsMouseTaker(control, point)) hover = control;
  }
  m_hover = hover;
}

void PaintManager::OnButtonDown(bool right, UINT flags, CPoint point) {
  if (right) {
    m_rightDouble = false;
  } else {
    m_leftDouble = false;
  }
  if (m_focus && m_focus != m_hover) SetFocusControl(nullptr);
  if (m_hover && m_hover->IsEnabled() && IsMouseTaker(m_hover, point)) {
    if (right) {
      m_rightPressed = true;
    } else {
      m_leftPressed = true;
    }
    SetFocusControl(m_hover);
    MControl* target = m_hover;
    const int consumed = right ? target->OnRButtonDown(flags, point) : target->OnLButtonDown(flags, point);
    if (!m_captured && m_hover == target && IsMouseTaker(target, point)) {
      SetCapture();
      return;
    }
    if (consumed) return;
    return;
  }
  if (!right && m_windowDrag && m_window) {
    // A press on no control moves the window while the button is held.
    ReleaseCapture();
    const CRect window = System().GetWindowRect(m_window);
    m_dragStart = CPoint(point.x + window.left, point.y + window.top);
    m_dragWindow = window;
    m_dragging = true;
    SetCapture();
  }
}

void PaintManager::OnButtonUp(bool right, UINT flags, CPoint point) {
  ReleaseCapture();
  if (!right && m_dragging) {
    m_dragging = false;
    return;
  }
  if (right) {
    m_rightPressed = false;
  } else {
    m_leftPressed = false;
  }
  MControl* hover = m_hover;
  if (!hover || !hover->IsVisible() || !hover->GetRresponse()) return;
  const bool inside = hover->GetRect().PtInRect(point);
  if (right) {
    hover->OnRButtonUp(flags, point);
  } else {
    hover->OnLButtonUp(flags, point);
  }
  if (!inside && m_hover == hover) m_hover = nullptr;
}

void PaintManager::OnButtonDblClk(bool right, UINT flags, CPoint point) {
  if (right) {
    m_rightDouble = true;
  } else {
    m_leftDouble = true;
  }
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

void PaintManager::OnMouseWheel(WPARAM wParam, LPARAM lParam) {
  CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const CRect window = System().GetWindowRect(m_window);
  point.x -= window.left;
  point.y -= window.top;
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  const int notches = std::abs(delta) / kWheelNotch;
  const UINT down = delta <= 0 ? 1 : 0;
  for (int i = 0; i < notches; ++i) {
    if (m_hover && m_hover->OnScroll(1, down, point)) continue;
    for (MControl* control : GetControls()) {
      if (control->OnScroll(1, down, point)) break;
    }
  }
}

void PaintManager::OnKeyDown(UINT key, UINT repeat) {
  const UINT modifiers = ModifierCode();
  if (m_hover && m_hover->OnKeyDown(key, repeat, modifiers)) return;
  for (MControl* control : GetControls()) {
    if (control->OnKeyDown(key, repeat, modifiers)) return;
  }
}

void PaintManager::OnMouseLeave() {
  ClearTooltip();
  m_tracking = false;
  if (!m_leftPressed && !m_rightPressed && m_hover) {
    MControl* hover = m_hover;
    m_hover = nullptr;
    hover->OnMouseMove(0, CPoint(-1, -1));
  }
}

void PaintManager::OnNcActivate(bool active) {
  m_active = active;
  if (!active) {
    m_tracking = false;
    ReleaseCapture();
    m_dragging = false;
    MControl* hover = m_hover;
    if (hover) {
      if (m_leftPressed) {
        hover->OnLButtonUp(0, CPoint(-1, -1));
      } else {
        hover->OnMouseMove(0, CPoint(-1, -1));
      }
    }
    m_leftPressed = m_rightPressed = false;
  }
  Invalidate();
}

int PaintManager::PreTranslateMessage(MSG* msg) {
  if (!msg || msg->hwnd != m_window) return 0;
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB) {
    const UINT modifiers = ModifierCode();
    MControl* next = nullptr;
    if (modifiers == 0) next = GetNextFocusableControl();
    else if (modifiers == 16) next = GetPrevFocusableControl();
    if (next && next != m_focus) {
      SetFocusControl(next);
      return 1;
    }
  }
  return 0;
}

LRESULT PaintManager::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {

  for (MControl* control : GetControls()) {
    if (control->OnWindowMessage(message, wParam, lParam)) return 0;
  }
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 1;
    case WM_GETMINMAXINFO:
      return 1;
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
      return 1;
    case WM_NCDESTROY:
      DestroyData();
      return 1;
    case WM_NCACTIVATE:
      OnNcActivate(wParam != 0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF));
      return 1;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return 1;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      return 1;
    case kAnimationTickMessage:
      RunAnimationTick();
      return 1;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONDOWN:
      OnButtonDown(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONUP:
      OnButtonUp(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_LBUTTONDBLCLK:
      OnButtonDblClk(false, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONDOWN:
      OnButtonDown(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONUP:
      OnButtonUp(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_RBUTTONDBLCLK:
      OnButtonDblClk(true, static_cast<UINT>(wParam), point);
      return 1;
    case WM_MOUSEWHEEL:
      OnMouseWheel(wParam, lParam);
      return 1;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 1;
    default:
      return 0;
  }
}

void PaintManager::OnDestroyMessage(HWND hwnd) {
  if (hwnd == m_window) DestroyData();
}

// ------------------------------------------------------------------ painting

std::string PaintManager::FindTempFont(const std::string& family) {
  return m_fonts.FindTempFont(family.empty() ? m_fontName : family);
}

int PaintManager::LoadBKImage(const std::string& fileName) {
  auto record = m_skins.AddImgResInfo(fileName, 1);
  if (!record || !record->image) return 0;
  m_backImage = record->image;
  return 1;
}

void PaintManager::DrawBackground(MDC& dc) {
  const CRect client = dc.Rect();
  if (m_backImage) {
    const CRect source(0, 0, m_backImage->Width(), m_backImage->Height());
    if (m_backMode == kBackFrame) {
      MRender::DrawImageFrame(dc, m_backImage.get(), client, 0, 0, source.Width(), source.Height(), m_frameSize);
    } else {
      MRender::DrawImage(dc, m_backImage.get(), source, source);
    }
    return;
  }
  // Alpha 254 marks what the manager itself painted, as the layered fix-up
  // expects of opaque content.
  MRender::DrawColor(dc, client, ColorRefToARGB(m_borderColour, 254));
  CRect inner = client;
  inner.DeflateRect(1, 1);
  MRender::DrawColor(dc, inner, ColorRefToARGB(m_backColour, 254));
}

void PaintManager::DrawOverlay(MDC& dc) {
  if (m_overlay.alpha <= 10 || m_overlay.text.empty()) return;
  const auto alpha = static_cast<uint8_t>(m_overlay.alpha);
  const CRect& r = m_overlay.rect;
  MRender::DrawColor(dc, r, MakeARGB(alpha, 230, 230, 230));
  CRect inner = r;
  inner.DeflateRect(2, 2);
  MRender::DrawColor(dc, inner, MakeARGB(alpha, 254, 254, 254));
  MFont font;
  font.family = FindTempFont(m_fontName);
  font.size = 12;
  const ARGB textColour = MakeARGB(alpha, 5, 5, 5);
  if (m_overlay.progress) {
    MRender::DrawText(dc, CRect(r.left + 5, r.top + 5, r.right - 5, r.top + 35), m_overlay.text, textColour, font,
                      kTextCenter | kTextVCenter | kTextSingleLine);
    MRender::DrawColor(dc, CRect(r.left + 10, r.bottom - 15, r.right - 20, r.bottom - 14), 0xC8C8C8C8);
    const int width = m_overlay.shownPercent * (r.Width() - 20) / 100;
    MRender::DrawColor(dc, CRect(r.left + 10, r.bottom - 16, r.left + 10 + width, r.bottom - 13), 0xFEFFE100);
  } else {
    MRender::DrawText(dc, CRect(r.left + 5, r.top + 5, r.left + 195, r.top + 55), m_overlay.text, textColour, font,
                      kTextLeft | kTextVCenter | kTextWordBreak);
  }
}

bool PaintManager::OnPaint() {
  if (!m_window || System().IsIconic(m_window)) {
    if (m_window) System().Validate(m_window);
    return false;
  }
  const CRect update = System().GetUpdateRect(m_window);
  System().Validate(m_window);
  if (update.IsRectEmpty()) return false;
  const CRect client = GetClientRect();
  auto bitmap = std::make_unique<MDC>(client.Width(), client.Height());
  if (m_layered) bitmap->Clear(update, 0);
  DrawBackground(*bitmap);

  const CRect paintRect = m_layered ? client : update;
  HDC dc = bitmap.get();
  // Each list is walked over a copy taken under its lock, areas first.
  for (MControl* area : GetAreas()) area->Draw(dc, paintRect);
  for (MControl* control : GetControls()) control->Draw(dc, paintRect);
  DrawOverlay(*bitmap);
  System().Present(m_window, *bitmap, m_layered ? client : update);
  m_lastFrame = std::move(bitmap);
  std::this_thread::sleep_for(std::chrono::milliseconds(kPaintPauseMs));
  return true;
}
