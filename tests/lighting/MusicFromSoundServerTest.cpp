// The music effect on a real sound server of the test's own: what a null
// sink plays reaches the visualiser's bars in the tone's band, and silence
// lights no key.

#include <gtest/gtest.h>

#include <algorithm>

#include "keyboard_model/KeyboardLayout.h"
#include "lighting/LiveFrame.h"
#include "lighting/Visualizer.h"
#include "platform/linux/PulseLoopback.h"
#include "support/PrivatePulseServer.h"
#include "support/ScopedEnv.h"

namespace {

using namespace pulse_test;

// A keyboard grid of 6 rows × 21 columns, every cell a key.
KeyboardLayout FullGrid() {
  KeyboardLayout layout;
  layout.rowCount = 6;
  layout.colCount = 21;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 21; ++c) layout.grid[r][c] = static_cast<uint8_t>(4 + r * 21 + c);
  }
  return layout;
}

TEST(MusicFromSoundServer, SilenceLightsNothing_AndAToneLightsTheBarsOfItsBand) {
  if (!PrivatePulseServer::Installed()) GTEST_SKIP() << "pulseaudio or pulseaudio-utils is not installed";
  TempDir dir;
  ScopedEnv cookie("PULSE_COOKIE", (dir.Path() + "/cookie").c_str());
  PrivatePulseServer server(dir.Path());
  ASSERT_TRUE(server.Start()) << server.Log();
  platform::PulseLoopback sound(server.Address());
  Visualizer visualizer(sound);
  visualizer.SetSettings({270, 5, 0, 100});
  visualizer.SetActive(true);
  ASSERT_TRUE(WaitUntil([&] { return sound.Source() == "test_sink.monitor"; })) << server.Log();

  const KeyboardLayout keyboard = FullGrid();
  auto frame = [&] {
    visualizer.BeginFrame(keyboard.rowCount, keyboard.colCount);
    return WalkKeyGrid(keyboard, [&](int r, int c) { return visualizer.CellColour(r, c); });
  };
  // Half a second of frames at the worker's pace with nothing playing.
  for (int i = 0; i < 30; ++i) {
    ASSERT_FALSE(frame().lit) << "silence gave a frame";
    std::this_thread::sleep_for(16ms);
  }

  // 1 kHz, quietly: bin 1000 / 93.75 ≈ 10.7, columns 40–47.
  Child tone = server.Play(dir.Write("tone.wav", ToneWav(1000, 10, 0.001)), "test_sink");
  auto peak = [&] {
    const auto spectrum = visualizer.Spectrum();
    return static_cast<int>(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
  };
  ASSERT_TRUE(WaitUntil([&] { return visualizer.Spectrum()[peak()] > 0.5f; }, 8s)) << server.Log();
  EXPECT_GE(peak(), 32);
  EXPECT_LE(peak(), 56);
  EXPECT_LT(visualizer.Spectrum()[200], 1.0f / 64) << "far above the tone stays dark";
  EXPECT_TRUE(frame().lit);
  visualizer.SetActive(false);
  EXPECT_TRUE(sound.Source().empty()) << "the capture stops with the effect";
}

}  // namespace
