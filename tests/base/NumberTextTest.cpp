/*
 * Checks that DecimalValue and HexValue read only the leading number and ignore the rest, give 0
 * when no digits lead, and clamp overflow to the limits of their result types.
 */
#include <gtest/gtest.h>

#include "base/NumberText.h"

TEST(NumberText, DecimalTakesTheLeadingNumber) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"201", 201},          {"  -42xyz", -42},          {"+7", 7},           {"", 0},
      {"abc", 0},            {"12 34", 12},              {"0x10", 0},         {"2147483647", 2147483647},
      {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
  };
  // "0x10" gives 0 because decimal reading stops at the 'x'; "99999999999" clamps to 2147483647
  // and its negative to the int32 minimum.
  for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberText, HexReadsTheSameWithOrWithoutPrefix) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {
      {"C1A0", 0xC1A0}, {"0xC1A0", 0xC1A0}, {"0Xc1a0", 0xC1A0}, {"0201", 0x201},  {"", 0},
      {"zz", 0},        {"0x", 0},          {"ffffffff", 0xFFFFFFFF}, {"123456789", 0xFFFFFFFF},
  };
  // "0x" alone gives 0, "0201" is read as hex rather than octal, and nine digits exceed 32 bits
  // and clamp to 0xFFFFFFFF.
  for (const auto& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << '"' << c.text << '"';
}
