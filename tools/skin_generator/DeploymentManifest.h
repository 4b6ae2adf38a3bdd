#pragma once

#include <string>
#include <vector>

// The two lists that say what the program's deployment data must hold: the
// skin images (tools/skin/manifest.txt) and the language text numbers
// (tools/language/texts.txt). The skin generator renders from the first; the
// deployment tests check the shipped files against both.

// One skin image: a horizontal strip of `frames` frames of frameWidth ×
// frameHeight pixels.
struct SkinListEntry {
  std::string name;  // as the code writes it, e.g. "icon//icon_circle.png"
  std::string file;  // the path below the theme folder, e.g. "icon/icon_circle.png"
  int frames = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  std::string usedBy;
};

// One language text: its number and the room its control leaves, in columns
// (TextColumns).
struct TextListEntry {
  int number = 0;
  int room = 0;
  std::string usedBy;
};

// Both readers skip blank lines and lines starting with '#'. False with a
// message naming the line for a malformed line, a repeated name or number,
// or a file that cannot be read.
bool ReadSkinManifest(const std::string& path, std::vector<SkinListEntry>& images, std::string& error);
bool ReadTextManifest(const std::string& path, std::vector<TextListEntry>& texts, std::string& error);

// The file an image name resolves to below the skin folder: backslashes
// become slashes and runs of slashes fold into one, as the program's path
// helper does ("icon\\a.png" and "icon//a.png" are "icon/a.png").
std::string SkinFilePath(const std::string& name);

// The width of a UTF-8 text in columns: one per character, two for a wide
// East Asian character (CJK ideographs, kana, Hangul, full-width forms and
// CJK punctuation), so a Chinese text measures about as wide as it draws.
int TextColumns(const std::string& utf8);
