#pragma once

#include <cstdint>
#include <string>

// Numbers in data files and stored settings are text. Both readers take the
// leading number and ignore what follows it, and give 0 for text that does
// not start with one; values beyond 32 bits are clamped rather than wrapped.

// "  -42xyz" → -42; "" → 0; "abc" → 0.
int32_t DecimalValue(const std::string& text);

// Hexadecimal digits with or without a leading "0x"/"0X": "046d", "0x046D" →
// 0x046D; "" → 0. Values above 0xFFFFFFFF clamp to it.
uint32_t HexValue(const std::string& text);
