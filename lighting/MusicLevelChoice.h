#pragma once

#include <algorithm>
#include <atomic>

// What keyboards that light themselves to the music are told with each
// loudness: their effect, the colour and the sensitivity. Kept for the
// session; the "Capture" thread reads it.
struct MusicLevelChoice {
  static constexpr int kSensitivityScale = 50;  // sensitivity = slider position / 50

  std::atomic<int> effect{1};
  std::atomic<int> sensitivity{kSensitivityScale};  // slider position
  std::atomic<int> colour{0};                       // colour number 0–6

  // The loudness (0–127) scaled by the sensitivity, as the keyboard takes it.
  int Scaled(int level) const { return std::min(255, level * sensitivity.load() / kSensitivityScale); }
};
