/*
 * Loads each shipped keyboard model from the source data directory through Configuration and the
 * keyboard section reader. It then checks that the resulting KeyboardLayout and the key and light
 * pictures hold exactly the expected keys, with valid geometry, lights, grid cells and key-code
 * conversions. The helpers build the expected key-code sets and test whether two key rectangles
 * overlap.
 */
#include <gtest/gtest.h>

#include <set>

#include "LayoutTestSupport.h"
#include "app/Configuration.h"
#include "device/DeviceCatalogue.h"
#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/LinuxKeyTable.h"

namespace {

// Edges are half-open: keys that only touch, as when a.right equals b.left, do not overlap, so
// adjacent keys pass.
bool Overlap(const KeyRect& a, const KeyRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The 104 keys of a full-size ANSI keyboard, by key code.
std::set<int> FullSizeCodes() {
  std::set<int> codes;
  // The sets are built from ranges: 46 codes here, 49 in the next range, code 101 and 8 modifiers
  // make 104.
  for (int c = 4; c <= 49; ++c) codes.insert(c);    // letters, digits, Enter … backslash
  for (int c = 51; c <= 99; ++c) codes.insert(c);   // ; … keypad .
  codes.insert(101);                                  // Application
  for (int c = 224; c <= 231; ++c) codes.insert(c);  // modifiers
  return codes;
}

std::set<int> TenkeylessCodes() {
  std::set<int> codes = FullSizeCodes();
  // Removing the 17 codes from 83 to 99 leaves 87.
  for (int c = 83; c <= 99; ++c) codes.erase(c);  // Num Lock and the keypad
  return codes;
}

}  // namespace

// Every model that ships must load into a complete, consistent keyboard
// picture: each key inside the picture and apart from the others, its own
// LED, its own grid cell, and a key code the key filter and the virtual
// device can carry.
TEST(SampleLayouts, ShippedModelsLoadCompleteKeyboards) {
  SilentView view;
  DeviceCatalogue catalogue;
  PagePictures pictures;
  KeyboardLayout layout;
  Configuration config(CLAVIO_SOURCE_DATA_DIR, view, catalogue, nullptr);
  // LoadModel below is observed only through layout and the pictures, which reach the
  // configuration through this reader, set before the configuration is read.
  config.SetModelSectionReader(KeyboardSectionReader(layout, pictures.All()));
  config.ReadConfiguration();

  const struct {
    int deviceType;
    std::set<int> codes;
  } models[] = {{201, FullSizeCodes()}, {100, TenkeylessCodes()}};
  for (const auto& model : models) {
    SCOPED_TRACE(model.deviceType);
    config.LoadModel(model.deviceType);
    std::set<int> expected = model.codes;
    expected.insert(kKeyCodeFn);
    // The same layout and pictures are reused for both models, so these sizes also show that
    // loading the second model replaces the first one's keys rather than adding to them.
    ASSERT_EQ(layout.keys.size(), expected.size());
    EXPECT_EQ(pictures.keyPage.items.size(), expected.size());
    EXPECT_EQ(pictures.lightPage.items.size(), expected.size());

    EXPECT_FALSE(layout.image.empty());
    EXPECT_GE(layout.width, 800);
    EXPECT_LE(layout.width, 1100);
    EXPECT_GE(layout.height, 300);
    EXPECT_LE(layout.height, 360);
    EXPECT_GT(layout.rowCount, 0);
    EXPECT_LE(layout.rowCount, 6);
    EXPECT_GT(layout.colCount, 0);
    EXPECT_LE(layout.colCount, 21);

    std::set<int> codes, lights;
    std::set<std::pair<int, int>> cells;
    for (size_t i = 0; i < layout.keys.size(); ++i) {
      const LayoutKey& key = layout.keys[i];
      SCOPED_TRACE(key.description);
      // Collecting codes, lights and cells in sets catches any value used by two keys.
      EXPECT_TRUE(codes.insert(key.code).second) << "code used twice";
      EXPECT_TRUE(lights.insert(key.lightIndex).second) << "light index used twice";
      EXPECT_GE(key.lightIndex, 0);
      EXPECT_LT(key.lightIndex, KeyboardLayout::kLightPositions);
      EXPECT_EQ(layout.LightIndexOf(key.code), key.lightIndex);
      EXPECT_FALSE(key.label.empty());
      EXPECT_FALSE(key.description.empty());

      EXPECT_TRUE(cells.insert({key.row, key.column}).second) << "cell used twice";
      EXPECT_GE(key.row, 0);
      EXPECT_LT(key.row, layout.rowCount);
      EXPECT_GE(key.column, 0);
      EXPECT_LT(key.column, layout.colCount);
      // Cell must map the key's grid position back to its code, so the grid and the key list
      // agree.
      EXPECT_EQ(layout.Cell(key.row, key.column), key.code);

      EXPECT_GT(key.rect.Width(), 20);
      EXPECT_GT(key.rect.Height(), 20);
      EXPECT_GE(key.rect.left, 0);
      EXPECT_GE(key.rect.top, 0);
      EXPECT_LE(key.rect.right, layout.width);
      EXPECT_LE(key.rect.bottom, layout.height);
      // Each key is compared only with earlier keys, so each pair is tested once.
      for (size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(Overlap(key.rect, layout.keys[j].rect)) << "overlaps " << layout.keys[j].description;
      }

      const int linux = KeyCodeToLinux(key.code);
      EXPECT_NE(linux, 0);
      EXPECT_EQ(LinuxToKeyCode(linux), key.code);
      const int vk = KeyCodeToVirtualKey(key.code);
      EXPECT_NE(vk, 0);
      EXPECT_EQ(VirtualKeyToKeyCode(vk), key.code);
    }
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(layout.lightIndexes.size(), layout.keys.size());
  }
}
