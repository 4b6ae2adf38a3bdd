#include "macros/MacroRecorder.h"

void MacroRecorder::Start(int delayType, int fixedDelayMs) {
  m_recording = true;
  m_delayType = delayType == kNoDelays || delayType == kFixedDelay ? delayType : kRecordDelays;
  m_fixedDelay = fixedDelayMs < 0 ? 0 : fixedDelayMs;
  m_haveTime = false;
  m_previous = 0;
  m_down.clear();
}

void MacroRecorder::Stop() {
  m_recording = false;
  m_haveTime = false;
  m_down.clear();
}

int MacroRecorder::MeasureDelay(int64_t timeMs) {
  const bool first = !m_haveTime;
  const int64_t since = timeMs - m_previous;
  m_haveTime = true;
  m_previous = timeMs;
  if (first) return 0;
  // A clock that went back, or a pause longer than anyone waits in a macro.
  if (since < 0 || since > kLongestDelayMs) return kLongestDelayMs;
  return static_cast<int>(since);
}

MacroRecorder::Step MacroRecorder::OnKey(int virtualKey, bool pressed, int64_t timeMs, const std::string& name) {
  Step step;
  if (!m_recording || virtualKey == 0) return step;
  if (pressed) {
    if (!m_down.insert(virtualKey).second) return step;  // a held key repeating
  } else {
    m_down.erase(virtualKey);
  }
  const bool first = !m_haveTime;
  const int measured = MeasureDelay(timeMs);
  // The first key after the start has no line before it to wait after.
  if (!first) {
    if (m_delayType == kFixedDelay) step.previousDelay = m_fixedDelay;
    if (m_delayType == kRecordDelays) step.previousDelay = measured;
  }
  step.recorded = true;
  step.line = {name, pressed ? kPressType : kReleaseType, virtualKey, 0};
  return step;
}
