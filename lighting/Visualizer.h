#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/PacedThread.h"
#include "lighting/LiveColourSource.h"
#include "lighting/MusicPicture.h"
#include "lighting/MusicAnalyser.h"

namespace platform {
class AudioLoopback;
}

// The music effect for keyboards that take colour frames: while it shows, a
// thread of its own reads what the computer plays, analyses it and draws a
// 256 × 64 picture of bars over a background every 15 ms; each key takes the
// colour of the picture at its grid cell.
//
// Threads: the render thread draws into a picture nobody reads and swaps it
// in under a short lock; the device worker copies the cells it needs under
// the same lock, so a frame never mixes two pictures. Settings may change
// from any thread; the next frame uses them.
class Visualizer : public LiveColourSource {
 public:
  static constexpr int kFrameMs = 15;

  struct Settings {
    int gain = 270;
    int barEffect = 15;
    int backgroundEffect = 0;
    int backgroundBrightness = 100;  // 0–100
    bool operator==(const Settings&) const = default;
  };

  explicit Visualizer(platform::AudioLoopback& sound);
  ~Visualizer() override;
  Visualizer(const Visualizer&) = delete;
  Visualizer& operator=(const Visualizer&) = delete;

  void SetSettings(const Settings& settings);
  Settings CurrentSettings() const;

  // Active: the capture and the render thread run. Inactive: neither does;
  // both have ended when this returns.
  void SetActive(bool active) override;
  bool IsActive() const;

  void BeginFrame(int rows, int columns) override;
  uint32_t CellColour(int row, int column) override;

  // One rendered frame, as the render thread makes it every 15 ms: read what
  // was captured, analyse, draw, show. Tests and benchmarks call it directly
  // while the visualiser is inactive.
  void RenderFrame();
  // The spectrum of the frame shown last (0…1 per column).
  std::array<float, MusicAnalyser::kBins> Spectrum() const;

 private:
  void Stop();

  platform::AudioLoopback& m_sound;

  mutable std::mutex m_settingsLock;
  Settings m_settings;

  // The render thread's own (or RenderFrame's caller's).
  MusicAnalyser m_analyser;
  std::vector<float> m_samples;  // what one frame reads, sized once
  float m_phase = 0;
  std::unique_ptr<MusicTable> m_background;
  std::unique_ptr<MusicTable> m_bars;
  std::unique_ptr<MusicTable> m_drawing;

  // What the worker reads.
  mutable std::mutex m_shownLock;
  std::unique_ptr<MusicTable> m_shown;
  std::array<float, MusicAnalyser::kBins> m_shownSpectrum{};

  // The worker's copy of its cells, taken in BeginFrame.
  std::array<uint32_t, 8 * 32> m_cells{};
  int m_rows = 0;
  int m_columns = 0;

  std::mutex m_activeLock;  // the capture and the thread start and stop together
  // Last, so that it ends before anything its frames use goes away.
  PacedThread m_renderThread{"Visualizer", std::chrono::milliseconds(kFrameMs)};
};
