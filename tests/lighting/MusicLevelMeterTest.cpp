// The loudness keyboards that run their own music effect are sent: how it is
// read from the captured sound, and a meter that runs only while asked.

#include "lighting/MusicLevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sim/SimLoopback.h"

namespace {

// Each case feeds LevelOf a buffer; the expected levels agree with one sample's size, sign
// dropped, taken as a 16-bit value shifted right by 8 and capped at 127: 0.5 gives 16384 >> 8 =
// 64, 0.25 gives 32, and 1.0 or 3.0 give 127.
TEST(MusicLevelMeter, TheLoudnessIsTheSampleTenPlacesBeforeTheEnd) {
  struct Case {
    const char* what;
    std::vector<float> samples;
    int level;
  };
  // Only index 30 is not zero, so a level of 64 proves that exactly that sample was read.
  std::vector<float> marked(40, 0.0f);
  marked[30] = -0.5f;  // 40 − 10
  const Case cases[] = {
      {"nothing captured", {}, 0},
      {"silence", std::vector<float>(64, 0.0f), 0},
      {"the marked sample, without its sign", marked, 64},  // 16384 >> 8
      {"full scale", std::vector<float>(20, 1.0f), 127},
      {"beyond full scale is full scale", std::vector<float>(20, 3.0f), 127},
      {"fewer than ten samples: the first", {0.25f, 0.0f}, 32},
  };
  for (const Case& c : cases) EXPECT_EQ(MusicLevelMeter::LevelOf(c.samples), c.level) << c.what;
}

TEST(MusicLevelMeter, MeasuresEveryPeriodOnlyWhileActive_AndKeepsOnlyTheOfferedPeriods) {
  platform::sim::SimLoopback sound;
  // The wait loop below shows that the handler is called apart from this thread while active, so
  // both counters are atomic.
  std::atomic<int> measures{0};
  std::atomic<int> lastLevel{-1};
  MusicLevelMeter meter(sound, [&](int level) {
    lastLevel = level;
    ++measures;
  });
  // 50 is not an offered period, so Period reports 33 afterwards, while 66 is kept as given.
  meter.SetPeriod(50);
  EXPECT_EQ(meter.Period(), 33);
  meter.SetPeriod(66);
  EXPECT_EQ(meter.Period(), 66);
  meter.SetPeriod(33);
  EXPECT_FALSE(sound.IsStarted()) << "no capture before the effect shows";

  meter.SetActive(true);
  EXPECT_TRUE(meter.IsActive());
  EXPECT_TRUE(sound.IsStarted());
  const std::vector<float> loud(960, 0.5f);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Sound is played again every 5 ms, so a measurement finds the 0.5 samples (level 64) in the
  // capture; the 5 s deadline keeps a failing meter from hanging the test.
  while (lastLevel != 64 && std::chrono::steady_clock::now() < deadline) {
    sound.Play(loud);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(lastLevel, 64);
  EXPECT_GE(measures, 1);

  meter.SetActive(false);
  EXPECT_FALSE(meter.IsActive());
  EXPECT_FALSE(sound.IsStarted()) << "the capture stops with the effect";
  const int afterStop = measures;
  // MeasureOnce calls the handler at once even while inactive, which the count taken just before
  // checks.
  meter.MeasureOnce();
  EXPECT_EQ(measures, afterStop + 1);
  EXPECT_EQ(lastLevel, 0) << "a stopped capture has nothing to measure";
}

TEST(MusicLevelMeter, AHandlerThatMakesTheMeterInactiveIsIgnored_RatherThanWaitingForItself) {
  platform::sim::SimLoopback sound;
  std::atomic<int> measures{0};
  // The handler needs the meter it is built into, so it reaches it through a pointer filled in
  // after construction.
  MusicLevelMeter* meterOfHandler = nullptr;
  MusicLevelMeter meter(sound, [&](int) {
    meterOfHandler->SetActive(false);
    ++measures;
  });
  meterOfHandler = &meter;
  meter.SetActive(true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Two measurements show the meter kept going after its handler's first SetActive(false).
  while (measures < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(measures, 2) << "the meter goes on measuring";
  EXPECT_TRUE(meter.IsActive());
  EXPECT_TRUE(sound.IsStarted());
  meter.SetActive(false);
  EXPECT_FALSE(meter.IsActive());
}

}  // namespace
