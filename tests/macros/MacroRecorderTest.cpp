/*
 * Checks MacroRecorder, which turns timed key events into macro lines. The delay after a line is
 * known only at the next key, so each OnKey result carries the new line and a previousDelay that
 * the caller writes onto the line before, as Record does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "macros/MacroRecorder.h"

namespace {

struct Key {
  int vk;
  bool pressed;
  int64_t timeMs;
};

// The lines a recording makes, with each step's patch applied to the line
// before it, as the record list does.
std::vector<MacroRecorder::Line> Record(int delayType, int fixed, const std::vector<Key>& keys) {
  MacroRecorder recorder;
  recorder.Start(delayType, fixed);
  std::vector<MacroRecorder::Line> lines;
  for (const Key& key : keys) {
    const MacroRecorder::Step step = recorder.OnKey(key.vk, key.pressed, key.timeMs, "k");
    if (!step.recorded) continue;
    // A previousDelay of 0 leaves the earlier line unchanged.
    if (step.previousDelay != 0 && !lines.empty()) lines.back().delay = step.previousDelay;
    lines.push_back(step.line);
  }
  return lines;
}

std::vector<int> Delays(const std::vector<MacroRecorder::Line>& lines) {
  std::vector<int> delays;
  for (const auto& line : lines) delays.push_back(line.delay);
  return delays;
}

TEST(MacroRecorder, DelaysFollowTheDelayMode) {
  // Gaps of 120, 40000 and 10 ms; the last line has no following key, so its delay stays 0.
  const std::vector<Key> keys = {{65, true, 1000}, {65, false, 1120}, {66, true, 41120}, {66, false, 41130}};
  const struct {
    const char* what;
    int type;
    std::vector<int> delays;
  } cases[] = {
      {"measured, a long pause capped at 31 s", MacroRecorder::kRecordDelays, {120, 31000, 10, 0}},
      {"none", MacroRecorder::kNoDelays, {0, 0, 0, 0}},
      {"fixed on every line but the last", MacroRecorder::kFixedDelay, {50, 50, 50, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Delays(Record(c.type, 50, keys)), c.delays);
  }
}

TEST(MacroRecorder, AHeldKeyIsOnePressAndOneRelease) {
  // Repeats of a held key add nothing, and key code 0 adds no line.
  const auto lines = Record(MacroRecorder::kNoDelays, 0,
                            {{65, true, 0}, {65, true, 30}, {65, true, 60}, {65, false, 90}, {0, true, 100}});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].type, MacroRecorder::kPressType);
  EXPECT_EQ(lines[1].type, MacroRecorder::kReleaseType);
  EXPECT_EQ(lines[1].value, 65);
}

TEST(MacroRecorder, AClockThatGoesBackCountsAsTheLongestDelay) {
  // 4000 after 5000 is a negative gap, stored as the 31000 cap.
  EXPECT_EQ(Delays(Record(MacroRecorder::kRecordDelays, 0, {{65, true, 5000}, {65, false, 4000}})),
            (std::vector<int>{31000, 0}));
}

TEST(MacroRecorder, NothingIsRecordedOutsideARecording) {
  MacroRecorder recorder;
  EXPECT_FALSE(recorder.OnKey(65, true, 0, "A").recorded);
  // A recording stopped again takes no keys, like one never started.
  recorder.Start(MacroRecorder::kRecordDelays, 10);
  recorder.Stop();
  EXPECT_FALSE(recorder.OnKey(65, true, 0, "A").recorded);
}

}  // namespace
