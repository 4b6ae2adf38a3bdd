#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A looping GIF animation of palette-indexed frames of one size.
struct GifAnimation {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;             // 0xRRGGBB, 1 to 256 entries
  std::vector<std::vector<uint8_t>> frames;  // width × height indices each, row by row
  int delayCentiseconds = 5;
};

// The GIF89a file of the animation: one global colour table, every frame a
// full, opaque image, looping for ever. Empty when the animation is
// inconsistent (no frames, an index outside the palette, a frame of the
// wrong size, a side beyond 65535).
std::string EncodeGif(const GifAnimation& animation);
