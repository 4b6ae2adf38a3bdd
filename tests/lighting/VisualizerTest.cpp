// The music effect's picture as keys see it: a tone lights the keys of its
// band from the bottom up in the bar colour, silence leaves the background,
// and the visualiser captures and renders only while the effect shows.

#include "lighting/Visualizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sim/SimLoopback.h"
#include "support/Tone.h"

namespace {

// The bar colour of effect 5, green.
uint32_t BarGreen() {
  MusicTable table{};
  BuildEffectTable(5, 100, 0, table);
  return table[0];
}

int PeakColumn(const std::array<float, 256>& spectrum) {
  return static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

class VisualizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sound.Start();
    m_visualizer.SetSettings({270, 5, 0, 100});
  }

  platform::sim::SimLoopback m_sound;
  Visualizer m_visualizer{m_sound};
};

TEST_F(VisualizerTest, ALowTone_LightsTheLeftKeysFromTheBottom_InTheBarColour) {
  // Quiet, so the band it lights stays narrow at the start gain.
  m_sound.Play(StereoTone(400, 0.002f, 720));  // one 15 ms frame of sound
  m_visualizer.RenderFrame();
  // Column x shows about 93.75 Hz × ⌊x / 4⌋: 400 Hz lands near column 17.
  const int peak = PeakColumn(m_visualizer.Spectrum());
  EXPECT_GE(peak, 8);
  EXPECT_LE(peak, 26);
  EXPECT_LT(m_visualizer.Spectrum()[200], m_visualizer.Spectrum()[peak] / 4);

  // A keyboard of 6 rows and 21 columns: column 1 reads picture column 12,
  // the bottom row picture row 57.
  m_visualizer.BeginFrame(6, 21);
  EXPECT_EQ(m_visualizer.CellColour(5, 1), BarGreen());
  EXPECT_EQ(m_visualizer.CellColour(5, 20), 0u) << "nothing plays up there";
  EXPECT_EQ(m_visualizer.CellColour(6, 1), 0u) << "outside the grid";
}

TEST_F(VisualizerTest, Silence_GivesTheBackgroundOnly_AndSoundFadesBackToIt) {
  m_visualizer.RenderFrame();
  m_visualizer.BeginFrame(6, 21);
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < 21; ++column) ASSERT_EQ(m_visualizer.CellColour(row, column), 0u);
  }

  m_sound.Play(StereoTone(400, 0.5f, 720));
  m_visualizer.RenderFrame();
  // The history keeps the last sound until newer sound replaces it, so
  // silence must arrive as samples for the bars to fall.
  for (int frame = 0; frame < 60; ++frame) {
    m_sound.Play(std::vector<float>(1440, 0.0f));
    m_visualizer.RenderFrame();
  }
  const auto spectrum = m_visualizer.Spectrum();
  EXPECT_LT(*std::max_element(spectrum.begin(), spectrum.end()), 0.01f);
}

TEST_F(VisualizerTest, CapturesAndRendersOnlyWhileActive) {
  m_sound.Stop();
  EXPECT_FALSE(m_sound.IsStarted());
  m_visualizer.SetActive(true);
  EXPECT_TRUE(m_visualizer.IsActive());
  EXPECT_TRUE(m_sound.IsStarted());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (m_visualizer.Spectrum()[PeakColumn(m_visualizer.Spectrum())] == 0.0f &&
         std::chrono::steady_clock::now() < deadline) {
    m_sound.Play(StereoTone(400, 0.5f, 480));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(m_visualizer.Spectrum()[PeakColumn(m_visualizer.Spectrum())], 0.0f) << "the render thread draws";

  m_visualizer.SetActive(false);
  EXPECT_FALSE(m_visualizer.IsActive());
  EXPECT_FALSE(m_sound.IsStarted());
  // Shown again, it starts from silence rather than the old sound.
  m_visualizer.SetActive(true);
  m_visualizer.SetActive(false);
  m_visualizer.BeginFrame(6, 21);
  EXPECT_EQ(m_visualizer.CellColour(5, 1), 0u);
}

}  // namespace
