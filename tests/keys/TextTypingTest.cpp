/*
 * Tests keys::detail::TextSteps, which turns text into press and release steps of US-layout key
 * usages. A shifted character is wrapped in a press and release of E1. The second argument limits
 * how many characters are typed.
 */
#include <gtest/gtest.h>

#include <string>

#include "keys/TextTyping.h"

using keys::detail::TextSteps;

namespace {

// Steps as "+04 -04" (press, release); Shift is E1.
std::string Line(const std::vector<KeyStep>& steps) {
  std::string line;
  for (const KeyStep& step : steps) {
    char text[8];
    // Each step takes at most five characters plus the terminator, so the 8-byte buffer is enough
    // for a two-digit usage.
    std::snprintf(text, sizeof text, "%s%c%02X", line.empty() ? "" : " ", step.pressed ? '+' : '-', step.usage);
    line += text;
  }
  return line;
}

}  // namespace

TEST(TextTyping, TypesEachCharacterWithItsUsLayoutKey) {
  const struct {
    std::string text;
    std::string steps;
  } cases[] = {
      {"az", "+04 -04 +1D -1D"},
      {"Q", "+E1 +14 -14 -E1"},
      {"190", "+1E -1E +26 -26 +27 -27"},
      {"!)", "+E1 +1E -1E -E1 +E1 +27 -27 -E1"},
      {" \t\n", "+2C -2C +2B -2B +28 -28"},
      {"-_=+", "+2D -2D +E1 +2D -2D -E1 +2E -2E +E1 +2E -2E -E1"},
      {"[]\\;'`,./", "+2F -2F +30 -30 +31 -31 +33 -33 +34 -34 +35 -35 +36 -36 +37 -37 +38 -38"},
      {"{}|:\"~<>?", "+E1 +2F -2F -E1 +E1 +30 -30 -E1 +E1 +31 -31 -E1 +E1 +33 -33 -E1 +E1 +34 -34 -E1 "
                     "+E1 +35 -35 -E1 +E1 +36 -36 -E1 +E1 +37 -37 -E1 +E1 +38 -38 -E1"},
      // A carriage return adds nothing to the newline after it; characters
      // without a key (non-ASCII bytes, control characters) are skipped.
      {"a\r\nb", "+04 -04 +28 -28 +05 -05"},
      {"\xC3\xA9\x01x", "+1B -1B"},
      {"", ""},
  };
  // A limit of 100 is above every case's length, so the limit never cuts these cases short.
  for (const auto& c : cases) EXPECT_EQ(Line(TextSteps(c.text, 100)), c.steps) << c.text;
}

TEST(TextTyping, StopsAfterTheLimitCountingOnlyTypedCharacters) {
  // The two control bytes are skipped and not counted, so a limit of 2 still types "a" and "b",
  // but not "c".
  EXPECT_EQ(Line(TextSteps("\x01\x02" "abc", 2)), "+04 -04 +05 -05");
  // Each 'a' is one press and one release, so a limit of 1024 characters gives 2048 steps.
  EXPECT_EQ(TextSteps(std::string(5000, 'a'), 1024).size(), 2048u);
}
