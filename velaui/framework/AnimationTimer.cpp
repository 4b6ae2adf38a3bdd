#include "framework/AnimationTimer.h"

#include <algorithm>

#include "MControl.h"
#include "backend/WindowSystem.h"

AnimationTimer::AnimationTimer(UINT tickMessage) : m_tickMessage(tickMessage) {}

AnimationTimer::~AnimationTimer() {
  // A tick must not reach this object once its members start going away.
  RKTimer::KillTimer();
}

void AnimationTimer::Start(UINT elapseMs) { m_activeId = RKTimer::SetTimer(elapseMs, "", 0); }

void AnimationTimer::Stop(UINT id) {
  RKTimer::KillTimer(id);
  if (id == m_activeId) m_activeId = 0;
}

void AnimationTimer::Stop() {
  RKTimer::KillTimer();
  m_activeId = 0;
}

void AnimationTimer::Add(MControl* control) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (std::find(m_animated.begin(), m_animated.end(), control) == m_animated.end()) m_animated.push_back(control);
}

void AnimationTimer::Remove(MControl* control) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_animated.erase(std::remove(m_animated.begin(), m_animated.end(), control), m_animated.end());
}

void AnimationTimer::RemoveAll() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_animated.clear();
}

void AnimationTimer::OnMTimer(UINT id) {
  const HWND window = m_window;
  if (id != m_activeId || !window) return;
  if (!m_tickPending.exchange(true)) vela::backend::WindowSystem::Get().Post(window, m_tickMessage, id, 0);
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
}
