#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace platform {
class AudioLoopback;
}

// The music effect of keyboards that light themselves to the music: they
// only need to hear how loud it is. While the effect shows, a thread named
// "Capture" measures the loudness of what the computer plays after every
// sample period and hands it over; otherwise no thread runs.
class MusicLevelMeter {
 public:
  // A loudness of 0–127, on the "Capture" thread.
  using LevelHandler = std::function<void(int level)>;
  static constexpr int kPeriods[] = {33, 66, 99};

  MusicLevelMeter(platform::AudioLoopback& sound, LevelHandler handler);
  ~MusicLevelMeter();
  MusicLevelMeter(const MusicLevelMeter&) = delete;
  MusicLevelMeter& operator=(const MusicLevelMeter&) = delete;

  // 33, 66 or 99 ms; anything else is ignored.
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
  void Run();

  platform::AudioLoopback& m_sound;
  const LevelHandler m_handler;
  std::vector<float> m_samples;  // sized once

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  int m_period = 33;
  bool m_stopping = false;
  std::thread m_thread;
};
