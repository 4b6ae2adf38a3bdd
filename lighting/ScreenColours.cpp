/*
 * Under one lock, BeginFrame captures the screen and resamples it, or clears the sampler and keeps
 * the capture's error. CellColour and Problem read the results under that same lock, so a reader
 * never sees a half-updated frame.
 */
#include "lighting/ScreenColours.h"

#include "platform/ScreenCapture.h"

void ScreenColours::BeginFrame(int rows, int columns) {
  std::lock_guard<std::mutex> guard(m_lock);
  std::span<const uint32_t> pixels;
  int width = 0, height = 0, stride = 0;
  if (!m_capture.Capture(pixels, width, height, stride)) {
    // Without a screen the keys go dark rather than keep an old picture.
    m_sampler = ScreenSampler();
    m_problem = m_capture.LastError();
    return;
  }
  // A capture that succeeds clears the last error, so Problem() is empty again.
  m_problem.clear();
  m_sampler.Sample(pixels, width, height, stride, columns, rows);
}

uint32_t ScreenColours::CellColour(int row, int column) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_sampler.CellColour(row, column);
}

std::string ScreenColours::Problem() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_problem;
}
