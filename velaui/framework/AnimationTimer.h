#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "MMessages.h"
#include "RKTimer.h"

class MControl;

// A window's shared animation timer: one periodic timer for every animated
// control of the window. It ticks on a thread of its own, which only posts
// the tick to the window (`tickMessage`); the window's thread then calls
// RunTick, which steps the animated controls, so no control state is ever
// touched by two threads. A tick that finds the previous one still queued is
// dropped.
class AnimationTimer : public RKTimer {
 public:
  explicit AnimationTimer(UINT tickMessage);
  ~AnimationTimer() override;

  // The window the ticks are posted to.
  void SetWindow(HWND window) { m_window = window; }
  // Starts (another) periodic timer; the newest is the one that posts ticks.
  void Start(UINT elapseMs);
  // Stops timer `id`, or every timer of this object.
  void Stop(UINT id);
  void Stop();

  // Controls stepped by each tick while they run their timer and are shown.
  void Add(MControl* control);
  void Remove(MControl* control);
  void RemoveAll();

  // On the window's thread, for each posted tick.
  void RunTick();

  void OnMTimer(UINT id) override;

 private:
  const UINT m_tickMessage;
  // Both read by the timer thread.
  std::atomic<HWND> m_window{nullptr};
  std::atomic<UINT> m_activeId{0};
  std::atomic<bool> m_tickPending{false};
  std::recursive_mutex m_lock;
  std::vector<MControl*> m_animated;
};
