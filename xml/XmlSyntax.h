#pragma once

#include <cstddef>
#include <string_view>

// Small pieces of XML syntax shared by the parser, the attribute access and
// the encoding sniffer, so that all of them read a tag the same way.
namespace xml::detail {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool IsQuote(char c) { return c == '"' || c == '\''; }

// One attribute found in an attribute list; offsets are relative to the list.
// An attribute written without "=value" has hasValue false; quoted is true
// only when the value's closing quote is there (the value excludes quotes).
struct AttributeSpan {
  size_t nameBegin = 0;
  size_t nameEnd = 0;
  size_t valueBegin = 0;
  size_t valueEnd = 0;
  bool hasValue = false;
  bool quoted = false;
};

// Reads the next attribute of `list` (the part of a start tag between its name
// and the closing ">" or "/>") from `pos` on and moves `pos` past it. False
// when no attribute is left. Lenient: stray characters are skipped, unquoted
// values end at white space, and a quoted run always belongs together, as the
// parser reads it.
bool NextAttribute(std::string_view list, size_t& pos, AttributeSpan& span);

}  // namespace xml::detail
