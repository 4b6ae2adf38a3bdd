#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "keyboard_model/KeyboardLayout.h"
#include "lighting/LiveFrame.h"

// Found by argument-dependent lookup, so it lives in KeyColour's namespace.
static void PrintTo(const KeyColour& key, std::ostream* out) {
  *out << "{key " << key.keyCode << ", colour 0x" << std::hex << key.colour << std::dec << "}";
}

namespace {

// A 2 × 3 grid with an empty middle cell in the top row. Cells outside the
// row and column counts hold keys too, which the walk must not reach.
KeyboardLayout SmallLayout() {
  KeyboardLayout layout;
  layout.rowCount = 2;
  layout.colCount = 3;
  const int cells[3][4] = {{10, KeyboardLayout::kEmptyCell, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) layout.grid[r][c] = static_cast<uint8_t>(cells[r][c]);
  }
  return layout;
}

}  // namespace

TEST(KeyGridWalk, KeysComeRowByRowWithTheirCellsColourAndEmptyCellsAreSkipped) {
  std::vector<std::pair<int, int>> asked;
  const LiveFrame frame = WalkKeyGrid(SmallLayout(), [&](int row, int column) {
    asked.emplace_back(row, column);
    return static_cast<uint32_t>(0x100 * row + column + 2);
  });
  const std::vector<std::pair<int, int>> cells = {{0, 0}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
  EXPECT_EQ(asked, cells);
  const std::vector<KeyColour> keys = {{10, 0x002}, {12, 0x004}, {20, 0x102}, {21, 0x103}, {22, 0x104}};
  EXPECT_EQ(frame.keys, keys);
}

TEST(KeyGridWalk, AFrameIsLitOnlyWhenSomeColourIsTwoOrMore) {
  const struct {
    const char* name;
    uint32_t bright;  // the colour of key 22; every other key is 0 or 1
    bool lit;
  } cases[] = {
      {"all 0 or 1", 1, false},
      {"one 2", 2, true},
      {"one blue", 0xFF0000, true},
  };
  for (const auto& c : cases) {
    const LiveFrame frame = WalkKeyGrid(SmallLayout(), [&](int row, int column) -> uint32_t {
      if (row == 1 && column == 2) return c.bright;
      return (row + column) % 2;
    });
    EXPECT_EQ(frame.lit, c.lit) << c.name;
  }
}

TEST(KeyGridWalk, ALayoutWithoutRowsOrColumnsGivesAnEmptyFrame) {
  for (const auto& [rows, columns] : {std::pair{0, 3}, std::pair{2, 0}}) {
    KeyboardLayout layout = SmallLayout();
    layout.rowCount = rows;
    layout.colCount = columns;
    int asked = 0;
    const LiveFrame frame = WalkKeyGrid(layout, [&](int, int) {
      ++asked;
      return 0xFFu;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(frame.keys.empty());
    EXPECT_FALSE(frame.lit);
  }
}
