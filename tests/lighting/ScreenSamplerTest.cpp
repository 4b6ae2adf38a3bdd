#include <gtest/gtest.h>

#include <vector>

#include "lighting/ScreenSampler.h"

namespace {

// A screen image of one colour (0xAARRGGBB).
std::vector<uint32_t> Screen(int width, int height, uint32_t colour) {
  return std::vector<uint32_t>(static_cast<size_t>(width) * height, colour);
}

TEST(ScreenSampler, APureRedScreen_GivesEveryKeyRed_EvenBeyondThePicture) {
  ScreenSampler sampler;
  const auto red = Screen(1920, 1080, 0xFFFF0000);
  sampler.Sample(red, 1920, 1080, 1920, 21, 6);
  for (int column = 0; column < 21; ++column) {
    for (int row = 0; row < 6; ++row) EXPECT_EQ(sampler.CellColour(row, column), 0x0000FFu) << column << "," << row;
  }
}

TEST(ScreenSampler, CellsBeyondThePicture_RepeatTheLastCellRead) {
  // The right-most picture column blue, the rest black; the last cell read
  // is (17, 5).
  const int width = 180, height = 60;
  auto screen = Screen(width, height, 0xFF000000);
  for (int y = 0; y < height; ++y) {
    for (int x = 170; x < width; ++x) screen[static_cast<size_t>(y) * width + x] = 0xFF0000FF;
  }
  ScreenSampler sampler;
  sampler.Sample(screen, width, height, width, 21, 6);
  EXPECT_EQ(sampler.CellColour(0, 16), 0u);
  EXPECT_EQ(sampler.CellColour(5, 17), 0xFF0000u);
  for (int column = 18; column < 21; ++column) {
    for (int row = 0; row < 6; ++row) EXPECT_EQ(sampler.CellColour(row, column), 0xFF0000u);
  }
}

TEST(ScreenSampler, EachPicturePixelAveragesItsArea) {
  // Left half green, right half white, in an image 36 × 12 (2 × 2 per pixel)
  // with a padded stride; one quarter of the top-left pixel red.
  const int width = 36, height = 12, stride = 40;
  std::vector<uint32_t> screen(static_cast<size_t>(stride) * height, 0xFFFF00FF);  // padding: never read
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) screen[static_cast<size_t>(y) * stride + x] = x < 18 ? 0xFF00FF00 : 0xFFFFFFFF;
  }
  screen[0] = 0xFFFF0000;
  ScreenSampler sampler;
  sampler.Sample(screen, width, height, stride, 18, 6);
  EXPECT_EQ(sampler.PictureColour(0, 0), 0x00BF3Fu) << "three green, one red: 191 green, 63 red";
  EXPECT_EQ(sampler.PictureColour(4, 3), 0x00FF00u);
  EXPECT_EQ(sampler.PictureColour(17, 5), 0xFFFFFFu);
}

TEST(ScreenSampler, ImagesThatDoNotAddUp_ChangeNothing) {
  ScreenSampler sampler;
  const auto red = Screen(18, 6, 0xFFFF0000);
  sampler.Sample(red, 18, 6, 18, 18, 6);
  const std::vector<uint32_t> small(10, 0xFF00FF00);
  sampler.Sample(small, 18, 6, 18, 18, 6);  // fewer pixels than it claims
  sampler.Sample(small, 0, 6, 18, 18, 6);
  sampler.Sample(small, 5, 2, 4, 18, 6);  // stride below the width
  EXPECT_EQ(sampler.CellColour(0, 0), 0x0000FFu);
  EXPECT_EQ(sampler.CellColour(8, 0), 0u) << "outside the grid";
}

}  // namespace
