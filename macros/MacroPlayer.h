#pragma once

#include <atomic>

class DataStore;
namespace platform {
class Clock;
}

// Where a macro's lines are played: the virtual keyboard.
class MacroOutput {
 public:
  virtual ~MacroOutput() = default;
  // Makes sure the device can take input; false: the run is dropped.
  virtual bool Open() = 0;
  virtual void KeyboardUsage(int usage, bool pressed) = 0;
  // The usage on press, 0 on release.
  virtual void ConsumerUsage(int usage, bool pressed) = 0;
  virtual void ReleaseAll() = 0;
};

// Plays stored macros on the virtual keyboard: each line's press or release,
// then its delay (at least 5 ms), as many times as the macro's play count,
// with everything released before the run and after each repetition.
//
// Delays are measured from the run's start on one time line, so a long
// macro does not drift by the lateness of each wait. A run can be stopped
// from any thread (a profile switch, an unplugged keyboard, the program
// closing); it then releases what it held and ends within 10 ms.
class MacroPlayer {
 public:
  static constexpr int kMinimumLineDelayMs = 5;
  static constexpr int kStopCheckMs = 10;

  MacroPlayer(MacroOutput& output, platform::Clock& clock) : m_output(output), m_clock(clock) {}

  // Plays macro `id` of `store` on the caller's thread (the device worker).
  // True when it was played to its end; false when the device did not open,
  // the macro does not exist or the run was stopped.
  bool PlayMacro(DataStore& store, int id) { return PlayMacro(store, id, StopTicket()); }
  // The same, for a run taken from a queue when StopTicket() said `ticket`:
  // a stop that came after that (the queue was dropped meanwhile) leaves it
  // unplayed.
  bool PlayMacro(DataStore& store, int id, unsigned ticket);
  // Changes with every stop.
  unsigned StopTicket() const { return m_stops.load(); }

  // Stops the run that plays now, if any. Runs started later play as usual.
  void Stop() { ++m_stops; }
  // Stops the run that plays now and refuses every later one: the program
  // is ending, and a macro the worker takes from its queue after the stop
  // must not hold the ending up for its whole length.
  void Close() {
    m_closed = true;
    ++m_stops;
  }

 private:
  // Waits until `deadline`, in steps short enough to notice a stop; false
  // when the run was stopped.
  bool WaitUntil(int64_t deadline, unsigned runStops);

  MacroOutput& m_output;
  platform::Clock& m_clock;
  std::atomic<unsigned> m_stops{0};
  std::atomic<bool> m_closed{false};
};
