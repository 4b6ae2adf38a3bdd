#include "framework/AnimationTimer.h"

#include <algorithm>

#include "MControl.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

AnimationTimer::AnimationTimer(UINT tickMessage) : m_tickMessage(tickMessage) {}

AnimationTimer::~AnimationTimer() {
  // A tick must not reach this object once its members start going away.
  RKTimer::KillTimer();
}

void AnimationTimer::Start(UINT elapseMs) {
  {
    std::lock_guard<std::mutex> guard(m_stateLock);
    // A timer ticking at the old period makes way for one at the new.
    if (const UINT running = m_activeId.exchange(0)) RKTimer::KillTimer(running);
    m_periodMs = elapseMs;
  }
  Refresh();
}

void AnimationTimer::Stop(UINT id) {
  if (id != 0 && id == m_activeId) Stop();
}

void AnimationTimer::Stop() {
  std::lock_guard<std::mutex> guard(m_stateLock);
  m_periodMs = 0;
  m_activeId = 0;
  RKTimer::KillTimer();
}

void AnimationTimer::Add(MControl* control) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (std::find(m_animated.begin(), m_animated.end(), control) != m_animated.end()) return;
    m_animated.push_back(control);
  }
  Refresh();
}

void AnimationTimer::Remove(MControl* control) {
  // The ticks stop at the next step when this control was the last to
  // animate; the step is not taken here because the control may be going
  // away with others of the list.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_animated.erase(std::remove(m_animated.begin(), m_animated.end(), control), m_animated.end());
}

void AnimationTimer::RemoveAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_animated.clear();
}

bool AnimationTimer::AnyAnimating() {
  const HWND window = m_window;
  if (!window || !WindowSystem::Get().IsVisible(window)) return false;
  std::vector<MControl*> animated;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    animated = m_animated;
  }
  // Asked outside the list's lock: a control answers under its own.
  return std::any_of(animated.begin(), animated.end(), [](MControl* control) {
    return control->IsRunTimer() && control->IsVisible() && control->IsParentVisible() &&
           control->IsAnimationRunning();
  });
}

void AnimationTimer::Refresh() {
  const bool animating = AnyAnimating();
  std::lock_guard<std::mutex> guard(m_stateLock);
  const bool ticking = m_activeId != 0;
  if (animating && m_periodMs != 0 && !ticking) {
    m_activeId = RKTimer::SetTimer(m_periodMs, "", 0);
  } else if (!animating && ticking) {
    // Waits for a tick being posted, never for the window's thread.
    RKTimer::KillTimer(m_activeId.exchange(0));
  }
}

void AnimationTimer::OnMTimer(UINT id) {
  const HWND window = m_window;
  if (id != m_activeId || !window) return;
  if (!m_tickPending.exchange(true)) WindowSystem::Get().Post(window, m_tickMessage, id, 0);
}

void AnimationTimer::RunTick() {
  m_tickPending = false;
  std::vector<MControl*> animated;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    animated = m_animated;
  }
  for (MControl* control : animated) {
    // A control that went away during this tick is no longer listed.
    {
      std::lock_guard<std::recursive_mutex> guard(m_lock);
      if (std::find(m_animated.begin(), m_animated.end(), control) == m_animated.end()) continue;
    }
    if (control->IsRunTimer() && control->IsVisible() && control->IsParentVisible()) control->OnTimer();
  }
  Refresh();
}
