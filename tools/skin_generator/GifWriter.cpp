#include "GifWriter.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kMaxCodes = 4096;

void PutU16(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Packs codes least significant bit first and cuts the bytes into the
// format's sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  void Put(int code, int width) {
    m_bits |= static_cast<uint32_t>(code) << m_count;
    m_count += width;
    while (m_count >= 8) {
      m_bytes.push_back(static_cast<char>(m_bits & 0xFF));
      m_bits >>= 8;
      m_count -= 8;
    }
  }
  void Finish(std::string& out) {
    if (m_count > 0) m_bytes.push_back(static_cast<char>(m_bits & 0xFF));
    for (size_t at = 0; at < m_bytes.size(); at += 255) {
      const size_t length = std::min<size_t>(255, m_bytes.size() - at);
      out.push_back(static_cast<char>(length));
      out.append(m_bytes, at, length);
    }
    out.push_back(0);
  }

 private:
  std::string m_bytes;
  uint32_t m_bits = 0;
  int m_count = 0;
};

// LZW with the variable code width of GIF. A decoder adds its table entry
// one code later than the encoder, so the code width is not the encoder's
// own: the writer follows the decoder's table size and widens exactly when a
// decoder would, which keeps every reader in step (also at the end code and
// across a full table).
void EncodeLzw(const std::vector<uint8_t>& pixels, int minCodeSize, std::string& out) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  CodeWriter writer;

  std::unordered_map<uint32_t, int> table;  // (prefix code << 8 | byte) → code
  int encoderNext = clearCode + 2;
  int decoderNext = clearCode + 2;
  int width = minCodeSize + 1;
  bool afterClear = true;

  auto emit = [&](int code) {
    writer.Put(code, width);
    if (afterClear) {
      afterClear = false;
    } else if (decoderNext < kMaxCodes) {
      ++decoderNext;
      if (decoderNext == (1 << width) && width < 12) ++width;
    }
  };
  auto clear = [&] {
    writer.Put(clearCode, width);
    table.clear();
    encoderNext = clearCode + 2;
    decoderNext = clearCode + 2;
    width = minCodeSize + 1;
    afterClear = true;
  };

  clear();
  int current = pixels.empty() ? -1 : pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = (static_cast<uint32_t>(current) << 8) | pixels[i];
    const auto found = table.find(key);
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    emit(current);
    table.emplace(key, encoderNext++);
    current = pixels[i];
    if (encoderNext == kMaxCodes) clear();
  }
  if (current >= 0) emit(current);
  writer.Put(endCode, width);
  writer.Finish(out);
}

}  // namespace

std::string EncodeGif(const GifAnimation& animation) {
  const size_t pixelCount = static_cast<size_t>(animation.width) * animation.height;
  if (animation.width < 1 || animation.height < 1 || animation.width > 65535 || animation.height > 65535 ||
      animation.frames.empty() || animation.palette.empty() || animation.palette.size() > 256) {
    return {};
  }
  for (const auto& frame : animation.frames) {
    if (frame.size() != pixelCount) return {};
    for (uint8_t index : frame) {
      if (index >= animation.palette.size()) return {};
    }
  }

  int tableBits = 1;
  while ((1u << tableBits) < animation.palette.size()) ++tableBits;
  const int minCodeSize = std::max(2, tableBits);

  std::string out = "GIF89a";
  PutU16(out, animation.width);
  PutU16(out, animation.height);
  out.push_back(static_cast<char>(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
  out.push_back(0);  // background colour index
  out.push_back(0);  // no aspect ratio
  for (int i = 0; i < (1 << tableBits); ++i) {
    const uint32_t rgb = i < static_cast<int>(animation.palette.size()) ? animation.palette[i] : 0;
    out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
    out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
    out.push_back(static_cast<char>(rgb & 0xFF));
  }
  if (animation.frames.size() > 1) {
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutU16(out, 0);  // loop for ever
    out.push_back(0);
  }
  for (const auto& frame : animation.frames) {
    out.append("\x21\xF9\x04", 3);
    out.push_back(0x04);  // leave the frame in place; the next one covers it whole
    PutU16(out, animation.delayCentiseconds);
    out.push_back(0);  // no transparent index
    out.push_back(0);
    out.push_back(0x2C);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, animation.width);
    PutU16(out, animation.height);
    out.push_back(0);  // no local table, not interlaced
    out.push_back(static_cast<char>(minCodeSize));
    EncodeLzw(frame, minCodeSize, out);
  }
  out.push_back(0x3B);
  return out;
}
