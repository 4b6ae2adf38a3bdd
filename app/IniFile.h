#pragma once

#include <functional>
#include <string>
#include <string_view>

// Reads values from initialisation files ("[section]" headers and
// "key=value" lines) with the rules of the classic private-profile reader,
// which the language files are written for:
//  - section and key names compare without regard to ASCII case;
//  - names and values are trimmed of surrounding blanks, and one pair of
//    matching quotes around a value is removed;
//  - the first matching section and key win; lines without '=' are ignored;
//  - ';' and '#' start a comment only at the beginning of a line, so a value
//    may contain them.
// Files may be UTF-8 (with or without a byte-order mark) or UTF-16 with a
// byte-order mark; malformed UTF-8 reads as U+FFFD. The result is always
// valid UTF-8.

// The file's text as UTF-8. False when the file cannot be read or is larger
// than any language file could be (16 MiB).
bool ReadIniText(const std::string& path, std::string& text);

// The bytes of a file decoded to UTF-8 as described above.
std::string DecodeIniBytes(const std::string& bytes);

// Walks decoded text line by line: each section header's name and each
// entry's key and value, trimmed and unquoted, in file order. A visitor that
// returns false ends the walk. The rules of which section and key win are
// the caller's.
using IniSectionVisitor = std::function<bool(std::string_view name)>;
using IniEntryVisitor = std::function<bool(std::string_view key, std::string_view value)>;
void WalkIniText(const std::string& text, const IniSectionVisitor& onSection, const IniEntryVisitor& onEntry);

// Looks `key` up in `section` of decoded text.
bool FindIniValue(const std::string& text, const std::string& section, const std::string& key, std::string& value);
