#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace platform {

// What the computer plays, for the music light effect: the sound going to the
// default output, as interleaved stereo 32-bit floats at 48 kHz whatever the
// output's own format. It follows the default output when the user changes
// it, and when no sound server is reachable it keeps trying quietly.
class AudioLoopback {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  virtual ~AudioLoopback() = default;
  // Begins capturing and returns at once. Calling it while capturing does
  // nothing.
  virtual void Start() = 0;
  // Stops capturing; every thread it started has ended when it returns
  // (well within 100 ms). What was captured but not read is dropped. Calling
  // it while not capturing (or never started) does nothing; Start works
  // again afterwards.
  virtual void Stop() = 0;
  // Moves the oldest captured samples, up to out.size() floats and a whole
  // number of frames, into `out`; returns how many floats it moved (0 while
  // nothing is captured). Never blocks. Samples not read in time are dropped
  // oldest first. Read and Source may be called from any thread, also while
  // another one starts or stops the capture.
  virtual size_t Read(std::span<float> out) = 0;
  // The capture source now recorded (the default output's monitor); empty
  // while nothing is recorded.
  virtual std::string Source() const = 0;
};

}  // namespace platform
