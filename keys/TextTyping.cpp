/*
 * Turns text into virtual keyboard steps for a US layout. KeyForCharacter maps one character to a
 * key usage and a Shift flag, using range arithmetic and small tables. TextSteps then wraps each
 * mapped character in its own press and release.
 */
#include "keys/TextTyping.h"

#include <string_view>

namespace keys::detail {

namespace {

constexpr int kUsageA = 0x04;
constexpr int kUsage1 = 0x1E;
constexpr int kUsage0 = 0x27;
constexpr int kUsageEnter = 0x28;
constexpr int kUsageTab = 0x2B;
constexpr int kUsageSpace = 0x2C;
constexpr int kUsageLeftShift = 0xE1;

// The punctuation keys of a US layout, from '-' (0x2D) to '/' (0x38), each
// with its unshifted and its shifted character. 0x32 is the non-US '#' key,
// which a US keyboard lacks.
struct PunctuationKey {
  int usage;
  char plain;
  char shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {0x2D, '-', '_'}, {0x2E, '=', '+'}, {0x2F, '[', '{'}, {0x30, ']', '}'}, {0x31, '\\', '|'},
    {0x33, ';', ':'}, {0x34, '\'', '"'}, {0x35, '`', '~'}, {0x36, ',', '<'}, {0x37, '.', '>'},
    {0x38, '/', '?'},
};

// Shift and a digit: the characters above 1, 2, … 9, 0.
constexpr std::string_view kShiftedDigits = "!@#$%^&*()";

}  // namespace

bool KeyForCharacter(char c, TypedKey& key) {
  if (c >= 'a' && c <= 'z') {
    // Letter usages run in a row from 0x04, so 'c' gives 0x04 + 2 = 0x06.
    key = {kUsageA + (c - 'a'), false};
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    key = {kUsageA + (c - 'A'), true};
    return true;
  }
  if (c >= '1' && c <= '9') {
    key = {kUsage1 + (c - '1'), false};
    return true;
  }
  // 0 follows 9 in usage order (0x27 after 0x26), so the offset from '1' cannot reach it.
  if (c == '0') {
    key = {kUsage0, false};
    return true;
  }
  // The shifted characters follow the digit keys' order 1…9, 0: '@' sits at position 1, which
  // gives usage 0x1F with Shift.
  if (const size_t at = kShiftedDigits.find(c); at != std::string_view::npos) {
    key = {kUsage1 + static_cast<int>(at), true};
    return true;
  }
  switch (c) {
    case ' ':
      key = {kUsageSpace, false};
      return true;
    case '\n':
      key = {kUsageEnter, false};
      return true;
    case '\t':
      key = {kUsageTab, false};
      return true;
    default:
      break;
  }
  for (const PunctuationKey& p : kPunctuation) {
    // The same key serves both characters: '-' gives 0x2D without Shift, and '_' gives 0x2D with
    // it.
    if (c == p.plain || c == p.shifted) {
      key = {p.usage, c == p.shifted};
      return true;
    }
  }
  return false;
}

std::vector<KeyStep> TextSteps(std::string_view text, size_t maxCharacters) {
  std::vector<KeyStep> steps;
  size_t typed = 0;
  for (char c : text) {
    // Only characters that have a key count toward the limit; skipped ones do not use any of it.
    if (typed == maxCharacters) break;
    TypedKey key;
    if (!KeyForCharacter(c, key)) continue;
    if (key.shift) steps.push_back({kUsageLeftShift, true});
    steps.push_back({key.usage, true});
    steps.push_back({key.usage, false});
    if (key.shift) steps.push_back({kUsageLeftShift, false});
    ++typed;
  }
  return steps;
}

}  // namespace keys::detail
