#pragma once

#include <array>
#include <cstdint>
#include <span>

// The screen effect's picture: the screen shrunk to 18 × 6 pixels, and the
// colour each cell of the keyboard's key grid takes from it.
class ScreenSampler {
 public:
  static constexpr int kPictureColumns = 18;
  static constexpr int kPictureRows = 6;
  static constexpr int kGridColumns = 32;
  static constexpr int kGridRows = 8;
  static constexpr int kSampleColumns = 480;
  static constexpr int kSampleRows = 270;

  // Shrinks a screen image (32-bit pixels 0xAARRGGBB, `stride` pixels per
  // row) to the 18 × 6 picture: each picture pixel is the average of the
  // screen pixels its area covers, read on a grid of at most 480 × 270
  // points (a full-HD screen every fourth pixel), which is as fine as a
  // key needs and keeps a pass well under a millisecond. Then fills the grid cells of `columns` × `rows` (at most 32 × 8)
  // column by column from the picture; a cell beyond the picture takes the
  // last colour read. An empty image leaves the colours as they were.
  void Sample(std::span<const uint32_t> pixels, int width, int height, int stride, int columns, int rows);

  // The colour (0x00BBGGRR) of grid cell (row, column); black outside the
  // grid.
  uint32_t CellColour(int row, int column) const;
  // A picture pixel (0x00BBGGRR), for tests and previews.
  uint32_t PictureColour(int column, int row) const { return m_picture[row][column]; }

 private:
  std::array<std::array<uint32_t, kPictureColumns>, kPictureRows> m_picture{};
  std::array<uint32_t, kGridColumns * kGridRows> m_cells{};  // column × 8 + row
};
