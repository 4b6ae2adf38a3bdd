#pragma once

#include <cmath>
#include <vector>

// `frames` stereo frames (interleaved floats, 48 kHz) of a sine tone.
inline std::vector<float> StereoTone(double hertz, float amplitude, int frames) {
  std::vector<float> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const float v = amplitude * static_cast<float>(std::sin(2 * M_PI * hertz * i / 48000.0));
    samples.push_back(v);
    samples.push_back(v);
  }
  return samples;
}
