/*
 * Checks that ScreenColours reads the screen once per BeginFrame, gives every key the captured
 * colour turned from 0xAARRGGBB into 0x00BBGGRR, and, when capture fails, gives dark keys and the
 * capture's LastError as its Problem until a later frame succeeds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lighting/ScreenColours.h"
#include "platform/ScreenCapture.h"

namespace {

// A screen of one colour, or none.
class OneColourScreen : public platform::ScreenCapture {
 public:
  bool Capture(std::span<const uint32_t>& pixels, int& width, int& height, int& stride) override {
    ++captures;
    if (!present) return false;
    m_pixels.assign(64 * 36, colour);
    // The span views the member vector, which stays alive until the next Capture.
    pixels = m_pixels;
    width = stride = 64;
    height = 36;
    return true;
  }
  std::string LastError() const override { return present ? "" : "no X display"; }

  uint32_t colour = 0xFF00FF00;
  bool present = true;
  int captures = 0;

 private:
  std::vector<uint32_t> m_pixels;
};

TEST(ScreenColours, EachFrameReadsTheScreenOnce_AndNoScreenGivesDarkKeysAndAReason) {
  OneColourScreen screen;
  ScreenColours colours(screen);
  EXPECT_EQ(screen.captures, 0) << "nothing is read before a frame asks";
  colours.BeginFrame(6, 21);
  EXPECT_EQ(screen.captures, 1);
  EXPECT_EQ(colours.CellColour(2, 20), 0x00FF00u);
  EXPECT_EQ(colours.CellColour(0, 0), 0x00FF00u);

  screen.present = false;
  colours.BeginFrame(6, 21);
  EXPECT_EQ(colours.CellColour(2, 20), 0u);
  EXPECT_EQ(colours.Problem(), "no X display");

  screen.present = true;
  screen.colour = 0xFFFF0000;
  colours.BeginFrame(6, 21);
  // 0xFFFF0000 red comes out as 0x0000FF once alpha is dropped and red moves to the low byte.
  EXPECT_EQ(colours.CellColour(5, 17), 0x0000FFu);
  EXPECT_TRUE(colours.Problem().empty());
}

}  // namespace
