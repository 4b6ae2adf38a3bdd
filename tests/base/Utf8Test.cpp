/*
 * Checks that the UTF-8 helpers agree on malformed input: conversion to UTF-32, length, and
 * stepping each treat every invalid byte as one U+FFFD. It also checks that a byte-limited prefix
 * never ends partway through a code point.
 */
#include "base/Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, CodePointsReadMalformedBytesAsSanitizeDoes) {
  const struct {
    const char* name;
    std::string text;
    std::u32string codePoints;
  } cases[] = {
      {"ascii", "Key 1", U"Key 1"},
      {"two, three and four bytes", "é配😀", U"é配😀"},
      {"a cut sequence", "a\xE9\x85", U"a\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf32(c.text), c.codePoints) << c.name;
    // The round trip through UTF-32 must equal Utf8Sanitize, so both replace exactly the same
    // bytes.
    EXPECT_EQ(Utf32ToUtf8(c.codePoints), Utf8Sanitize(c.text)) << c.name;
    EXPECT_EQ(Utf8Length(c.text), c.codePoints.size()) << c.name;
    size_t steps = 0;
    // Utf8Next moves past one whole code point or one bad byte, so the number of steps equals the
    // number of code points.
    for (size_t i = 0; i < c.text.size(); i = Utf8Next(c.text, i)) ++steps;
    EXPECT_EQ(steps, c.codePoints.size()) << c.name;
  }
}

TEST(Utf8, ByteLimitedPrefixesNeverEndInsideACodePoint) {
  const std::string text = "a\xC3\xA9\xE9\x85\x8D\xF0\x9F\x98\x80";  // a é 配 😀
  const struct {
    size_t maxBytes;
    const char* prefix;
  } cases[] = {
      {0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, "a\xC3\xA9\xE9\x85\x8D"},
      {9, "a\xC3\xA9\xE9\x85\x8D"}, {10, text.c_str()}, {4096, text.c_str()},
  };
  // E.g. a limit of 5 keeps "a" and é (3 bytes), because 配 would need 3 more bytes and reach 6.
  for (const auto& c : cases) EXPECT_EQ(Utf8PrefixBytes(text, c.maxBytes), c.prefix) << c.maxBytes;
  EXPECT_EQ(Utf8PrefixBytes("ab\xC3", 2), "ab") << "a cut sequence at the end";
  // Stray continuation bytes count as one unit each, so a limit of 3 keeps one of them.
  EXPECT_EQ(Utf8PrefixBytes("ab\x80\x80", 3), "ab\x80") << "stray bytes count one each";
}
