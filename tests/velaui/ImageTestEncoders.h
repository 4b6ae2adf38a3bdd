#pragma once

// Writers for the picture formats the image loader reads, so tests can make
// exactly the file they need: GIF (real LZW compression, frames with
// delays, disposal, transparency, interlacing) and ICO (bitmap and PNG
// entries).

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace render_test {

inline void Put16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// GIF LZW: variable code size from minCodeSize + 1 up to 12 bits; when the
// table is full a clear code starts over.
inline std::string LzwEncode(const std::vector<uint8_t>& indices, int minCodeSize) {
  std::string out;
  uint32_t bits = 0;
  int bitCount = 0;
  const auto emit = [&](int code, int size) {
    bits |= static_cast<uint32_t>(code) << bitCount;
    bitCount += size;
    while (bitCount >= 8) {
      out += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      bitCount -= 8;
    }
  };
  const int clear = 1 << minCodeSize;
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  int size = minCodeSize + 1;
  // The reader adds its table entry one code later than the writer, so the
  // code size grows once the writer's next free code passes 2^size.
  const auto grow = [&] {
    ++next;
    if (next - 1 == (1 << size) && size < 12) ++size;
  };
  emit(clear, size);
  int prefix = -1;
  for (uint8_t k : indices) {
    if (prefix < 0) {
      prefix = k;
      continue;
    }
    const auto found = table.find({prefix, k});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    emit(prefix, size);
    if (next < 4096) {
      table[{prefix, k}] = next;
      grow();
    } else {
      emit(clear, size);
      table.clear();
      next = clear + 2;
      size = minCodeSize + 1;
    }
    prefix = k;
  }
  if (prefix >= 0) {
    emit(prefix, size);
    if (next < 4096) grow();
  }
  emit(clear + 1, size);
  if (bitCount > 0) out += static_cast<char>(bits & 0xFF);
  return out;
}

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indices, row by row
  int delayCs = 0;
  int disposal = 0;
  int transparent = -1;
  bool interlaced = false;
};

// `palette` holds 0xRRGGBB values (at most 256).
inline std::string EncodeGif(int width, int height, const std::vector<uint32_t>& palette,
                             const std::vector<GifFrame>& frames) {
  std::string out = "GIF89a";
  Put16(out, width);
  Put16(out, height);
  int bits = 1;
  while ((1u << bits) < palette.size()) ++bits;
  out += static_cast<char>(0x80 | (bits - 1));
  out += '\0';
  out += '\0';
  for (int i = 0; i < (1 << bits); ++i) {
    const uint32_t rgb = i < static_cast<int>(palette.size()) ? palette[i] : 0;
    out += static_cast<char>(rgb >> 16);
    out += static_cast<char>(rgb >> 8);
    out += static_cast<char>(rgb);
  }
  for (const GifFrame& frame : frames) {
    out += "\x21\xF9\x04";
    out += static_cast<char>((frame.disposal << 2) | (frame.transparent >= 0 ? 1 : 0));
    Put16(out, frame.delayCs);
    out += static_cast<char>(frame.transparent >= 0 ? frame.transparent : 0);
    out += '\0';
    out += '\x2C';
    Put16(out, frame.left);
    Put16(out, frame.top);
    Put16(out, frame.width);
    Put16(out, frame.height);
    out += static_cast<char>(frame.interlaced ? 0x40 : 0);
    std::vector<uint8_t> stream;
    if (frame.interlaced) {
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < frame.height; y += step) {
          stream.insert(stream.end(), frame.pixels.begin() + y * frame.width,
                        frame.pixels.begin() + (y + 1) * frame.width);
        }
      }
    } else {
      stream = frame.pixels;
    }
    const int minCodeSize = std::max(2, bits);
    out += static_cast<char>(minCodeSize);
    const std::string data = LzwEncode(stream, minCodeSize);
    for (size_t at = 0; at < data.size(); at += 255) {
      const size_t length = std::min<size_t>(255, data.size() - at);
      out += static_cast<char>(length);
      out += data.substr(at, length);
    }
    out += '\0';
  }
  out += ';';
  return out;
}

// A 32-bit BGRA icon bitmap (colour rows bottom-up, then an AND mask) from
// straight ARGB pixels row by row, top row first. `mask` (optional) marks
// transparent pixels.
inline std::string IconDib32(int width, int height, const std::vector<uint32_t>& argb,
                             const std::vector<bool>& mask = {}) {
  std::string out;
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height * 2);
  Put16(out, 1);
  Put16(out, 32);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = argb[y * width + x];
      out += static_cast<char>(c);
      out += static_cast<char>(c >> 8);
      out += static_cast<char>(c >> 16);
      out += static_cast<char>(c >> 24);
    }
  }
  const int maskStride = ((width + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < width; ++x) {
      if (!mask.empty() && mask[y * width + x]) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

// A 4-bit palette icon bitmap; `indices` row by row, top row first.
inline std::string IconDib4(int width, int height, const std::vector<uint32_t>& paletteRgb,
                            const std::vector<uint8_t>& indices, const std::vector<bool>& mask) {
  std::string out;
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height * 2);
  Put16(out, 1);
  Put16(out, 4);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(paletteRgb.size()));
  Put32(out, 0);
  for (uint32_t rgb : paletteRgb) {
    out += static_cast<char>(rgb);
    out += static_cast<char>(rgb >> 8);
    out += static_cast<char>(rgb >> 16);
    out += '\0';
  }
  const int stride = ((width * 4 + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x) {
      row[x / 2] = static_cast<char>(row[x / 2] | (indices[y * width + x] << (x % 2 ? 0 : 4)));
    }
    out += row;
  }
  const int maskStride = ((width + 31) / 32) * 4;
  for (int y = height - 1; y >= 0; --y) {
    std::string row(maskStride, '\0');
    for (int x = 0; x < width; ++x) {
      if (mask[y * width + x]) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

struct IconEntry {
  int width;   // as the directory states it
  int height;
  int bitCount;
  std::string data;  // a bitmap or a PNG file
};

inline std::string EncodeIco(const std::vector<IconEntry>& entries) {
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<int>(entries.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const IconEntry& entry : entries) {
    out += static_cast<char>(entry.width >= 256 ? 0 : entry.width);
    out += static_cast<char>(entry.height >= 256 ? 0 : entry.height);
    out += '\0';
    out += '\0';
    Put16(out, 1);
    Put16(out, entry.bitCount);
    Put32(out, static_cast<uint32_t>(entry.data.size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(entry.data.size());
  }
  for (const IconEntry& entry : entries) out += entry.data;
  return out;
}

}  // namespace render_test
