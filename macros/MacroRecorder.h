#pragma once

#include <cstdint>
#include <set>
#include <string>

// Turns the keys pressed while a macro records into its lines: one line per
// press and per release (a held key's repeats are not keys), each with the
// delay to the next line as the macro's delay mode says — the measured
// delay (at most 31 s), none, or a fixed one.
class MacroRecorder {
 public:
  enum DelayType { kRecordDelays = 1, kNoDelays = 2, kFixedDelay = 3 };
  static constexpr int kLongestDelayMs = 31000;
  static constexpr int kPressType = 2;
  static constexpr int kReleaseType = 3;

  struct Line {
    std::string desc;
    int type = 0;
    int value = 0;  // virtual-key code
    int delay = 0;
  };
  // What one key does to the lines: the delay the line before it gets (0:
  // none, it keeps 0) and the new line; nothing when `recorded` is false.
  struct Step {
    bool recorded = false;
    int previousDelay = 0;
    Line line;
  };

  // A new recording with its delay mode (any other type records delays).
  void Start(int delayType, int fixedDelayMs);
  // A key seen at `timeMs` (a monotonic clock); `virtualKey` 0 is no key.
  Step OnKey(int virtualKey, bool pressed, int64_t timeMs, const std::string& name);
  bool IsRecording() const { return m_recording; }
  void Stop();

 private:
  int MeasureDelay(int64_t timeMs);

  bool m_recording = false;
  int m_delayType = kRecordDelays;
  int m_fixedDelay = 10;
  bool m_haveTime = false;
  int64_t m_previous = 0;
  std::set<int> m_down;
};
