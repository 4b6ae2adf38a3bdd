// Model files are deployment data that a user can replace: whatever the
// keyboard section holds, reading it must end with a layout the lighting
// code can walk without bounds checks of its own. The first byte chooses
// which keyboard pictures are shown; the rest is the model file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "keyboard_model/ModelState.h"
#include "keyboard_model/KeyboardLayout.h"
#include "xml/XmlDocument.h"

namespace {

struct CountingSink : KeyboardPictureSink {
  size_t items = 0;
  void ClearItems() override { items = 0; }
  void AddKeyItem(const std::string&, const std::string&, int, const KeyRect& rect, const std::string&) override {
    if (rect.right < rect.left || rect.bottom < rect.top) __builtin_trap();
    ++items;
  }
  void SetPicture(const KeyRect& rect, const std::string&, int width, int height) override {
    if (width < 0 || height < 0 || rect.right < rect.left || rect.bottom < rect.top) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t pageFlags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  XmlDocument doc;
  doc.SetDocument(text.c_str());
  if (!doc.FindElement("device.info") || !doc.EnterElement()) return 0;
  CountingSink keyPage, lightPage;
  const std::vector<KeyboardPicture> pictures{{kKeyPage, &keyPage}, {kLightPage, &lightPage}};
  KeyboardLayout layout;
  ReadKeyboardSection(doc, pageFlags, pictures, layout);

  if ((pageFlags & kKeyPage ? layout.keys.size() : 0) != keyPage.items) __builtin_trap();
  if ((pageFlags & kLightPage ? layout.keys.size() : 0) != lightPage.items) __builtin_trap();
  if (layout.rowCount < 0 || layout.rowCount > KeyboardLayout::kGridRows) __builtin_trap();
  if (layout.colCount < 0 || layout.colCount > KeyboardLayout::kGridColumns) __builtin_trap();
  for (const auto& [code, light] : layout.lightIndexes) {
    if (light < 0 || light >= KeyboardLayout::kLightPositions) __builtin_trap();
  }
  // The grid holds exactly what the keys' cells say, the last key winning.
  KeyboardLayout expected;
  for (const LayoutKey& key : layout.keys) {
    if (key.row >= 0 && key.row < KeyboardLayout::kGridRows && key.column >= 0 &&
        key.column < KeyboardLayout::kGridColumns && key.code <= 255) {
      expected.grid[static_cast<size_t>(key.row)][static_cast<size_t>(key.column)] = static_cast<uint8_t>(key.code);
    }
  }
  if (expected.grid != layout.grid) __builtin_trap();
  return 0;
}
