#include "xml/XmlSyntax.h"

namespace xml::detail {

namespace {

bool EndsName(char c) { return IsSpace(c) || IsQuote(c) || c == '=' || c == '/' || c == '>'; }

size_t SkipSpaces(std::string_view s, size_t pos) {
  while (pos < s.size() && IsSpace(s[pos])) ++pos;
  return pos;
}

}  // namespace

bool NextAttribute(std::string_view list, size_t& pos, AttributeSpan& span) {
  const size_t n = list.size();
  while (true) {
    pos = SkipSpaces(list, pos);
    if (pos >= n) return false;
    const char c = list[pos];
    if (IsQuote(c)) {
      // A quoted run without a name: skip it whole so that its content is
      // never taken for attributes.
      const size_t close = list.find(c, pos + 1);
      pos = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    if (EndsName(c)) {
      ++pos;
      continue;
    }
    span = AttributeSpan{};
    span.nameBegin = pos;
    while (pos < n && !EndsName(list[pos])) ++pos;
    span.nameEnd = pos;
    size_t j = SkipSpaces(list, pos);
    if (j >= n || list[j] != '=') {
      span.valueBegin = span.valueEnd = span.nameEnd;
      return true;
    }
    j = SkipSpaces(list, j + 1);
    span.hasValue = true;
    const size_t close = j < n && IsQuote(list[j]) ? list.find(list[j], j + 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      span.quoted = true;
      span.valueBegin = j + 1;
      span.valueEnd = close;
      pos = close + 1;
    } else {
      // Unquoted: the value runs to white space or a quote. Every quote thus
      // opens a quoted run here exactly as in the parser, and a value that
      // is replaced never holds half of such a run.
      span.valueBegin = j;
      if (j < n && IsQuote(list[j])) ++j;  // a quote that never closes
      while (j < n && !IsSpace(list[j]) && !IsQuote(list[j])) ++j;
      span.valueEnd = j;
      pos = j;
    }
    return true;
  }
}

}  // namespace xml::detail
