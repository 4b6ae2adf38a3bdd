#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keyboard_model/KeyboardPictureSink.h"
#include "keyboard_model/LightPositions.h"

class XmlDocument;
struct ModelState;

// The keyboard picture of a model file: the `Keyboard` element after the
// device description in "layouts/<model>.xml".
//
//   <Keyboard xpos ypos width height image row_count col_count>
//     <KeyItems>
//       <key code="1e" name="1" desc="…" key_index="…" light_index="…"
//            icon="…" row_col="1_1" rect="58,52,40,40"/> …
//
// Numbers that are missing or not numbers read as 0 (the leading number of
// the text counts; values beyond 32 bits are clamped). Reading never fails
// and never writes outside the key grid or the colour tables the map feeds:
//   - width, height and the sizes in `rect` below 0 count as 0, and sums
//     that would pass the 32-bit range are clamped, so every rectangle is
//     ordered;
//   - row_count and col_count are limited to the grid (0–8, 0–32);
//   - a key whose cell lies outside the 8 × 32 grid, or whose row_col is
//     not a row digit and a column number, or whose code does not fit a
//     grid byte (above 255), stays a key of the picture but takes no cell;
//   - a light index outside 0–109 (the positions the keyboard's colour
//     tables have) is left out of the map: the key keeps its picture and its
//     cell but has no LED, as a key missing from the map has none.

// One key as read from the file.
struct LayoutKey {
  int code = 0;
  std::string label;
  std::string description;
  int keyIndex = 0;    // the keyboard's own key table; carried, not used
  int lightIndex = 0;  // as written, also when it is outside the map's range
  std::string icon;
  KeyRect rect;        // relative to the picture's top-left corner
  int row = -1;        // the cell row_col names (-1: none), also outside the grid
  int column = -1;
};

struct KeyboardLayout {
  static constexpr int kGridRows = 8;
  static constexpr int kGridColumns = 32;
  static constexpr uint8_t kEmptyCell = 255;
  static constexpr int kLightPositions = ::kLightPositions;
  static constexpr int kNoLightIndex = -1;

  KeyRect pictureRect;  // xpos, ypos, xpos + width, ypos + height
  int width = 0;
  int height = 0;
  std::string image;
  int rowCount = 0;  // rows and columns of the grid the keys occupy
  int colCount = 0;
  LightIndexMap lightIndexes;  // only positions 0–109 are kept
  // Key codes by cell, row by row; kEmptyCell where no key sits. Colour
  // streaming walks it with the music and screen colours.
  std::array<std::array<uint8_t, kGridColumns>, kGridRows> grid{};
  std::vector<LayoutKey> keys;  // in file order

  KeyboardLayout() { Clear(); }
  // No picture, no keys, an empty map and an empty grid.
  void Clear();

  // The LED position of a key code by the rule of LightPosition, or
  // kNoLightIndex for a key without one; callers skip such a key rather
  // than write its colour anywhere.
  int LightIndexOf(int code) const;
  // The key code in a cell; kEmptyCell for cells outside the grid.
  int Cell(int row, int column) const;
};

// A keyboard picture of a page and the page flag that shows it: kKeyPage
// (1) the key page, kLightPage (4) the light page, kPageTab7 (64) the
// settings page.
struct KeyboardPicture {
  uint32_t pageFlag = 0;
  KeyboardPictureSink* sink = nullptr;
};

// Reads the `Keyboard` element among the siblings after the document's
// cursor (inside `device.info`) into `layout`, replacing everything it held,
// and delivers the picture and every key to the pictures whose page flag is
// in `pageFlags`. Every picture loses its old keys first, shown or not, so no
// page keeps keys of a previously loaded model; a model file without
// `Keyboard` leaves the shown pictures empty, without an image.
void ReadKeyboardSection(XmlDocument& doc, uint32_t pageFlags, std::span<const KeyboardPicture> pictures,
                         KeyboardLayout& layout);

// Loads a model file and reads its keyboard section. False, with the layout
// and the pictures untouched, when the file cannot be read or parsed or has
// no `device.info` root.
bool LoadKeyboardLayoutFile(const std::string& path, uint32_t pageFlags, std::span<const KeyboardPicture> pictures,
                            KeyboardLayout& layout);

// The reader to plug into Configuration::SetModelSectionReader: each model
// load then reads the keyboard section with the model's page flags. The
// layout and the pictures' sinks must outlive the configuration.
std::function<void(XmlDocument&, const ModelState&)> KeyboardSectionReader(KeyboardLayout& layout,
                                                                           std::vector<KeyboardPicture> pictures);

// The attribute formats, exposed for their own tests.
// `code`: hexadecimal (the longest valid prefix; an optional 0x is
// accepted), limited to 0 … 2^31 − 1.
int ParseKeyCode(const std::string& text);
struct GridCell {
  int row = 0;
  int column = 0;
  bool operator==(const GridCell&) const = default;
};
// `row_col`: the first character is the row digit; the column is the last
// character of a three-character text and the last two characters of a
// longer one ("2_5" → 2, 5; "3_12" → 3, 12). Empty, shorter texts and
// non-digits give no cell. The result may lie outside the grid.
std::optional<GridCell> ParseRowCol(const std::string& text);
// `rect`: left, top, width, height separated by commas; missing numbers are
// 0. Gives (left, top, left + width, top + height).
KeyRect ParseKeyRect(const std::string& text);
