/*
 * Reads, checks, cuts and converts UTF-8 text through one decoder, SequenceLength, which returns a
 * well-formed sequence's byte count or 0 when the sequence is malformed. Every walker steps over a
 * malformed byte as a single unit, so counting, truncating, sanitizing and UTF-32 conversion agree
 * on where code points begin. Utf8Append is the one encoder, and it writes U+FFFD for surrogates
 * and values above U+10FFFF. The UTF-32 and UTF-16 paths rely on that substitution.
 */
#include "base/Utf8.h"

#include <cstdint>

namespace {

// Length of the well-formed sequence at `i`, or 0 when it is malformed.
size_t SequenceLength(const std::string& s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  if (b0 < 0x80) return 1;
  size_t n;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the string is malformed, and this check keeps byte() inside
  // the string.
  if (i + n > s.size()) return 0;
  // 0x7F >> n keeps the lead byte's payload bits: for n = 3 the mask is 0x0F, so lead 0xE2
  // contributes 0x2.
  char32_t cp = b0 & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it counts as
  // malformed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

size_t Utf8Length(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const size_t n = SequenceLength(text, i);
    i += n ? n : 1;
  }
  return count;
}

std::string Utf8Truncate(const std::string& text, size_t maxCodePoints) {
  size_t i = 0;
  for (size_t count = 0; i < text.size() && count < maxCodePoints; ++count) {
    const size_t n = SequenceLength(text, i);
    i += n ? n : 1;
  }
  return text.substr(0, i);
}

std::string Utf8PrefixBytes(const std::string& text, size_t maxBytes) {
  size_t end = 0;
  // end trails one step behind i and keeps the last code-point start at or below maxBytes. For
  // "aé" (3 bytes) and maxBytes 2, i goes 0, 1, 3, so end stops at 1.
  for (size_t i = 0; i < text.size() && i <= maxBytes; i = Utf8Next(text, i)) end = i;
  // The loop records only starts and never the string's end, so a whole string that fits is taken
  // here.
  if (text.size() <= maxBytes) end = text.size();
  return text.substr(0, end);
}

bool Utf8IsValid(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void Utf8Append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Utf8Sanitize(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      Utf8Append(out, 0xFFFD);
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

size_t Utf8Next(const std::string& text, size_t i) {
  const size_t n = SequenceLength(text, i);
  return i + (n ? n : 1);
}

std::u32string Utf8ToUtf32(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = SequenceLength(text, i);
    if (n == 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    const auto lead = static_cast<uint8_t>(text[i]);
    // For n = 1 the mask 0x7F >> 1 = 0x3F would drop bit 6 and turn 'A' (0x41) into 0x01, so a
    // single byte is taken whole.
    char32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string Utf32ToUtf8(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) Utf8Append(out, cp);
  return out;
}

std::string Utf16ToUtf8(const char16_t* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    Utf8Append(out, cp);  // a lone surrogate becomes U+FFFD there
  }
  return out;
}

