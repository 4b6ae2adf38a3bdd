#pragma once

#include <initializer_list>
#include <mutex>
#include <set>
#include <vector>

#include "MMessages.h"

class MControl;

// The window timers of one window's controls. A control asks for a timer
// under a key of its own; the table gives the (control, key) pair a window
// timer id and, when that id ticks, names the control it belongs to.
//
// Ids: every pair has an id no other pair has, and never 0 (which means "no
// timer") nor one of the window's own timer ids (`reserved`). Ids come round
// the cycle 1…239 in turn, so an id just given up is not handed out again at
// once; when every id of the cycle is taken, ids from 240 up are used. A
// killed timer keeps its id, and comes back under it when set again; the id
// is free only once the control's timers are forgotten.
//
// Threads: meant for the user-interface thread, whose window the timers
// tick on; each call is still whole under the table's lock, and the window
// timers are started and stopped from inside that call.
class ControlTimerTable {
 public:
  explicit ControlTimerTable(std::initializer_list<UINT> reserved);
  ~ControlTimerTable();
  ControlTimerTable(const ControlTimerTable&) = delete;
  ControlTimerTable& operator=(const ControlTimerTable&) = delete;

  // The window whose timers these are; null stops every request.
  void SetWindow(HWND window) { m_window = window; }

  // 1 when the timer was started; 0 when the (control, key) timer runs
  // already, the table has no window or the window refuses the timer.
  int Set(MControl* control, UINT key, UINT elapseMs);
  void Kill(MControl* control, UINT key);
  // Stops and drops every timer of `control`; their ids become free.
  void Forget(MControl* control);
  void Clear();
  // The window timer id of a (control, key) timer; 0 when it has none.
  UINT IdOf(MControl* control, UINT key);
  // The control a tick of window timer `id` is for; null when no running
  // timer has that id.
  MControl* OwnerOf(UINT id);

  // The first ids tried, 1 up to this (not included), before any above it.
  static constexpr UINT kCycle = 240;

 private:
  struct Entry {
    MControl* control;
    UINT key;
    UINT id;
    bool killed;
  };
  // The id for a new pair; 0 when every id is taken. Called under m_lock.
  UINT NextId();
  bool IsFree(UINT id) const;

  const std::set<UINT> m_reserved;
  HWND m_window = nullptr;
  std::mutex m_lock;
  std::vector<Entry> m_entries;
  std::set<UINT> m_taken;
  UINT m_counter = 4096;  // the first id handed out is (4096 + 1) mod 240 = 17
};
