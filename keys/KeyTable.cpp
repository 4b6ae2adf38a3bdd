/*
 * Picks which assignment rows go into the key filter's table and packs them into bytes.
 * BuildKeyTable writes exactly the positions KeyTableRows returns, so the two always agree on
 * which rows made it and in what order.
 */
#include "keys/KeyTable.h"

#include <algorithm>

std::vector<size_t> KeyTableRows(std::span<const KeyAssignment> rows, int* leftOut) {
  std::vector<size_t> taken;
  int left = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int code = rows[i].key_code;
    if (code <= 0 || code > 0xFFFF) continue;
    // A code seen again is skipped before the limit test, so repeats of a code already taken never
    // count toward leftOut.
    const bool duplicate = std::any_of(taken.begin(), taken.end(), [&](size_t t) { return rows[t].key_code == code; });
    if (duplicate) continue;
    if (taken.size() == platform::kKeyTableEntries) {
      ++left;
      continue;
    }
    taken.push_back(i);
  }
  if (leftOut) *leftOut = left;
  return taken;
}

std::array<uint8_t, platform::kKeyTableBytes> BuildKeyTable(std::span<const KeyAssignment> rows, int* leftOut) {
  std::array<uint8_t, platform::kKeyTableBytes> table{};
  size_t at = 0;
  for (size_t row : KeyTableRows(rows, leftOut)) {
    const int code = rows[row].key_code;
    // Low byte first: code 0x1234 becomes 0x34 then 0x12.
    table[at] = static_cast<uint8_t>(code & 0xFF);
    table[at + 1] = static_cast<uint8_t>(code >> 8);
    table[at + 2] = platform::kKeyTableEntryKind;
    table[at + 3] = platform::kKeyTableEntryFlags;
    at += platform::kKeyTableEntryBytes;
  }
  return table;
}
