#pragma once

#include <array>
#include <span>

// fftw3.h stays out of this header; the plan is opaque here.
struct fftwf_plan_s;

// The music effect's sound analysis: turns the sound played since the last
// frame into 256 bar levels between 0 and 1 that rise at once and fall back
// by a fifth per frame.
//
// One instance belongs to the render thread; none of its methods may run on
// two threads at once. Creating and destroying instances is safe from any
// thread. Analyse() allocates nothing, so it may run every frame.
class MusicAnalyser {
 public:
  static constexpr int kBins = 256;

  // Window numbers: anything else means no window.
  static constexpr int kHann = 1;
  static constexpr int kHamming = 2;
  static constexpr int kBlackman = 3;
  // Smoothing modes.
  static constexpr int kBlockAverage = 0;
  static constexpr int kMovingAverage = 1;

  // The effect always runs with Hann and the moving average; the others are
  // kept for comparing how the bars look.
  explicit MusicAnalyser(int window = kHann, int smoothingMode = kMovingAverage);
  ~MusicAnalyser();
  MusicAnalyser(const MusicAnalyser&) = delete;
  MusicAnalyser& operator=(const MusicAnalyser&) = delete;

  // Input gain; 270 at start.
  void SetGain(int gain) { m_gain = gain; }

  // One frame: decays the levels, appends the samples captured since the
  // last frame (interleaved 32-bit floats; every four floats give one value,
  // a trailing partial group is dropped) to the history, and raises the
  // levels to what the history's spectrum shows. An empty span analyses the
  // unchanged history again.
  void Analyse(std::span<const float> samples);

  // The bar levels S, 0 … 1, column x of the picture showing S[x].
  const std::array<float, kBins>& Spectrum() const { return m_spectrum; }

  // Back to silence: history, levels and spectrum all zero.
  void Reset();

 private:
  static constexpr int kHistory = 256;           // values, each fed to the FFT twice
  static constexpr int kFftSize = 2 * kHistory;  // real inputs
  static constexpr int kSmoothingWidth = 8;
  static constexpr int kDecayPercent = 80;
  static constexpr float kFollow = 1.0f;

  void AppendSamples(std::span<const float> samples);
  void Transform();
  void RaiseLevels();
  void SmoothBlocks();
  void SmoothMoving();

  int m_window;
  int m_smoothingMode;
  int m_gain = 270;

  // The history as a ring: m_history[m_oldest] is the oldest value. Appending
  // overwrites it, which is the same as shifting everything left by one.
  std::array<float, kHistory> m_history{};
  int m_oldest = 0;

  std::array<float, kHistory> m_windowTable{};  // one weight per history value
  std::array<float, kBins> m_weights{};
  std::array<float, kBins> m_packed{};    // Re 0, Re Nyquist, then Re k, Im k for k = 1 … 127
  std::array<float, kBins> m_levels{};    // L
  std::array<float, kBins> m_spectrum{};  // S

  // FFTW's aligned buffers: 512 real inputs, 257 complex outputs (re, im).
  float* m_fftIn = nullptr;
  float* m_fftOut = nullptr;
  fftwf_plan_s* m_plan = nullptr;
};
