#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "xml/XmlResultLog.h"

// Character encodings of XML files: the byte-order marks, the encoding a
// document declares, and the conversions between a file's bytes and the UTF-8
// text an XmlDocument keeps. Conversions other than UTF-8 go through iconv.
namespace xml::detail {

enum class EncodingKind { kUtf8, kUtf16Le, kUtf16Be, kOther };

struct Encoding {
  std::string name;       // as the file or the caller names it, for the log
  std::string iconvName;  // what iconv calls it
  EncodingKind kind = EncodingKind::kUtf8;
};

// Looks a name up in the alias table, ignoring case and surrounding blanks.
// "ANSI" is the system's default encoding (the codeset of the user's
// locale). Nothing when the name is unknown.
std::optional<Encoding> FindEncoding(std::string_view name);

// The encoding named by the XML declaration, or when there is none by an HTML
// meta element (http-equiv Content-Type or charset), within the first 1024
// bytes of `text`; NUL bytes are skipped, so ASCII-compatible text stored as
// UTF-16 is still understood. Empty when nothing is declared.
std::string DeclaredEncoding(std::string_view text);

// Replaces every ill-formed UTF-8 sequence of `text` with `replacement` and
// returns how many there were.
size_t RepairUtf8(std::string& text, std::string_view replacement);

struct Conversion {
  std::string bytes;
  size_t lost = 0;       // characters that could not be converted
  size_t truncated = 0;  // bytes of an incomplete character at the end
};

// Bytes in `encoding` to valid UTF-8; what cannot be converted becomes U+FFFD.
// Nothing when iconv does not know the encoding.
std::optional<Conversion> ConvertToUtf8(std::string_view bytes, const Encoding& encoding);
// UTF-8 text to `encoding`; what cannot be converted becomes '?'.
std::optional<Conversion> ConvertFromUtf8(std::string_view text, const Encoding& encoding);

// The bytes of a whole file to the document text (always valid UTF-8, without
// NUL characters), logging what it finds and does. Returns the byte-order-mark
// bit of XmlDocument's file flags in *markFlag (0 without a mark).
std::string DecodeDocument(std::string_view bytes, XmlResultLog& log, uint32_t* markFlag);

// The document text to the bytes of a file: with the byte-order mark of the
// first mark bit in `fileFlags` (and its encoding), else in the encoding the
// text declares, else UTF-8. Returns the mark bit actually written in
// *markFlag (0 without a mark) and the encoding used in *encodingName.
std::string EncodeDocument(std::string_view text, uint32_t fileFlags, XmlResultLog& log, uint32_t* markFlag,
                           std::string* encodingName);

}  // namespace xml::detail
