#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "base/PacedThread.h"

namespace platform {
class AudioLoopback;
}

// The music effect of keyboards that light themselves to the music: they
// only need to hear how loud it is. While the effect shows, a thread named
// "Capture" measures the loudness of what the computer plays after every
// sample period and hands it over; otherwise no thread runs.
class MusicLevelMeter {
 public:
  // A loudness of 0–127, on the "Capture" thread. The handler must not make
  // the meter active or inactive: that waits for the thread it runs on, so
  // SetActive does nothing there.
  using LevelHandler = std::function<void(int level)>;
  static constexpr int kPeriods[] = {33, 66, 99};

  MusicLevelMeter(platform::AudioLoopback& sound, LevelHandler handler);
  ~MusicLevelMeter();
  MusicLevelMeter(const MusicLevelMeter&) = delete;
  MusicLevelMeter& operator=(const MusicLevelMeter&) = delete;

  // 33, 66 or 99 ms; anything else is ignored. A running meter keeps the
  // wait it is in and paces by the new period after the measure that ends it.
  void SetPeriod(int milliseconds);
  int Period() const;

  // Active: the capture and the "Capture" thread run. Inactive: neither
  // does; both have ended when this returns.
  void SetActive(bool active);
  bool IsActive() const;

  // One period's measure, as the thread makes it: reads what was captured
  // and hands its loudness over. Tests call it while inactive.
  void MeasureOnce();

  // The loudness of captured sound (interleaved floats): the 16-bit value of
  // the sample ten places before the end, without its sign, shifted down by
  // 8 bits; 0 for no sound at all.
  static int LevelOf(std::span<const float> samples);

 private:
  platform::AudioLoopback& m_sound;
  const LevelHandler m_handler;
  std::vector<float> m_samples;  // sized once

  std::mutex m_activeLock;  // the capture and the thread start and stop together
  // Last, so that it ends before the handler and the samples go away. It
  // keeps the period, running or not.
  PacedThread m_captureThread{"Capture", std::chrono::milliseconds(kPeriods[0])};
};
