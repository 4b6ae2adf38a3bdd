#pragma once

#include <cstdint>

namespace platform {

// Time as the device protocol sees it: the pauses the keyboard needs between
// reports, and timestamps for recording them. Tests use a simulated clock
// whose pauses advance virtual time without waiting.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMicroseconds() = 0;
  // Waits at least `milliseconds` (a protocol pause, not synchronisation).
  virtual void PauseMilliseconds(int milliseconds) = 0;
};

// The real clock (monotonic), shared by the whole process.
Clock& SystemClock();

}  // namespace platform
