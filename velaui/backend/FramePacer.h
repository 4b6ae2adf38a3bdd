#pragma once

#include <cstdint>

namespace vela::backend {

// When a window may paint next. A window whose content changes faster than
// a screen shows it (a light preview stepping every 10 ms, the music picture,
// live colour frames) would otherwise repaint on every change; paced, its
// invalidations gather and it paints at most once per period.
//
// Deadlines are absolute: while the window keeps painting they advance by
// whole periods from the first paint, so a paint that starts a little late
// does not push the ones after it back. A paint after a pause (the next
// deadline already a period behind) starts at once, and a new run of
// deadlines starts with it. A period of 0 paces nothing.
//
// Times are milliseconds of one monotonic clock, given by the caller; the
// pacer never reads a clock or waits itself.
class FramePacer {
 public:
  explicit FramePacer(uint64_t periodMs = 0) : m_period(periodMs) {}

  void SetPeriod(uint64_t periodMs) { m_period = periodMs; }
  uint64_t Period() const { return m_period; }
  // Milliseconds from `now` until the window may paint; 0 when it may now.
  uint64_t WaitFrom(uint64_t now) const { return m_period == 0 || now >= m_next ? 0 : m_next - now; }
  // A paint starts at `now`.
  void Painted(uint64_t now) {
    if (m_period == 0) return;
    m_next = m_next + m_period > now ? m_next + m_period : now + m_period;
  }

 private:
  uint64_t m_period;
  uint64_t m_next = 0;
};

}  // namespace vela::backend
