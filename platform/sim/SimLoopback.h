#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <string>

#include "platform/AudioLoopback.h"

namespace platform::sim {

// A sound capture for tests and the demo: what is given to Play while it is
// started is what Read hands out, with the real one's rules (whole frames,
// oldest first, at most `capacityFrames` frames kept, the oldest dropped
// beyond). Any thread may play while another reads.
class SimLoopback : public AudioLoopback {
 public:
  explicit SimLoopback(size_t capacityFrames = kSampleRate / 2) : m_capacity(capacityFrames * kChannels) {}

  void Start() override;
  void Stop() override;
  size_t Read(std::span<float> out) override;
  // The name set with SetSource while started; empty while stopped.
  std::string Source() const override;

  // The computer plays these interleaved stereo samples; a last half frame
  // is ignored, and so is everything while stopped.
  void Play(std::span<const float> samples);
  // The monitor source to report (default "sim.monitor"); empty: as if no
  // sound server were reachable.
  void SetSource(std::string name);
  bool IsStarted() const;

 private:
  const size_t m_capacity;  // floats
  mutable std::mutex m_lock;
  bool m_started = false;
  std::string m_source = "sim.monitor";
  std::deque<float> m_samples;
};

}  // namespace platform::sim
