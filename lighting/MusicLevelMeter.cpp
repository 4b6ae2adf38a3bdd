#include "lighting/MusicLevelMeter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/AudioLoopback.h"

namespace {

// More than the capture keeps for a reader, so one read takes all of it.
constexpr size_t kSampleCapacity = platform::AudioLoopback::kSampleRate * platform::AudioLoopback::kChannels;

}  // namespace

MusicLevelMeter::MusicLevelMeter(platform::AudioLoopback& sound, LevelHandler handler)
    : m_sound(sound), m_handler(std::move(handler)), m_samples(kSampleCapacity) {}

MusicLevelMeter::~MusicLevelMeter() { SetActive(false); }

void MusicLevelMeter::SetPeriod(int milliseconds) {
  if (std::find(std::begin(kPeriods), std::end(kPeriods), milliseconds) == std::end(kPeriods)) return;
  m_captureThread.SetPeriod(std::chrono::milliseconds(milliseconds));
}

int MusicLevelMeter::Period() const {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(m_captureThread.Period()).count());
}

void MusicLevelMeter::SetActive(bool active) {
  // The handler's own thread cannot wait for itself to end, and starting
  // would have to wait for a stop in progress.
  if (m_captureThread.IsLoopThread()) return;
  std::lock_guard<std::mutex> guard(m_activeLock);
  if (active == m_captureThread.IsRunning()) return;
  if (active) {
    m_sound.Start();
    if (!m_captureThread.Start([this] { MeasureOnce(); })) m_sound.Stop();
    return;
  }
  m_captureThread.Stop();
  m_sound.Stop();
}

bool MusicLevelMeter::IsActive() const { return m_captureThread.IsRunning(); }

void MusicLevelMeter::MeasureOnce() {
  const size_t read = m_sound.Read(m_samples);
  m_handler(LevelOf(std::span<const float>(m_samples.data(), read)));
}

int MusicLevelMeter::LevelOf(std::span<const float> samples) {
  if (samples.empty()) return 0;
  // A capture shorter than ten samples has its first one measured.
  const float sample = samples[samples.size() >= 10 ? samples.size() - 10 : 0];
  const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
  return static_cast<int>(std::labs(value) >> 8);
}
