#include "lighting/MusicLevelMeter.h"

#include <pthread.h>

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
  std::lock_guard<std::mutex> guard(m_lock);
  m_period = milliseconds;
}

int MusicLevelMeter::Period() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_period;
}

void MusicLevelMeter::SetActive(bool active) {
  if (active) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_thread.joinable()) return;
    m_sound.Start();
    m_stopping = false;
    m_thread = std::thread(&MusicLevelMeter::Run, this);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_thread.joinable()) return;
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
  m_sound.Stop();
}

bool MusicLevelMeter::IsActive() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_thread.joinable();
}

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

void MusicLevelMeter::Run() {
  pthread_setname_np(pthread_self(), "Capture");
  std::unique_lock<std::mutex> lock(m_lock);
  auto next = std::chrono::steady_clock::now();
  while (!m_stopping) {
    next += std::chrono::milliseconds(m_period);
    lock.unlock();
    MeasureOnce();
    lock.lock();
    // Deadlines are absolute, so a slow send does not stretch the period
    // that follows it; after a long stall the pace starts again from now.
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;
    m_wake.wait_until(lock, next, [this] { return m_stopping; });
  }
}
