#include "lighting/MusicAnalyser.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace {

// FFTW's planner keeps global state: plans may be executed on any thread, but
// only one thread at a time may create or destroy them.
std::mutex& PlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

float WindowValue(int window, int k) {
  const double x = 2.0 * std::numbers::pi * k / 256.0;
  switch (window) {
    case MusicAnalyser::kHann: return static_cast<float>((1.0 - std::cos(x)) * 0.5);
    case MusicAnalyser::kHamming: return static_cast<float>(0.54 - 0.46 * std::cos(x));
    case MusicAnalyser::kBlackman: return static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x));
    default: return 1.0f;
  }
}

}  // namespace

MusicAnalyser::MusicAnalyser(int window, int smoothingMode) : m_window(window), m_smoothingMode(smoothingMode) {
  for (int k = 0; k < static_cast<int>(m_windowTable.size()); ++k) m_windowTable[k] = WindowValue(window, k);
  // Higher bins carry less energy in music; the weights lift them so the
  // right of the picture moves too.
  for (int i = 0; i < kBins; ++i) m_weights[i] = 0.04f + 0.5f * static_cast<float>(i) / 256.0f;

  std::lock_guard lock(PlannerMutex());
  m_fftIn = fftwf_alloc_real(kFftSize);
  m_fftOut = reinterpret_cast<float*>(fftwf_alloc_complex(kFftSize / 2 + 1));
  if (m_fftIn && m_fftOut) {
    m_plan = fftwf_plan_dft_r2c_1d(kFftSize, m_fftIn, reinterpret_cast<fftwf_complex*>(m_fftOut), FFTW_ESTIMATE);
  }
}

MusicAnalyser::~MusicAnalyser() {
  std::lock_guard lock(PlannerMutex());
  if (m_plan) fftwf_destroy_plan(m_plan);
  fftwf_free(m_fftOut);
  fftwf_free(m_fftIn);
}

void MusicAnalyser::Reset() {
  m_history.fill(0.0f);
  m_oldest = 0;
  m_levels.fill(0.0f);
  m_spectrum.fill(0.0f);
}

void MusicAnalyser::Analyse(std::span<const float> samples) {
  for (float& level : m_levels) level = level * kDecayPercent / 100.0f;
  AppendSamples(samples);
  // Without a plan (FFTW out of memory) the bars only fall.
  if (m_plan) {
    Transform();
    RaiseLevels();
  }
  if (m_smoothingMode == kBlockAverage) {
    SmoothBlocks();
  } else {
    SmoothMoving();
  }
  for (int i = 0; i < kBins; ++i) m_spectrum[i] = m_spectrum[i] + (m_levels[i] - m_spectrum[i]) * kFollow;
}

void MusicAnalyser::AppendSamples(std::span<const float> samples) {
  const size_t groups = samples.size() / 4;
  // Values older than the last 256 would be shifted out again within this
  // frame, so a long gap between frames costs no more than a full history.
  const size_t first = groups > kHistory ? groups - kHistory : 0;
  for (size_t g = first; g < groups; ++g) {
    const float* f = samples.data() + 4 * g;
    float value = (f[0] + f[1] + f[2] + f[3]) / 4.0f * 2.0f * static_cast<float>(m_gain);
    // One broken sample would otherwise stay in the history, and light every
    // bar, for 256 values.
    if (!std::isfinite(value)) value = 0.0f;
    m_history[m_oldest] = value;
    m_oldest = (m_oldest + 1) % kHistory;
  }
}

// Fills m_packed with the first half of the history's spectrum, laid out as
// the classic in-place real FFT leaves it: Re 0, Re Nyquist, then Re k, Im k.
void MusicAnalyser::Transform() {
  for (int j = 0; j < kHistory; ++j) {
    const float value = m_history[(m_oldest + j) % kHistory];
    m_fftIn[2 * j] = value;
    m_fftIn[2 * j + 1] = value;
  }
  // The window's 256 weights are the history's 256 values: both copies of a
  // value take its weight. Weighting only the first 256 inputs left the newer
  // half of the history cut off square, and its leakage lit every bar at any
  // ordinary loudness, whatever the gain.
  for (int i = 0; i < kFftSize; ++i) m_fftIn[i] *= m_windowTable[i / 2];
  fftwf_execute(m_plan);

  m_packed[0] = m_fftOut[0];
  m_packed[1] = m_fftOut[2 * (kFftSize / 2)];
  for (int k = 1; k < kBins / 2; ++k) {
    m_packed[2 * k] = m_fftOut[2 * k];
    m_packed[2 * k + 1] = m_fftOut[2 * k + 1];
  }
  // The DC term would make every quiet bass look loud; the first bar shows
  // bin 1 instead.
  m_packed[0] = m_packed[2];
  for (int i = 0; i < kBins; ++i) m_packed[i] *= m_weights[i];
}

// Each of bins 0 … 63 sets four adjacent levels, rising at once to what the
// spectrum shows.
void MusicAnalyser::RaiseLevels() {
  for (int k = 0; k < kBins / 4; ++k) {
    const float re = m_packed[2 * k];
    const float im = m_packed[2 * k + 1];
    const float magnitude = std::sqrt(re * re + im * im);
    // log10(0) is −inf: a silent bin leaves the level as it is.
    const float value = std::min(1.0f, 0.5f * std::log10(1.1f * magnitude) + 0.9f * magnitude);
    float& level = m_levels[4 * k];
    level = std::max(level, value);
    if (level < 0.0f) level = 0.0f;
    m_levels[4 * k + 1] = level;
    m_levels[4 * k + 2] = level;
    m_levels[4 * k + 3] = level;
  }
}

void MusicAnalyser::SmoothBlocks() {
  constexpr int n = kSmoothingWidth;
  auto average = [this](int start) {
    float sum = 0.0f;
    for (int i = start; i < start + n; ++i) sum += m_levels[i];
    const float mean = sum / n;
    for (int i = start; i < start + n; ++i) m_levels[i] = mean;
  };
  average(0);
  average(kBins - n);
  for (int start = 0; start < kBins - n; start += n) average(start);
}

// A running average over 2n + 1 levels. It works in place from left to right,
// so each level already averages in its smoothed left neighbours; the edges,
// which lack neighbours on one side, average over what they have.
void MusicAnalyser::SmoothMoving() {
  constexpr int n = kSmoothingWidth;
  auto mean = [this](int from, int to) {
    float sum = 0.0f;
    for (int i = from; i <= to; ++i) sum += m_levels[i];
    return sum / static_cast<float>(to - from + 1);
  };
  for (int i = 0; i < n; ++i) {
    m_levels[i] = mean(0, i + n);
    m_levels[kBins - 1 - i] = mean(kBins - 1 - i - n, kBins - 1);
  }
  for (int i = n; i < kBins - n - 1; ++i) {
    float sum = m_levels[i];
    for (int j = 1; j <= n; ++j) sum += m_levels[i - j] + m_levels[i + j];
    m_levels[i] = sum / (2 * n + 1);
  }
}
