/*
 * Buffers played samples in a deque under one mutex. Play appends whole frames while started and
 * trims the buffer to capacity. Read removes samples from the front. Stop empties the buffer, so
 * nothing played before a Stop is read after a restart.
 */
#include "platform/sim/SimLoopback.h"

#include <algorithm>
#include <utility>

namespace platform::sim {

void SimLoopback::Start() {
  std::lock_guard lock(m_lock);
  m_started = true;
}

void SimLoopback::Stop() {
  std::lock_guard lock(m_lock);
  m_started = false;
  m_samples.clear();
}

size_t SimLoopback::Read(std::span<float> out) {
  std::lock_guard lock(m_lock);
  // Only whole frames are copied: with stereo, a 5-float buffer takes at most 4 samples, and fewer
  // when less is buffered.
  const size_t count = std::min(m_samples.size(), out.size() - out.size() % kChannels);
  const auto end = m_samples.begin() + static_cast<std::ptrdiff_t>(count);
  std::copy(m_samples.begin(), end, out.begin());
  m_samples.erase(m_samples.begin(), end);
  return count;
}

std::string SimLoopback::Source() const {
  std::lock_guard lock(m_lock);
  return m_started ? m_source : std::string();
}

void SimLoopback::Play(std::span<const float> samples) {
  samples = samples.first(samples.size() - samples.size() % kChannels);
  std::lock_guard lock(m_lock);
  if (!m_started) return;
  // A block larger than the capacity keeps only its newest samples; the erase below then drops the
  // oldest buffered ones until the capacity holds.
  if (samples.size() > m_capacity) samples = samples.last(m_capacity);
  m_samples.insert(m_samples.end(), samples.begin(), samples.end());
  if (m_samples.size() > m_capacity) {
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_samples.size() - m_capacity));
  }
}

void SimLoopback::SetSource(std::string name) {
  std::lock_guard lock(m_lock);
  m_source = std::move(name);
}

bool SimLoopback::IsStarted() const {
  std::lock_guard lock(m_lock);
  return m_started;
}

}  // namespace platform::sim
