/*
 * Reads a model file's keyboard picture into a KeyboardLayout and sends the same picture and keys
 * to the shown page pictures. ReadKeyboardSection clears the layout and every sink, reads the
 * picture attributes, then walks the key elements. Each key goes to the shown sinks and, through
 * AddKey, into the key list, the light map and the cell grid, with every number limited so nothing
 * lands outside them. The document cursor must already be inside device.info;
 * LoadKeyboardLayoutFile sets this up for a single file, and KeyboardSectionReader wraps the read
 * for each model load.
 */
#include "keyboard_model/KeyboardLayout.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "keyboard_model/ModelState.h"
#include "base/NumberText.h"
#include "xml/XmlDocument.h"

namespace {

// Saturates instead of wrapping: INT_MAX + 1 becomes INT_MAX rather than a negative value.
int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A rectangle from its corner and size; negative sizes count as 0.
KeyRect RectFrom(int left, int top, int width, int height) {
  // The sums are formed in 64 bits so a large left or top cannot overflow. Example: left 10 and
  // width −5 give right 10, an empty but ordered rectangle.
  return {left, top, ClampToInt(int64_t{left} + std::max(width, 0)), ClampToInt(int64_t{top} + std::max(height, 0))};
}

int Decimal(const XmlDocument& doc, const char* attribute) { return DecimalValue(doc.GetAttribute(attribute)); }

bool AllDigits(const std::string& text) {
  // Empty text is rejected explicitly because all_of returns true on an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Shown(const KeyboardPicture& picture, uint32_t pageFlags) {
  // A picture is shown only if it has a sink and its page flag is in pageFlags. Example: flag 4
  // with pageFlags 5 is shown; with pageFlags 1 it is not.
  return picture.sink && (picture.pageFlag & pageFlags) != 0;
}

LayoutKey ReadKey(const XmlDocument& doc) {
  LayoutKey key;
  key.code = ParseKeyCode(doc.GetAttribute("code"));
  key.label = doc.GetAttribute("name");
  key.description = doc.GetAttribute("desc");
  key.keyIndex = Decimal(doc, "key_index");
  key.lightIndex = Decimal(doc, "light_index");
  key.icon = doc.GetAttribute("icon");
  key.rect = ParseKeyRect(doc.GetAttribute("rect"));
  // Without a usable row_col the key keeps row and column −1, and AddKey gives it no cell.
  if (const std::optional<GridCell> cell = ParseRowCol(doc.GetAttribute("row_col"))) {
    key.row = cell->row;
    key.column = cell->column;
  }
  return key;
}

void AddKey(KeyboardLayout& layout, LayoutKey key) {
  // A light index outside the map's range is simply not recorded; the key is still appended below,
  // so it keeps its picture.
  if (key.lightIndex >= 0 && key.lightIndex < KeyboardLayout::kLightPositions) {
    layout.lightIndexes[key.code] = key.lightIndex;
  }
  // A code above 255 would land in the byte grid as another key's code and
  // light that key's LED in its place.
  const bool fitsGrid = key.row >= 0 && key.row < KeyboardLayout::kGridRows && key.column >= 0 &&
                        key.column < KeyboardLayout::kGridColumns && key.code >= 0 && key.code <= 255;
  // A later key that names the same cell replaces the earlier key's code there.
  if (fitsGrid) layout.grid[static_cast<size_t>(key.row)][static_cast<size_t>(key.column)] = static_cast<uint8_t>(key.code);
  // Every key is kept, in file order, whether or not it got a cell or a light index.
  layout.keys.push_back(std::move(key));
}

}  // namespace

void KeyboardLayout::Clear() {
  pictureRect = {};
  width = height = 0;
  image.clear();
  rowCount = colCount = 0;
  lightIndexes.clear();
  // Cells are reset to 255 rather than left at zero, so an unused cell is not read as key code 0.
  for (auto& row : grid) row.fill(kEmptyCell);
  keys.clear();
}

int KeyboardLayout::LightIndexOf(int code) const {
  int index = 0;
  // The index is used only when LightPosition returns true.
  return LightPosition(lightIndexes, code, index) ? index : kNoLightIndex;
}

int KeyboardLayout::Cell(int row, int column) const {
  // The bounds are the full 8 × 32 grid, not rowCount and colCount, so cells beyond the file's
  // stated counts still return their stored code.
  if (row < 0 || row >= kGridRows || column < 0 || column >= kGridColumns) return kEmptyCell;
  return grid[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

int ParseKeyCode(const std::string& text) {
  // The unsigned result is capped at INT_MAX so a large code cannot turn negative. Example: "1e"
  // gives 30.
  return static_cast<int>(std::min<uint32_t>(HexValue(text), std::numeric_limits<int>::max()));
}

std::optional<GridCell> ParseRowCol(const std::string& text) {
  // Example: "3_12" has size 4, so the column is "12" and the row is 3; "2_5" takes its last
  // character, "5".
  if (text.size() < 3 || text[0] < '0' || text[0] > '9') return std::nullopt;
  const std::string column = text.substr(text.size() - (text.size() == 3 ? 1 : 2));
  if (!AllDigits(column)) return std::nullopt;
  // stoi cannot throw here, because the column is one or two checked digits.
  return GridCell{text[0] - '0', std::stoi(column)};
}

KeyRect ParseKeyRect(const std::string& text) {
  std::array<int, 4> values{};
  size_t start = 0;
  for (int& value : values) {
    // start passes the end only after a final piece with no comma, so the remaining values stay 0.
    // Example: "5,6" gives 5, 6, 0, 0.
    if (start > text.size()) break;
    const size_t comma = text.find(',', start);
    value = DecimalValue(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma == std::string::npos ? text.size() + 1 : comma + 1;
  }
  return RectFrom(values[0], values[1], values[2], values[3]);
}

void ReadKeyboardSection(XmlDocument& doc, uint32_t pageFlags, std::span<const KeyboardPicture> pictures,
                         KeyboardLayout& layout) {
  layout.Clear();
  for (const KeyboardPicture& picture : pictures) {
    if (picture.sink) picture.sink->ClearItems();
  }
  if (!doc.FindElement("Keyboard")) {
    for (const KeyboardPicture& picture : pictures) {
      if (Shown(picture, pageFlags)) picture.sink->SetPicture({}, {}, 0, 0);
    }
    return;
  }

  // Negative sizes are stored as 0, so pictureRect and the sinks get the same width and height.
  layout.width = std::max(Decimal(doc, "width"), 0);
  layout.height = std::max(Decimal(doc, "height"), 0);
  layout.pictureRect = RectFrom(Decimal(doc, "xpos"), Decimal(doc, "ypos"), layout.width, layout.height);
  layout.image = doc.GetAttribute("image");
  // Example: row_count 12 is clamped to 8.
  layout.rowCount = std::clamp(Decimal(doc, "row_count"), 0, KeyboardLayout::kGridRows);
  layout.colCount = std::clamp(Decimal(doc, "col_count"), 0, KeyboardLayout::kGridColumns);
  for (const KeyboardPicture& picture : pictures) {
    if (Shown(picture, pageFlags)) picture.sink->SetPicture(layout.pictureRect, layout.image, layout.width, layout.height);
  }

  // The picture has already been delivered at this point, so sinks get SetPicture before any
  // AddKeyItem, even when the element has no children.
  if (!doc.EnterElement()) return;
  if (doc.FindElement("KeyItems") && doc.EnterElement()) {
    while (doc.FindElement("key")) {
      // The key goes to the sinks before AddKey moves it into the layout; reversing the order
      // would hand the sinks a moved-from key.
      LayoutKey key = ReadKey(doc);
      for (const KeyboardPicture& picture : pictures) {
        if (Shown(picture, pageFlags)) picture.sink->AddKeyItem(key.label, key.description, key.code, key.rect, key.icon);
      }
      AddKey(layout, std::move(key));
    }
    // Each EnterElement is paired with a LeaveElement, so the cursor returns to the caller's
    // level; the inner pair runs only when KeyItems was entered.
    doc.LeaveElement();
  }
  doc.LeaveElement();
}

bool LoadKeyboardLayoutFile(const std::string& path, uint32_t pageFlags, std::span<const KeyboardPicture> pictures,
                            KeyboardLayout& layout) {
  XmlDocument doc;
  if (!doc.LoadFile(path, nullptr, nullptr) || !doc.ParseDocument()) return false;
  if (!doc.FindElement("device.info") || !doc.EnterElement()) return false;
  ReadKeyboardSection(doc, pageFlags, pictures, layout);
  return true;
}

std::function<void(XmlDocument&, const ModelState&)> KeyboardSectionReader(KeyboardLayout& layout,
                                                                           std::vector<KeyboardPicture> pictures) {
  // The layout is captured by reference and the pictures by value, so the caller's vector may be
  // destroyed but the layout and the sinks may not.
  return [&layout, pictures = std::move(pictures)](XmlDocument& doc, const ModelState& model) {
    ReadKeyboardSection(doc, model.pageFlags, pictures, layout);
  };
}
