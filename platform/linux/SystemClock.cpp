#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/Clock.h"

namespace platform {

namespace {

class MonotonicClock : public Clock {
 public:
  int64_t NowMicroseconds() override {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
  }

  void PauseMilliseconds(int milliseconds) override {
    if (milliseconds <= 0) return;
    // The kernel may wake a sleeper up to its timer slack (50 µs) late; a
    // colour frame waits six 1 ms pauses, so that slack alone would stretch
    // it by 5 %. A thread that keeps protocol time asks for none.
    thread_local const bool exact = prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0;
    (void)exact;
    // An absolute deadline, so signals that interrupt the sleep do not
    // shorten or stretch the pause.
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  void PauseUntilMicroseconds(int64_t deadline) override {
    thread_local const bool exact = prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0) == 0;
    (void)exact;
    if (deadline <= NowMicroseconds()) return;
    const timespec until{static_cast<time_t>(deadline / 1000000), static_cast<long>(deadline % 1000000) * 1000L};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
};

}  // namespace

Clock& SystemClock() {
  static MonotonicClock clock;
  return clock;
}

}  // namespace platform
