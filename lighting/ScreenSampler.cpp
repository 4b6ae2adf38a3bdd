/*
 * Sample first checks that the image fits its buffer. It then averages each picture pixel's screen
 * area, reading on a stepped grid, and fills the key grid from the picture column by column.
 * CellColour reads those cells back.
 */
#include "lighting/ScreenSampler.h"

#include <algorithm>

namespace {

// 0xAARRGGBB → 0x00BBGGRR, the order key colours use.
uint32_t ToKeyColour(uint64_t red, uint64_t green, uint64_t blue) {
  return static_cast<uint32_t>(red | green << 8 | blue << 16);
}

}  // namespace

void ScreenSampler::Sample(std::span<const uint32_t> pixels, int width, int height, int stride, int columns,
                           int rows) {
  if (width <= 0 || height <= 0 || stride < width) return;
  // The last row needs only `width` pixels, not a full stride: stride 2000, width 1920 and height
  // 1080 need 2000 × 1079 + 1920 pixels.
  if (pixels.size() < static_cast<size_t>(stride) * static_cast<size_t>(height - 1) + static_cast<size_t>(width)) {
    return;
  }
  // A 1920-wide screen gives stepX 4; a screen narrower than 480 has every pixel read.
  const int stepX = std::max(1, width / kSampleColumns);
  const int stepY = std::max(1, height / kSampleRows);
  for (int py = 0; py < kPictureRows; ++py) {
    // The screen rows and columns this picture pixel covers; a screen
    // smaller than the picture still gives every pixel at least one.
    const int top = py * height / kPictureRows;
    const int bottom = std::max(top + 1, (py + 1) * height / kPictureRows);
    for (int px = 0; px < kPictureColumns; ++px) {
      const int left = px * width / kPictureColumns;
      const int right = std::max(left + 1, (px + 1) * width / kPictureColumns);
      uint64_t red = 0, green = 0, blue = 0, count = 0;
      // Reading starts at `top`, so a band shorter than the step still reads its first row.
      for (int y = top; y < bottom && y < height; y += stepY) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = left; x < right && x < width; x += stepX) {
          red += (row[x] >> 16) & 0xFF;
          green += (row[x] >> 8) & 0xFF;
          blue += row[x] & 0xFF;
          ++count;
        }
      }
      m_picture[py][px] = count ? ToKeyColour(red / count, green / count, blue / count) : 0;
    }
  }
  columns = std::clamp(columns, 0, kGridColumns);
  rows = std::clamp(rows, 0, kGridRows);
  uint32_t last = 0;
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      // Cells beyond the picture repeat the last colour read.
      if (c < kPictureColumns && r < kPictureRows) last = m_picture[r][c];
      // `last` carries across columns. Rows 6 and 7 of column c take picture pixel (5, c), and
      // every row of columns 18 and up takes picture pixel (5, 17).
      m_cells[static_cast<size_t>(c * kGridRows + r)] = last;
    }
  }
}

uint32_t ScreenSampler::CellColour(int row, int column) const {
  // Cells inside 32 × 8 but outside the last columns × rows keep whatever an earlier Sample
  // stored.
  if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns) return 0;
  return m_cells[static_cast<size_t>(column * kGridRows + row)];
}
