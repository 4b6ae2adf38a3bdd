// ICO (and CUR) decoding: the largest picture of the directory, stored
// either as a PNG or as a device-independent bitmap with an AND mask.
#include <cairo.h>

#include <algorithm>
#include <vector>

#include "MImage.h"
#include "backend/MImageDecoders.h"

namespace vela::image {

namespace {

struct Entry {
  int width;   // as the directory says; 0 there means 256
  int height;
  int bitCount;
  uint32_t size;
  uint32_t offset;
};

uint32_t Premultiply(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  const auto scale = [alpha](uint32_t c) { return (c * alpha + 127) / 255; };
  return (alpha << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

// A bitmap entry: BITMAPINFOHEADER, colour table, colour rows, mask rows,
// all rows bottom-up and padded to four bytes. The header's height counts
// the colour and mask rows together.
cairo_surface_t* DecodeDib(const uint8_t* data, size_t size) {
  if (size < 40) return nullptr;
  const uint32_t headerSize = ReadU32(data);
  const int32_t width = static_cast<int32_t>(ReadU32(data + 4));
  const int32_t doubleHeight = static_cast<int32_t>(ReadU32(data + 8));
  const int bitCount = ReadU16(data + 14);
  const uint32_t compression = ReadU32(data + 16);
  const uint32_t coloursUsed = ReadU32(data + 32);
  if (headerSize < 40 || headerSize > size || width <= 0 || doubleHeight <= 1) return nullptr;
  const int height = doubleHeight / 2;
  if (!SizeAllowed(width, height)) return nullptr;
  // 32-bit entries sometimes say BI_BITFIELDS with the usual BGRA masks.
  if (compression != 0 && !(compression == 3 && bitCount == 32)) return nullptr;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return nullptr;

  size_t pos = headerSize;
  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    const uint32_t maxColours = 1u << bitCount;
    const uint32_t colours = (coloursUsed == 0 || coloursUsed > maxColours) ? maxColours : coloursUsed;
    if (size - pos < size_t{colours} * 4) return nullptr;
    palette.assign(maxColours, 0);
    for (uint32_t i = 0; i < colours; ++i, pos += 4) {
      palette[i] = (uint32_t{data[pos + 2]} << 16) | (uint32_t{data[pos + 1]} << 8) | data[pos];
    }
  }

  const size_t colourStride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  if ((size - pos) / colourStride < static_cast<size_t>(height)) return nullptr;
  const uint8_t* colourRows = data + pos;
  pos += colourStride * height;
  // A missing or short mask leaves the picture opaque rather than failing it.
  const uint8_t* maskRows = (size - pos) / maskStride >= static_cast<size_t>(height) ? data + pos : nullptr;

  // 32-bit pictures carry their own alpha, unless every alpha byte is 0 (an
  // old-style icon that relies on the mask).
  bool useAlpha = false;
  if (bitCount == 32) {
    for (int y = 0; y < height && !useAlpha; ++y) {
      const uint8_t* row = colourRows + y * colourStride;
      for (int x = 0; x < width && !useAlpha; ++x) useAlpha = row[x * 4 + 3] != 0;
    }
  }

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = colourRows + static_cast<size_t>(height - 1 - y) * colourStride;
    const uint8_t* mask = maskRows ? maskRows + static_cast<size_t>(height - 1 - y) * maskStride : nullptr;
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 255;
      switch (bitCount) {
        case 1: rgb = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: rgb = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: rgb = palette[row[x]]; break;
        case 24: rgb = (uint32_t{row[x * 3 + 2]} << 16) | (uint32_t{row[x * 3 + 1]} << 8) | row[x * 3]; break;
        default:
          rgb = (uint32_t{row[x * 4 + 2]} << 16) | (uint32_t{row[x * 4 + 1]} << 8) | row[x * 4];
          if (useAlpha) alpha = row[x * 4 + 3];
          break;
      }
      if (!useAlpha && mask && ((mask[x / 8] >> (7 - x % 8)) & 1)) alpha = 0;
      out[x] = Premultiply(alpha, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

std::shared_ptr<MImage> DecodeIco(const uint8_t* data, size_t size) {
  if (size < 6) return nullptr;
  const int count = ReadU16(data + 4);
  std::vector<Entry> entries;
  for (int i = 0; i < count; ++i) {
    const size_t at = 6 + static_cast<size_t>(i) * 16;
    if (at + 16 > size) break;
    const uint8_t* e = data + at;
    entries.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, ReadU16(e + 6), ReadU32(e + 8), ReadU32(e + 12)});
  }
  // Largest first, the deeper colour first among equals; an entry that does
  // not decode gives way to the next one, up to a few, so that a directory
  // of thousands of broken entries cannot keep us decoding.
  constexpr size_t kMaxAttempts = 8;
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int areaA = a.width * a.height;
    const int areaB = b.width * b.height;
    return areaA != areaB ? areaA > areaB : a.bitCount > b.bitCount;
  });
  if (entries.size() > kMaxAttempts) entries.resize(kMaxAttempts);
  for (const Entry& entry : entries) {
    if (entry.offset >= size) continue;
    const size_t available = std::min<size_t>(entry.size, size - entry.offset);
    const uint8_t* bytes = data + entry.offset;
    cairo_surface_t* surface =
        IsPng(bytes, available) ? DecodePngSurface(bytes, available) : DecodeDib(bytes, available);
    if (!surface) continue;
    std::vector<MImage::Frame> frames;
    frames.push_back({surface, 0});
    return MImage::FromFrames(std::move(frames));
  }
  return nullptr;
}

}  // namespace vela::image
