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
  // Waits until NowMicroseconds() reaches `deadline` (nothing when it has).
  // Waiting for points on one time line, rather than adding pauses, keeps a
  // series of waits from drifting by each wait's lateness.
  virtual void PauseUntilMicroseconds(int64_t deadline) = 0;
};

// The real clock (monotonic), shared by the whole process.
Clock& SystemClock();

}  // namespace platform
