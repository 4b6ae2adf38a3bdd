/*
 * Plays a stored macro line by line on a MacroOutput. Lines are paced against one running
 * deadline, and the stop counter is polled while the player waits.
 */
#include "macros/MacroPlayer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "keyboard_model/KeyCodes.h"
#include "platform/Clock.h"
#include "storage/DataStore.h"

namespace {

constexpr int kPressType = 2;

}  // namespace

bool MacroPlayer::WaitUntil(int64_t deadline, unsigned runStops) {
  while (true) {
    // A changed counter means Stop or Close ran after the run's ticket was taken.
    if (m_stops.load() != runStops || m_closed) return false;
    const int64_t now = m_clock.NowMicroseconds();
    if (now >= deadline) return true;
    // Sleeps at most 10 ms at a time, so a stop is seen within one step.
    m_clock.PauseUntilMicroseconds(std::min(deadline, now + int64_t{kStopCheckMs} * 1000));
  }
}

bool MacroPlayer::PlayMacro(DataStore& store, int id, unsigned ticket) {
  const unsigned runStops = ticket;
  // A ticket older than the latest stop refuses the run before anything is sent.
  if (m_closed || m_stops.load() != runStops || !m_output.Open()) return false;
  m_output.ReleaseAll();
  Macro macro;
  if (!store.GetMacro(id, macro)) return false;

  int64_t deadline = m_clock.NowMicroseconds();
  std::vector<MacroRecord> lines;
  for (int repetition = 0; repetition < macro.play_times; ++repetition) {
    // Read again for every repetition, as the lines may be edited meanwhile.
    store.GetMacroRecords(id, lines);
    // The time line starts when the lines are at hand: reading them must not
    // shorten the first line's delay.
    deadline = std::max(deadline, m_clock.NowMicroseconds());
    for (const MacroRecord& line : lines) {
      const bool pressed = line.type == kPressType;
      const int code = VirtualKeyToKeyCode(line.value);
      if (const MediaKey* media = FindMediaKey(code)) {
        m_output.ConsumerUsage(media->consumerUsage, pressed);
      } else if (code > 0) {
        m_output.KeyboardUsage(code, pressed);
      }
      // Each line adds the larger of its delay and 5 ms. For example, delays 0, 20 and 100 give
      // deadlines 5, 25 and 125 ms after the start, however late each wait woke.
      deadline += int64_t{std::max(line.delay_time, kMinimumLineDelayMs)} * 1000;
      if (!WaitUntil(deadline, runStops)) {
        m_output.ReleaseAll();
        return false;
      }
    }
    m_output.ReleaseAll();
  }
  return true;
}
