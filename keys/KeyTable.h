#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/KeyFilterDevice.h"
#include "storage/Records.h"

// The key filter's table for a profile's assignments: one 4-byte entry per
// assignment in the order given (key code, 16 bits little-endian; the byte 7;
// flags 2), zero after the last.
//
// A row gets no entry when its key code is not a key the filter can name
// (0 or below, or above 16 bits) or when an earlier row already took that
// code. The table holds 256 entries; the rows beyond are left out, and
// `leftOut` (when given) says how many, so that the user can be told that
// some keys keep their own function.
std::array<uint8_t, platform::kKeyTableBytes> BuildKeyTable(std::span<const KeyAssignment> rows,
                                                            int* leftOut = nullptr);

// The positions in `rows` of the rows that get an entry, in table order.
std::vector<size_t> KeyTableRows(std::span<const KeyAssignment> rows, int* leftOut = nullptr);
