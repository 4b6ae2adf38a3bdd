// GIF decoding: every frame composed onto the logical screen the way
// browsers show it (transparent background, disposal methods 1-3), each
// composed screen kept as one frame with its delay.
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "MImage.h"
#include "backend/MImageDecoders.h"

namespace vela::image {

namespace {

using Palette = std::array<uint32_t, 256>;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Has(size_t count) const { return count <= m_size - m_pos; }
  bool AtEnd() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_data[m_pos++]; }
  uint16_t U16() {
    const uint16_t value = ReadU16(m_data + m_pos);
    m_pos += 2;
    return value;
  }
  const uint8_t* Take(size_t count) {
    const uint8_t* p = m_data + m_pos;
    m_pos += count;
    return p;
  }
  // Skips a chain of data sub-blocks up to its terminator. False when the
  // file ends first.
  bool SkipSubBlocks() {
    while (Has(1)) {
      const uint8_t length = Byte();
      if (length == 0) return true;
      if (!Has(length)) return false;
      m_pos += length;
    }
    return false;
  }
  // Appends the bytes of a chain of sub-blocks to `out`; false when the file
  // ends before the terminator (what was there is still appended).
  bool ReadSubBlocks(std::vector<uint8_t>& out) {
    while (Has(1)) {
      const uint8_t length = Byte();
      if (length == 0) return true;
      const size_t available = std::min<size_t>(length, m_size - m_pos);
      out.insert(out.end(), m_data + m_pos, m_data + m_pos + available);
      m_pos += available;
      if (available < length) return false;
    }
    return false;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

// Colour table entries are stored as opaque premultiplied ARGB32; indices the
// table does not cover stay opaque black.
void ReadPalette(Reader& in, int entries, Palette& palette) {
  palette.fill(0xFF000000u);
  for (int i = 0; i < entries; ++i) {
    const uint8_t* rgb = in.Take(3);
    palette[i] = 0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
  }
}

// Decodes a GIF LZW stream, handing each pixel index to `emit` in stream
// order until `pixelCount` pixels are out, the end code comes, the data ends
// or a code is invalid. Returns the number of pixels emitted.
template <typename Emit>
uint64_t DecodeLzw(const std::vector<uint8_t>& data, int minCodeSize, uint64_t pixelCount, Emit emit) {
  constexpr int kMaxCodes = 4096;
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint8_t, kMaxCodes> suffix{};
  std::array<uint8_t, kMaxCodes + 1> stack{};
  for (int i = 0; i < clearCode; ++i) suffix[i] = static_cast<uint8_t>(i);

  int codeSize = minCodeSize + 1;
  int nextCode = clearCode + 2;
  int oldCode = -1;
  uint8_t firstByte = 0;
  uint32_t bits = 0;
  int bitCount = 0;
  size_t pos = 0;
  uint64_t emitted = 0;

  while (emitted < pixelCount) {
    while (bitCount < codeSize && pos < data.size()) {
      bits |= uint32_t{data[pos++]} << bitCount;
      bitCount += 8;
    }
    if (bitCount < codeSize) break;
    int code = static_cast<int>(bits & ((1u << codeSize) - 1));
    bits >>= codeSize;
    bitCount -= codeSize;

    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      nextCode = clearCode + 2;
      oldCode = -1;
      continue;
    }
    if (code == endCode) break;
    if (oldCode < 0) {
      if (code >= clearCode) break;  // the first code after a clear must be a literal
      firstByte = static_cast<uint8_t>(code);
      emit(firstByte);
      ++emitted;
      oldCode = code;
      continue;
    }
    if (code > nextCode || (code == nextCode && nextCode >= kMaxCodes)) break;

    const int inCode = code;
    int depth = 0;
    if (code == nextCode) {
      stack[depth++] = firstByte;
      code = oldCode;
    }
    while (code > clearCode) {
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    firstByte = suffix[code];
    stack[depth++] = firstByte;

    if (nextCode < kMaxCodes) {
      prefix[nextCode] = static_cast<uint16_t>(oldCode);
      suffix[nextCode] = firstByte;
      ++nextCode;
      if (nextCode == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    oldCode = inCode;

    while (depth > 0 && emitted < pixelCount) {
      emit(stack[--depth]);
      ++emitted;
    }
  }
  return emitted;
}

// Row order of an interlaced image: every 8th row from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> InterlacedRows(int height) {
  std::vector<int> rows;
  rows.reserve(height);
  for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = start; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

struct Control {
  int disposal = 0;
  int transparent = -1;
  int delayMs = 0;
};

cairo_surface_t* SurfaceFromCanvas(const std::vector<uint32_t>& canvas, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    std::memcpy(data + static_cast<size_t>(y) * stride, canvas.data() + static_cast<size_t>(y) * width,
                static_cast<size_t>(width) * 4);
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

std::shared_ptr<MImage> DecodeGif(const uint8_t* data, size_t size) {
  Reader in(data, size);
  if (!in.Has(13)) return nullptr;
  in.Take(6);  // signature, checked by the caller
  int screenWidth = in.U16();
  int screenHeight = in.U16();
  const uint8_t screenFlags = in.Byte();
  in.Take(2);  // background index and aspect ratio: the background shows as transparent

  Palette globalPalette;
  const bool hasGlobalPalette = screenFlags & 0x80;
  if (hasGlobalPalette) {
    const int entries = 2 << (screenFlags & 7);
    if (!in.Has(3 * entries)) return nullptr;
    ReadPalette(in, entries, globalPalette);
  }

  std::vector<uint32_t> canvas;
  std::vector<uint32_t> saved;  // the screen before a "restore to previous" frame
  std::vector<MImage::Frame> frames;
  uint64_t pixelBudget = kMaxPixels;
  Control control;
  CRect previousRect;
  int previousDisposal = 0;
  bool broken = false;

  while (!broken && in.Has(1) && frames.size() < kMaxFrames) {
    const uint8_t introducer = in.Byte();
    if (introducer == 0x3B) break;  // trailer
    if (introducer == 0x21) {
      if (!in.Has(1)) break;
      const uint8_t label = in.Byte();
      if (label == 0xF9 && in.Has(1)) {
        // Graphic control for the next image: block size 4, flags, delay
        // (1/100 s), transparent index, then the usual terminator.
        const uint8_t blockSize = in.Byte();
        if (blockSize == 0) continue;
        if (!in.Has(blockSize)) break;
        const uint8_t* fields = in.Take(blockSize);
        if (blockSize >= 4) {
          control.disposal = (fields[0] >> 2) & 7;
          control.transparent = (fields[0] & 1) ? fields[3] : -1;
          control.delayMs = ReadU16(fields + 1) * 10;
        }
        if (!in.SkipSubBlocks()) break;
      } else if (!in.SkipSubBlocks()) {
        break;
      }
      continue;
    }
    if (introducer != 0x2C || !in.Has(9)) break;

    const int left = in.U16();
    const int top = in.U16();
    const int width = in.U16();
    const int height = in.U16();
    const uint8_t imageFlags = in.Byte();
    Palette localPalette;
    const Palette* palette = hasGlobalPalette ? &globalPalette : nullptr;
    if (imageFlags & 0x80) {
      const int entries = 2 << (imageFlags & 7);
      if (!in.Has(3 * entries)) break;
      ReadPalette(in, entries, localPalette);
      palette = &localPalette;
    }
    if (!in.Has(1)) break;
    const int minCodeSize = in.Byte();
    std::vector<uint8_t> lzw;
    broken = !in.ReadSubBlocks(lzw);

    if (canvas.empty()) {
      // Some encoders leave the screen size 0; the first image gives it then.
      if (screenWidth == 0 || screenHeight == 0) {
        screenWidth = left + width;
        screenHeight = top + height;
      }
      if (!SizeAllowed(screenWidth, screenHeight)) return nullptr;
      canvas.assign(static_cast<size_t>(screenWidth) * screenHeight, 0);
    }
    const uint64_t screenPixels = static_cast<uint64_t>(screenWidth) * screenHeight;
    if (screenPixels > pixelBudget) break;

    // Undo the previous frame as its disposal method asks.
    if (previousDisposal == 2) {
      for (int y = previousRect.top; y < previousRect.bottom; ++y) {
        std::fill_n(canvas.begin() + static_cast<size_t>(y) * screenWidth + previousRect.left,
                    previousRect.Width(), 0u);
      }
    } else if (previousDisposal == 3 && !saved.empty()) {
      canvas = saved;
    }
    if (control.disposal == 3) saved = canvas;

    CRect visible;
    visible.IntersectRect(CRect(left, top, left + width, top + height), CRect(0, 0, screenWidth, screenHeight));
    if (palette && minCodeSize >= 1 && minCodeSize <= 8 && !visible.IsRectEmpty()) {
      const bool interlaced = imageFlags & 0x40;
      // Rows below the screen are never seen; without interlacing the stream
      // can stop once the last visible row is done.
      const int decodedRows = interlaced ? height : std::min(height, screenHeight - top);
      const std::vector<int> rowOrder = interlaced ? InterlacedRows(height) : std::vector<int>();
      uint64_t index = 0;
      const uint64_t emitted =
          DecodeLzw(lzw, minCodeSize, static_cast<uint64_t>(width) * decodedRows, [&](uint8_t colour) {
            const int row = static_cast<int>(index / width);
            const int x = left + static_cast<int>(index % width);
            const int y = top + (interlaced ? rowOrder[row] : row);
            ++index;
            if (colour != control.transparent && x < screenWidth && y < screenHeight) {
              canvas[static_cast<size_t>(y) * screenWidth + x] = (*palette)[colour];
            }
          });
      if (emitted < static_cast<uint64_t>(width) * decodedRows) broken = true;
    }

    cairo_surface_t* surface = SurfaceFromCanvas(canvas, screenWidth, screenHeight);
    if (!surface) break;
    frames.push_back({surface, control.delayMs});
    pixelBudget -= screenPixels;

    previousRect = visible;
    previousDisposal = control.disposal;
    control = Control();
  }

  if (frames.empty()) return nullptr;
  return MImage::FromFrames(std::move(frames));
}

}  // namespace vela::image
