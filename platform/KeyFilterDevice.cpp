/*
 * Converts the key filter's 4-byte key events and table entries to and from their little-endian
 * byte formats.
 */
#include "platform/KeyFilterDevice.h"

namespace platform {

std::array<uint8_t, kKeyEventBytes> EncodeKeyEvent(const FilterKeyEvent& event) {
  return {static_cast<uint8_t>(event.keyCode & 0xFF), static_cast<uint8_t>((event.keyCode >> 8) & 0xFF),
          static_cast<uint8_t>(event.kind), static_cast<uint8_t>(event.pressed ? 1 : 0)};
}

FilterKeyEvent DecodeKeyEvent(std::span<const uint8_t, kKeyEventBytes> bytes) {
  // Bytes 1E 00 01 03 give key 0x1E, kind 1, pressed, because only bit 0 of the last byte counts.
  return {bytes[0] | (bytes[1] << 8), bytes[2], (bytes[3] & 1) != 0};
}

std::vector<int> KeyTableCodes(std::span<const uint8_t> table) {
  std::vector<int> codes;
  // The loop bound ignores a trailing partial entry, so 10 bytes yield two entries.
  for (size_t at = 0; at + kKeyTableEntryBytes <= table.size(); at += kKeyTableEntryBytes) {
    const int code = table[at] | (table[at + 1] << 8);
    if (code != 0 && (table[at + 3] & kKeyTableEntryFlags) != 0) codes.push_back(code);
  }
  return codes;
}

}  // namespace platform
