/*
 * Builds an icon file in memory: a six-byte header, then one 16-byte directory record per picture,
 * then the PNG bytes of every picture in the same order. Both helpers write numbers little-endian.
 * Each record's offset is worked out in advance as a running sum of the sizes of the pictures
 * before it.
 */
#include "IcoWriter.h"

#include <cstdint>

namespace {

void PutU16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

std::string EncodeIco(const std::vector<IcoEntry>& entries) {
  if (entries.empty() || entries.size() > 0xFFFF) return {};
  std::string out;
  PutU16(out, 0);  // reserved
  PutU16(out, 1);  // icon, not cursor
  PutU16(out, static_cast<uint32_t>(entries.size()));
  // The first picture starts after the header and all the records; with two entries that is 6 + 2
  // × 16 = 38.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const IcoEntry& entry : entries) {
    if (entry.size < 1 || entry.size > 256 || entry.png.empty()) return {};
    // A side byte only holds 0 to 255, so a side of 256 is stored as 0.
    const char side = static_cast<char>(entry.size == 256 ? 0 : entry.size);  // 0 stands for 256
    out.push_back(side);
    out.push_back(side);
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    PutU16(out, 1);    // colour planes
    PutU16(out, 32);   // bits per pixel
    PutU32(out, static_cast<uint32_t>(entry.png.size()));
    PutU32(out, offset);
    offset += static_cast<uint32_t>(entry.png.size());
  }
  for (const IcoEntry& entry : entries) out += entry.png;
  return out;
}
