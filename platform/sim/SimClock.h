#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Clock.h"

namespace platform::sim {

// Virtual time: a pause advances the clock at once, so tests see the exact
// pauses of a protocol without waiting for them.
class SimClock : public Clock {
 public:
  int64_t NowMicroseconds() override { return m_now.load(); }
  void PauseMilliseconds(int milliseconds) override {
    if (milliseconds > 0) m_now.fetch_add(int64_t{milliseconds} * 1000);
  }
  void PauseUntilMicroseconds(int64_t deadline) override {
    int64_t now = m_now.load();
    while (now < deadline && !m_now.compare_exchange_weak(now, deadline)) {
    }
  }
  void Advance(int64_t microseconds) { m_now.fetch_add(microseconds); }

 private:
  std::atomic<int64_t> m_now{0};
};

}  // namespace platform::sim
