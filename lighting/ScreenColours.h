#pragma once

#include <mutex>
#include <string>

#include "lighting/LiveColourSource.h"
#include "lighting/ScreenSampler.h"

namespace platform {
class ScreenCapture;
}

// The screen effect's colours: the screen is read once per frame the worker
// streams (so nothing runs while the effect is off, and no pass is made
// that no frame would carry) and each grid cell takes the colour of its part
// of the screen.
class ScreenColours : public LiveColourSource {
 public:
  explicit ScreenColours(platform::ScreenCapture& capture) : m_capture(capture) {}

  void BeginFrame(int rows, int columns) override;
  uint32_t CellColour(int row, int column) override;
  // Why the last frame found no screen; empty when it did.
  std::string Problem() const override;

 private:
  platform::ScreenCapture& m_capture;
  mutable std::mutex m_lock;
  ScreenSampler m_sampler;
  std::string m_problem;
};
