/*
 * Turns the raw bytes of an ini file into UTF-8 text, chosen by the byte-order mark. WalkIniText
 * then splits that text into lines and reports each section header and each key=value entry to the
 * caller's visitors. FindIniValue builds on the walk, tracking whether the walk is inside the
 * wanted section and stopping at the first matching key.
 */
#include "app/IniFile.h"

#include <cstdio>
#include <memory>
#include <string_view>

#include "base/Utf8.h"

namespace {

constexpr long kMaxIniBytes = 16L * 1024 * 1024;

// Line breaks are not blanks, because lines are split before anything is trimmed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters are folded; all other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
  std::u16string units;
  units.reserve((bytes.size() - start) / 2);
  // An odd byte left at the end is dropped. For big-endian input, the two bytes of each pair swap
  // their roles.
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return Utf16ToUtf8(units.data(), units.size());
}

}  // namespace

std::string DecodeIniBytes(const std::string& bytes) {
  // Text with no mark, including UTF-16 that lacks one, is read as UTF-8.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8Sanitize(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) return DecodeUtf16(bytes, 2, false);
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) return DecodeUtf16(bytes, 2, true);
  return Utf8Sanitize(bytes);
}

bool ReadIniText(const std::string& path, std::string& text) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  std::string bytes;
  char buffer[16384];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, n);
    // The size is checked after each chunk, so reading stops at most one buffer past the limit.
    if (bytes.size() > static_cast<size_t>(kMaxIniBytes)) return false;
  }
  if (std::ferror(file.get())) return false;
  text = DecodeIniBytes(bytes);
  return true;
}

void WalkIniText(const std::string& text, const IniSectionVisitor& onSection, const IniEntryVisitor& onEntry) {
  std::string_view rest = text;
  while (!rest.empty()) {
    // A line ends at either '\r' or '\n', so "\r\n" also yields an empty line, which the next test
    // skips.
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      line.remove_prefix(1);
      // The name runs up to ']', or to the end of the line when there is none.
      if (!onSection(Trim(line.substr(0, line.find(']'))))) return;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // Only a matching pair is removed: "\"x\"" becomes x, while "\"x" and a lone quote stay as
    // they are.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    if (!onEntry(Trim(line.substr(0, equals)), value)) return;
  }
}

bool FindIniValue(const std::string& text, const std::string& section, const std::string& key, std::string& value) {
  bool inSection = false;
  bool found = false;
  WalkIniText(
      text,
      [&](std::string_view name) {
        // The first matching section is the only one read.
        if (inSection) return false;
        inSection = EqualsIgnoringCase(name, section);
        return true;
      },
      [&](std::string_view name, std::string_view text) {
        if (!inSection || !EqualsIgnoringCase(name, key)) return true;
        value.assign(text);
        found = true;
        // Returning false stops the walk at the first matching key.
        return false;
      });
  return found;
}
