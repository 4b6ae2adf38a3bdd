#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "lighting/MusicAnalyser.h"

namespace {

// The capture's format: 48 kHz stereo, so one history value per two frames
// and, with each value doubled, bin k ≈ k × 93.75 Hz; column x shows bin x / 4.
constexpr double kSampleRate = 48000.0;
constexpr int kFramesPerRender = 720;  // 15 ms
// A bar is drawn only above 1/64, the lowest row's threshold.
constexpr float kDark = 1.0f / 64.0f;

// Interleaved stereo: `silentFrames` of silence, then `frames` of a sine on
// both channels. At the start gain of 270 the bars are very sensitive: a tone
// of −70 dBFS already fills its band, and louder ones widen it.
std::vector<float> Tone(double hz, double amplitude, int frames, int silentFrames = 0) {
  std::vector<float> samples(static_cast<size_t>(silentFrames + frames) * 2, 0.0f);
  for (int t = 0; t < frames; ++t) {
    const float value = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * t / kSampleRate));
    samples[static_cast<size_t>(silentFrames + t) * 2] = value;
    samples[static_cast<size_t>(silentFrames + t) * 2 + 1] = value;
  }
  return samples;
}

std::vector<float> Silence(int frames) { return std::vector<float>(static_cast<size_t>(frames) * 2, 0.0f); }

int PeakColumn(const std::array<float, 256>& spectrum) {
  return static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

float MaxLevel(const std::array<float, 256>& spectrum) { return *std::max_element(spectrum.begin(), spectrum.end()); }

struct QuietCase {
  const char* name;
  std::vector<float> samples;
  int gain;
};

TEST(MusicAnalyser, NothingAudible_KeepsEveryBarAtZero) {
  std::vector<float> clickFirst = Silence(2 * 256);
  std::fill_n(clickFirst.begin(), 4, 1.0f);  // the oldest history value, where the window is zero
  std::vector<float> partialGroup = Silence(2 * 256);
  partialGroup.insert(partialGroup.end(), {1.0f, 1.0f, 1.0f});
  std::vector<float> broken = Silence(kFramesPerRender);
  broken[100] = std::numeric_limits<float>::quiet_NaN();
  broken[900] = std::numeric_limits<float>::infinity();
  std::vector<float> toneThenQuiet = Tone(468.75, 0.5, 4000);
  const std::vector<float> quiet = Silence(2 * 256);
  toneThenQuiet.insert(toneThenQuiet.end(), quiet.begin(), quiet.end());

  const std::vector<QuietCase> cases = {
      {"silence", Silence(kFramesPerRender), 270},
      {"nothing captured", {}, 270},
      {"a loud tone at gain 0", Tone(468.75, 0.5, kFramesPerRender), 0},
      {"a click that is the oldest value", clickFirst, 270},
      {"three floats short of a group", partialGroup, 270},
      {"silence with broken samples", broken, 270},
      {"a tone older than the last 256 values", toneThenQuiet, 270},
  };
  for (const QuietCase& c : cases) {
    MusicAnalyser analyser;
    analyser.SetGain(c.gain);
    analyser.Analyse(c.samples);
    analyser.Analyse(c.samples);
    for (int x = 0; x < MusicAnalyser::kBins; ++x) {
      ASSERT_EQ(analyser.Spectrum()[x], 0.0f) << c.name << ", column " << x;
    }
  }
}

TEST(MusicAnalyser, ASteadyOffset_BarelyTouchesTheFirstBar) {
  // Bin 0 alone would light the first bars; they show bin 1 instead, which
  // only the window's spread of the offset reaches.
  MusicAnalyser analyser;
  const std::vector<float> offset(2 * kFramesPerRender, 0.0001f);
  analyser.Analyse(offset);
  analyser.Analyse(offset);
  EXPECT_LT(analyser.Spectrum()[0], 0.05f);
  for (int x = 16; x < MusicAnalyser::kBins; ++x) ASSERT_LT(analyser.Spectrum()[x], kDark) << "column " << x;
}

struct ToneCase {
  const char* name;
  std::vector<float> samples;
  int peakFrom, peakTo;  // the bin's four columns, widened by the smoothing's eight each side
  std::vector<std::pair<int, int>> dark;
};

TEST(MusicAnalyser, ATone_LightsTheColumnsOfItsFrequency) {
  const std::vector<ToneCase> cases = {
      {"bin 5", Tone(468.75, 0.0003, kFramesPerRender), 12, 31, {{64, 255}}},
      {"440 Hz, between bins 4 and 5", Tone(440.0, 0.0003, kFramesPerRender), 8, 31, {{64, 255}}},
      {"bin 30", Tone(2812.5, 0.0003, kFramesPerRender), 112, 131, {{0, 63}, {192, 255}}},
      {"5 kHz, bin 53.3", Tone(5000.0, 0.0003, kFramesPerRender), 204, 223, {{0, 127}}},
      // Every group of four floats counts, not only the first half of what
      // was captured.
      {"bin 5 in the second half of the samples", Tone(468.75, 0.0003, 360, 360), 12, 31, {{64, 255}}},
  };
  for (const ToneCase& c : cases) {
    MusicAnalyser analyser;
    analyser.Analyse(c.samples);
    const auto& spectrum = analyser.Spectrum();
    const int peak = PeakColumn(spectrum);
    EXPECT_GE(peak, c.peakFrom) << c.name;
    EXPECT_LE(peak, c.peakTo) << c.name;
    EXPECT_GT(spectrum[peak], 0.25f) << c.name;
    for (const auto& [from, to] : c.dark) {
      for (int x = from; x <= to; ++x) EXPECT_LE(spectrum[x], kDark) << c.name << ", column " << x;
    }
  }
}

TEST(MusicAnalyser, EveryWindowAndSmoothing_ShowsTheToneInItsBand) {
  for (int window : {0, MusicAnalyser::kHann, MusicAnalyser::kHamming, MusicAnalyser::kBlackman}) {
    for (int smoothing : {MusicAnalyser::kBlockAverage, MusicAnalyser::kMovingAverage}) {
      MusicAnalyser analyser(window, smoothing);
      analyser.Analyse(Tone(2812.5, 0.0003, kFramesPerRender));
      const int peak = PeakColumn(analyser.Spectrum());
      EXPECT_GE(peak, 112) << "window " << window << ", smoothing " << smoothing;
      EXPECT_LE(peak, 131) << "window " << window << ", smoothing " << smoothing;
      EXPECT_LE(analyser.Spectrum()[0], kDark) << "window " << window << ", smoothing " << smoothing;
    }
  }
}

TEST(MusicAnalyser, BlockAverage_GivesFlatBlocksOfEight) {
  MusicAnalyser analyser(MusicAnalyser::kHann, MusicAnalyser::kBlockAverage);
  analyser.Analyse(Tone(2812.5, 0.0003, kFramesPerRender));
  const auto& spectrum = analyser.Spectrum();
  ASSERT_GT(MaxLevel(spectrum), 0.25f);
  for (int x = 0; x < MusicAnalyser::kBins; ++x) EXPECT_EQ(spectrum[x], spectrum[x / 8 * 8]) << "column " << x;
}

TEST(MusicAnalyser, AfterTheSoundStops_BarsFallFrameByFrame) {
  MusicAnalyser analyser;
  analyser.Analyse(Tone(468.75, 0.0003, kFramesPerRender));
  float previous = MaxLevel(analyser.Spectrum());
  ASSERT_GT(previous, 0.25f);
  for (int frame = 1; frame <= 12; ++frame) {
    const std::array<float, 256> before = analyser.Spectrum();
    analyser.Analyse(Silence(kFramesPerRender));
    const float level = MaxLevel(analyser.Spectrum());
    // A fifth is lost each frame; the smoothing only spreads what is left.
    EXPECT_LE(level, previous * 0.8f + 1e-6f) << "frame " << frame;
    EXPECT_GT(level, 0.0f) << "frame " << frame;
    for (int x = 0; x < MusicAnalyser::kBins; ++x) {
      EXPECT_LE(analyser.Spectrum()[x], MaxLevel(before)) << "frame " << frame << ", column " << x;
    }
    previous = level;
  }
  EXPECT_LE(previous, kDark) << "dark again after 12 frames (180 ms)";
}

TEST(MusicAnalyser, WithNothingNewCaptured_KeepsShowingTheLastSound) {
  MusicAnalyser analyser;
  analyser.Analyse(Tone(468.75, 0.0003, kFramesPerRender));
  const float first = MaxLevel(analyser.Spectrum());
  for (int frame = 0; frame < 5; ++frame) analyser.Analyse({});
  EXPECT_GE(MaxLevel(analyser.Spectrum()), first * 0.8f);
  EXPECT_LE(PeakColumn(analyser.Spectrum()), 31);

  analyser.Reset();
  EXPECT_EQ(MaxLevel(analyser.Spectrum()), 0.0f);
  analyser.Analyse({});
  EXPECT_EQ(MaxLevel(analyser.Spectrum()), 0.0f) << "the history was cleared too";
}

TEST(MusicAnalyser, SamplesSplitOverFrames_FillTheSameHistoryAsOneCall) {
  // 100 values of a hum too faint to show, then 200 of a chord: the history
  // ends up as 56 values of hum and the chord, whether it all arrives in one
  // frame or in two, and the hum's place in it changes the spectrum a little.
  std::vector<float> samples = Tone(1500.0, 0.00002, 200);
  for (const double hz : {700.0, 3100.0}) {
    const std::vector<float> chord = Tone(hz, 0.0002, 400);
    samples.resize(400 + chord.size());
    for (size_t i = 0; i < chord.size(); ++i) samples[400 + i] += chord[i];
  }

  MusicAnalyser once;
  once.Analyse(samples);
  MusicAnalyser split;
  split.Analyse(std::span(samples).first(400));
  ASSERT_EQ(MaxLevel(split.Spectrum()), 0.0f) << "the hum alone shows nothing";
  split.Analyse(std::span(samples).subspan(400));

  ASSERT_GT(MaxLevel(once.Spectrum()), 0.25f);
  EXPECT_EQ(once.Spectrum(), split.Spectrum());
}

}  // namespace
