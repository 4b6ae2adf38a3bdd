#pragma once

#include <cstddef>
#include <string>

// Text is UTF-8 everywhere in memory. Where a limit counts characters, it
// counts Unicode code points and never cuts one in half.

// Number of code points; a malformed byte counts as one.
size_t Utf8Length(const std::string& text);

// The first `maxCodePoints` code points of `text`.
std::string Utf8Truncate(const std::string& text, size_t maxCodePoints);

// The longest prefix of at most `maxBytes` bytes that does not end inside a
// code point (a malformed byte counts as one code point), for limits that
// count bytes.
std::string Utf8PrefixBytes(const std::string& text, size_t maxBytes);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF).
bool Utf8IsValid(const std::string& text);

// Appends the UTF-8 form of a code point; invalid code points (surrogates,
// above U+10FFFF) append U+FFFD.
void Utf8Append(std::string& out, char32_t codePoint);

// `text` with every malformed sequence replaced by U+FFFD.
std::string Utf8Sanitize(const std::string& text);

// Index of the code point after the one at byte `i`; a malformed byte
// counts as one code point.
size_t Utf8Next(const std::string& text, size_t i);

// Code points of `text`, each malformed byte as U+FFFD (as Utf8Sanitize
// reads it), and back.
std::u32string Utf8ToUtf32(const std::string& text);
std::string Utf32ToUtf8(const std::u32string& text);

// UTF-16 code units (in host order) to UTF-8; unpaired surrogates become
// U+FFFD.
std::string Utf16ToUtf8(const char16_t* units, size_t count);

