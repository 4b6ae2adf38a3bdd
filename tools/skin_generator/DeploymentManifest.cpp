/*
 * Reads the two deployment lists, skin images and language text numbers, into vectors of entries.
 * Both readers run their own per-line parser through ForEachLine, which skips blank and '#' lines
 * and turns the first refusal into a "path:line: reason" error. SkinFilePath turns each image name
 * into its duplicate-checked file key. TextColumns measures a text against a text entry's room.
 */
#include "DeploymentManifest.h"

#include <fstream>
#include <set>
#include <sstream>

#include "base/Utf8.h"

namespace {

// Calls `line` with every meaningful line and its number; stops at the first
// line it refuses.
template <typename LineFn>
bool ForEachLine(const std::string& path, std::string& error, LineFn line) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    // Drops a trailing carriage return so files with CRLF line ends parse the same as LF files;
    // otherwise the '\r' would end up in the last field, usedBy.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    // Skipped lines still advance `number`, so a reported line number always matches the line's
    // place in the file.
    if (first == std::string::npos || text[first] == '#') continue;
    std::string why;
    if (!line(text, why)) {
      // For example, a bad third line in texts.txt gives "texts.txt:3: expected: number room
      // used-by". Parsing stops there.
      error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

// The rest of a stream after its current position, without leading blanks.
std::string Rest(std::istringstream& in) {
  std::string rest;
  // The stream holds one line, so this takes everything left after the parsed fields. It is empty
  // when no used-by text follows.
  std::getline(in, rest);
  const size_t first = rest.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : rest.substr(first);
}

}  // namespace

bool ReadSkinManifest(const std::string& path, std::vector<SkinListEntry>& images, std::string& error) {
  images.clear();
  std::set<std::string> files;
  return ForEachLine(path, error, [&](const std::string& text, std::string& why) {
    std::istringstream in(text);
    SkinListEntry item;
    std::string size;
    char x = 0;
    if (!(in >> item.name >> item.frames >> size)) {
      why = "expected: name frames WxH used-by";
      return false;
    }
    std::istringstream sizeIn(size);
    // The size token must read as integer, 'x', integer. "32x16" gives 32 and 16, while "32X16"
    // fails on the separator check. Zero or negative counts and sides are refused too.
    if (!(sizeIn >> item.frameWidth >> x >> item.frameHeight) || x != 'x' || item.frames < 1 || item.frameWidth < 1 ||
        item.frameHeight < 1) {
      why = "bad frame count or size '" + size + "'";
      return false;
    }
    item.file = SkinFilePath(item.name);
    // The duplicate check runs on the normalised path, so "icon//a.png" and "icon\\a.png" clash
    // with "icon/a.png".
    if (!files.insert(item.file).second) {
      why = item.file + " listed twice";
      return false;
    }
    item.usedBy = Rest(in);
    images.push_back(std::move(item));
    return true;
  });
}

bool ReadTextManifest(const std::string& path, std::vector<TextListEntry>& texts, std::string& error) {
  texts.clear();
  std::set<int> numbers;
  return ForEachLine(path, error, [&](const std::string& text, std::string& why) {
    std::istringstream in(text);
    TextListEntry item;
    // Both fields must be integers of at least 1. Anything after them becomes usedBy.
    if (!(in >> item.number >> item.room) || item.number < 1 || item.room < 1) {
      why = "expected: number room used-by";
      return false;
    }
    if (!numbers.insert(item.number).second) {
      why = std::to_string(item.number) + " listed twice";
      return false;
    }
    item.usedBy = Rest(in);
    texts.push_back(std::move(item));
    return true;
  });
}

std::string SkinFilePath(const std::string& name) {
  std::string path;
  for (char c : name) {
    if (c == '\\') c = '/';
    // A slash is dropped only when the path so far already ends in one, so "a\\\\b" becomes "a/b".
    // A leading slash is kept.
    if (c == '/' && !path.empty() && path.back() == '/') continue;
    path.push_back(c);
  }
  return path;
}

int TextColumns(const std::string& utf8) {
  int columns = 0;
  for (const char32_t cp : Utf8ToUtf32(utf8)) {
    // Code points in these ranges count two columns and all others one. For example, "中文ab"
    // measures 2 + 2 + 1 + 1 = 6.
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
    columns += wide ? 2 : 1;
  }
  return columns;
}
