#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MTypes.h"

// Periodic timers that tick on a thread of their own, at millisecond
// resolution, independent of the message loop (the shared animation timer
// of a window uses one). A tick calls OnMTimer(id) and, for timers made with
// the application flag, OnMTimer(id, name) as well, on the timer's thread.
//
// Killing a timer waits for a tick that is running (unless called from that
// tick). A subclass that overrides OnMTimer must call KillTimer() in its own
// destructor: by the time this base destructor runs, a tick would no longer
// reach the subclass's handler safely.
class RKTimer {
 public:
  RKTimer();
  virtual ~RKTimer();
  RKTimer(const RKTimer&) = delete;
  RKTimer& operator=(const RKTimer&) = delete;

  // Starts a periodic timer; returns its id (never 0), or 0 on failure.
  UINT SetTimer(UINT elapseMs, const std::string& name, int appFlag);
  bool KillTimer(UINT id);
  bool KillTimer(const std::string& name);
  void KillTimer();
  bool GetTimerIsRun(UINT id);
  bool GetTimerIsRun(const std::string& name);
  std::string GetTimerName(UINT id);
  bool IsAppTimer(UINT id);
  // The live timer object that owns `id`; null when none.
  static RKTimer* GetFSTimer(UINT id);

  virtual void OnMTimer(UINT id, const std::string& name);
  virtual void OnMTimer(UINT id);

 private:
  struct Running;
  void Stop(std::shared_ptr<Running> timer);

  std::mutex m_lock;
  std::vector<std::shared_ptr<Running>> m_timers;
};
