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
//
// It ticks only while there is something to step: a listed control that
// runs its timer, is shown with every control above it in a shown window,
// and has an animation going (MControl::IsAnimationRunning). Otherwise no
// timer thread runs and nothing is posted, so the window's thread sleeps in
// its event wait. A step after which nothing animates stops the ticks;
// Refresh starts them again, and is called by whatever may start an
// animation (a control listed, shown, started; the window shown).
class AnimationTimer : public RKTimer {
 public:
  explicit AnimationTimer(UINT tickMessage);
  ~AnimationTimer() override;

  // The window the ticks are posted to.
  void SetWindow(HWND window) { m_window = window; }
  // Sets the period of the ticks (a new period replaces the old one) and
  // ticks from now on whenever something animates.
  void Start(UINT elapseMs);
  // Stops the ticks until the next Start: timer `id` (the one Start runs, as
  // GetTimerId names it), or whatever runs.
  void Stop(UINT id);
  void Stop();

  // Controls stepped by each tick while they run their timer and are shown.
  void Add(MControl* control);
  void Remove(MControl* control);
  void RemoveAll();

  // On the window's thread: ticks when a listed control animates, stops the
  // ticks when none does.
  void Refresh();
  // On the window's thread, for each posted tick.
  void RunTick();
  // The id of the timer that ticks now; 0 while none does.
  UINT GetTimerId() const { return m_activeId; }

  void OnMTimer(UINT id) override;

 private:
  bool AnyAnimating();

  const UINT m_tickMessage;
  // Both read by the timer thread.
  std::atomic<HWND> m_window{nullptr};
  std::atomic<UINT> m_activeId{0};
  std::atomic<bool> m_tickPending{false};
  // Guards the period and the starting and stopping of the timer.
  std::mutex m_stateLock;
  UINT m_periodMs = 0;
  std::recursive_mutex m_lock;
  std::vector<MControl*> m_animated;
};
