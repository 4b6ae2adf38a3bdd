/*
 * Checks the music effect's picture code: BuildEffectTable fills a colour table for an effect
 * type, brightness and phase, HsvColour turns hue, saturation and value into a colour, and
 * DrawMusicPicture picks each picture cell from a background or a bar table by a 256-bin spectrum.
 * The cases read tables row by row, rows 0 to 63 and columns 0 to 255, with colours as 0x00BBGGRR.
 * NormalisedPhase and NextPhase keep the phase, and MusicGridMapping gives the picture cell each
 * keyboard key shows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lighting/MusicPicture.h"

namespace {

// Tables are 64 KB each: on the heap, not the stack.
std::unique_ptr<MusicTable> Table(uint32_t colour = 0) {
  auto table = std::make_unique<MusicTable>();
  table->fill(colour);
  return table;
}

// Cells are stored row after row, so a cell sits at row × kMusicColumns + column.
uint32_t At(const MusicTable& table, int row, int column) { return table[row * kMusicColumns + column]; }

struct Cell {
  int row, column;
  uint32_t colour;  // 0x00BBGGRR
};

struct EffectCase {
  const char* name;
  // Brightness is a percentage turned into c = 255 × brightness / 100, rounded down: 50 gives 127
  // and 20 gives 51, as the case names show.
  int type, brightness;
  // Phase is in degrees; the cases use it with types 15, 16, 17, 19 and 20.
  float phase;
  std::vector<Cell> cells;
};

// Full brightness is c = 255, so every byte is × 255 / 256: 0xFF becomes 0xFE.
TEST(MusicEffectTable, EachTypeFillsItsColours) {
  // Each case checks only the listed cells. For type 9, row 0 column 42 is still red and 43
  // yellow, mirrored at 214 and 213, with green at centre columns 127 and 128; below it the 63 bar
  // rows split 21 per stop, rows 1–21 red, 22–42 yellow, 43–63 green.
  const std::vector<EffectCase> cases = {
      {"0 black", 0, 100, 0, {{0, 0, 0x000000}, {63, 255, 0x000000}}},
      {"1 white at full brightness", 1, 100, 0, {{0, 0, 0xFEFEFE}, {40, 200, 0xFEFEFE}}},
      {"2 red at half: c 127, 255 × 127 / 256 = 126", 2, 50, 0, {{0, 0, 0x00007E}, {63, 255, 0x00007E}}},
      {"8 at 20: c 51", 8, 20, 0, {{10, 10, 0x32000C}}},
      {"7 blue at brightness 0", 7, 0, 0, {{30, 30, 0x000000}}},
      // Three stops green, yellow, red. Row 0 starts at the last stop at both
      // edges and reaches stop 0 at the centre; bar rows go from stop 0 at
      // the bottom to the last stop at the top.
      {"9 stops",
       9,
       100,
       0,
       {{0, 0, 0x0000FE},
        {0, 42, 0x0000FE},
        {0, 43, 0x00FEFE},  // ⌊3 − 129/128⌋ = 1
        {0, 127, 0x00FE00},
        {0, 128, 0x00FE00},
        {0, 213, 0x00FEFE},
        {0, 214, 0x0000FE},
        {0, 255, 0x0000FE},
        {1, 0, 0x0000FE},
        {21, 100, 0x0000FE},
        {22, 100, 0x00FEFE},
        {42, 255, 0x00FEFE},
        {43, 0, 0x00FE00},
        {63, 128, 0x00FE00}}},
      {"13, six stops", 13, 100, 0, {{1, 0, 0xFE00FE}, {32, 7, 0x00FE00}, {63, 255, 0x0000FE}}},
      // Moving rainbow: a = ((⌊1.4117647 x − phase⌋ mod 360) / 360) × 6.28.
      {"15 rainbow",
       15,
       100,
       0,
       {{0, 0, 0xEC0F7E}, {63, 0, 0xEC0F7E}, {0, 64, 0x3E3EFC}, {32, 64, 0x3E3EFC}, {0, 255, 0xED117B}}},
      {"15 rainbow 5° later", 15, 100, 5, {{0, 0, 0xF11672}, {63, 0, 0xF11672}, {0, 64, 0x4835FC}, {0, 255, 0xF21770}}},
      {"16 hue sweep", 16, 100, 0, {{0, 16, 0xFF0000}, {50, 136, 0x00FF00}, {63, 255, 0x0004FF}}},
      {"16 hue sweep at 120°", 16, 100, 120, {{0, 16, 0x0000FF}, {63, 136, 0xFF0000}}},
      // Hue wheel around (128, 32): hue = angle + 180°, so left of the centre
      // is red and right of it cyan.
      {"17 hue wheel",
       17,
       100,
       0,
       {{32, 0, 0x0000FF}, {32, 200, 0xFFFF00}, {0, 128, 0x00FF80}, {63, 128, 0xFF007F}, {32, 128, 0xFFFF00}}},
      {"17 hue wheel at 90°", 17, 100, 90, {{32, 0, 0x00FF80}}},
      {"18 hue wheel around (128, 64)", 18, 100, 0, {{0, 128, 0x00FF80}, {63, 0, 0x0000FF}, {63, 255, 0xFAFF00}}},
      {"19 one hue at half", 19, 50, 240, {{0, 0, 0x7F0000}, {63, 255, 0x7F0000}}},
      {"19 at a phase past the circle", 19, 50, 600, {{0, 0, 0x7F0000}}},
      {"20 one rainbow colour", 20, 100, 0, {{0, 0, 0xEA0E80}, {63, 255, 0xEA0E80}}},
      {"20 one rainbow colour at 100°", 20, 100, 100, {{10, 20, 0xABCE00}}},
  };
  auto table = Table();
  for (const EffectCase& c : cases) {
    // Refilling with a colour no case expects makes any cell a build skipped fail, instead of
    // passing on the previous case's colour.
    table->fill(0x123456);
    BuildEffectTable(c.type, c.brightness, c.phase, *table);
    for (const Cell& cell : c.cells) {
      EXPECT_EQ(At(*table, cell.row, cell.column), cell.colour)
          << c.name << " at row " << cell.row << ", column " << cell.column;
    }
  }
}

TEST(MusicEffectTable, AnUnknownType_KeepsThePreviousTable) {
  auto table = Table();
  // Type 15 at phase 40 leaves a table that varies from cell to cell, so any write by an unknown
  // type would show in the comparison.
  BuildEffectTable(15, 100, 40, *table);
  const MusicTable before = *table;
  for (int type : {-1, 21, 255}) {
    BuildEffectTable(type, 100, 0, *table);
    EXPECT_TRUE(*table == before) << "type " << type;
  }
}

// Hue wraps every 360 degrees (360 → 0, −120 → 240, 480 → 120), saturation 0 gives a grey of the
// value, and value 0 gives black; hue 30 sits halfway to yellow, so green is 0x7F.
TEST(MusicEffectTable, HsvColour_FollowsTheHueCircle) {
  struct Case {
    int hue, saturation, value;
    uint32_t colour;
  };
  const Case cases[] = {
      {0, 255, 255, 0x0000FF},  {60, 255, 255, 0x00FFFF},  {120, 255, 255, 0x00FF00},  {240, 255, 255, 0xFF0000},
      {30, 255, 255, 0x007FFF}, {360, 255, 255, 0x0000FF}, {-120, 255, 255, 0xFF0000}, {480, 255, 255, 0x00FF00},
      {200, 0, 128, 0x808080},  {0, 128, 255, 0x7F7FFF},   {0, 255, 0, 0x000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsvColour(c.hue, c.saturation, c.value), c.colour) << c.hue << ", " << c.saturation << ", " << c.value;
  }
}

// Each cell of background and bars differs, so a cell read from the wrong
// table or the wrong place shows.
struct MusicPicture : testing::Test {
  // Background cell i holds i and bar cell i holds i | 0x800000; with 16384 cells i never reaches
  // bit 23, so no bar cell equals any background cell, and the picture starts at 0xDEAD so an
  // unwritten cell matches neither.
  MusicPicture() : background(Table()), bars(Table()), picture(Table(0xDEAD)) {
    for (size_t i = 0; i < background->size(); ++i) {
      (*background)[i] = static_cast<uint32_t>(i);
      (*bars)[i] = static_cast<uint32_t>(i) | 0x800000;
    }
  }
  bool IsBar(int row, int column) const { return At(*picture, row, column) == At(*bars, row, column); }
  bool IsBackground(int row, int column) const { return At(*picture, row, column) == At(*background, row, column); }

  std::unique_ptr<MusicTable> background, bars, picture;
  std::array<float, 256> spectrum{};
};

TEST_F(MusicPicture, Silence_ShowsOnlyTheBackground) {
  background->fill(0);
  DrawMusicPicture(spectrum, *background, *bars, *picture);
  // ASSERT stops at the first wrong cell rather than reporting thousands.
  for (size_t i = 0; i < picture->size(); ++i) ASSERT_EQ((*picture)[i], 0u) << "cell " << i;
}

TEST_F(MusicPicture, HalfLevel_FillsTheLowerHalfAndTheMiddleOfTheLevelLine) {
  spectrum.fill(0.5f);
  DrawMusicPicture(spectrum, *background, *bars, *picture);
  for (int column = 0; column < kMusicColumns; ++column) {
    // Row y lights when 0.5 > (64 − y) / 64, from row 33 down.
    for (int row = 1; row <= 32; ++row) ASSERT_TRUE(IsBackground(row, column)) << row << ", " << column;
    // Row 33 gives (64 − 33) / 64 = 0.484, below 0.5, while row 32 gives exactly 0.5 and stays
    // background.
    for (int row = 33; row < kMusicRows; ++row) ASSERT_TRUE(IsBar(row, column)) << row << ", " << column;
    // Level line at 0.45: lit while the distance d from the centre has
    // d / 128 < 0.45, d ≤ 57 either side.
    const bool lit = column >= 127 - 57 && column <= 128 + 57;
    // Column 70 lies 57 from the centre, 57 / 128 = 0.445 < 0.45, so it is lit; column 69 gives 58
    // / 128 = 0.453 and is not.
    EXPECT_EQ(IsBar(0, column), lit) << "row 0, column " << column;
    // An unlit cell of row 0 must still be background, not left from an earlier picture.
    EXPECT_TRUE(lit || IsBackground(0, column)) << "row 0, column " << column;
  }
}

TEST_F(MusicPicture, TheLevelLineFollowsBinFiveOnly) {
  // 1.05 less the line's 0.05 offset is 1.0, a full line across row 0.
  spectrum[5] = 1.05f;
  spectrum[200] = 1.0f;
  DrawMusicPicture(spectrum, *background, *bars, *picture);
  for (int column = 0; column < kMusicColumns; ++column) EXPECT_TRUE(IsBar(0, column)) << "row 0, column " << column;
  for (int row = 1; row < kMusicRows; ++row) {
    EXPECT_TRUE(IsBar(row, 5)) << row;
    EXPECT_TRUE(IsBar(row, 200)) << row;
    // Neighbouring columns stay background, so each bin lights only its own column.
    EXPECT_TRUE(IsBackground(row, 4)) << row;
    EXPECT_TRUE(IsBackground(row, 201)) << row;
  }

  spectrum[5] = 0.05f;  // the line starts 0.05 above silence
  DrawMusicPicture(spectrum, *background, *bars, *picture);
  // At 0.05 the line is empty even at the two centre columns, although bin 200 still holds 1.0.
  EXPECT_TRUE(IsBackground(0, 127));
  EXPECT_TRUE(IsBackground(0, 128));
}

// Phases of 360 or more come back as 0 and negative ones as 360; NextPhase with no step adds 5
// degrees without wrapping, and a step of 250 hundredths adds 2.5.
TEST(MusicPhase, WrapsAtTheCircleAndAdvancesInHundredthsOfADegree) {
  EXPECT_EQ(NormalisedPhase(0.0f), 0.0f);
  EXPECT_EQ(NormalisedPhase(359.5f), 359.5f);
  EXPECT_EQ(NormalisedPhase(360.0f), 0.0f);
  EXPECT_EQ(NormalisedPhase(365.0f), 0.0f);
  EXPECT_EQ(NormalisedPhase(-0.5f), 360.0f);
  EXPECT_EQ(NextPhase(355.0f), 360.0f);
  EXPECT_EQ(NextPhase(10.0f, 250), 12.5f);
}

TEST(MusicGridMapping, SpreadsTheKeyGridOverThePicture) {
  struct Case {
    int rows, columns;
    std::vector<std::pair<int, int>> rowMap, columnMap;
  };
  const Case cases[] = {
      // ⌊62 / 6⌋ = 10: row r → 10r + 2 + 5; ⌊255 / 21⌋ = 12.
      {6, 21, {{0, 7}, {1, 17}, {5, 57}}, {{0, 0}, {1, 12}, {20, 240}}},
      // ⌊62 / 8⌋ = 7: row r → ⌊7r + 2 + 3.5⌋; ⌊255 / 32⌋ = 7.
      {8, 32, {{0, 5}, {1, 12}, {7, 54}}, {{0, 0}, {1, 7}, {31, 217}}},
  };
  for (const Case& c : cases) {
    const MusicGridMapping mapping(c.rows, c.columns);
    for (const auto& [row, pictureRow] : c.rowMap) EXPECT_EQ(mapping.PictureRow(row), pictureRow) << c.rows << " rows";
    for (const auto& [column, pictureColumn] : c.columnMap) {
      EXPECT_EQ(mapping.PictureColumn(column), pictureColumn) << c.columns << " columns";
    }
  }
}

TEST(MusicGridMapping, ABadLayout_StillReadsInsideThePicture) {
  // {8, 32} matches a layout checked in the test above, so out-of-range cells are tried on it too;
  // zero, negative and oversized layouts must stay inside as well.
  const std::pair<int, int> layouts[] = {{0, 0}, {-3, -7}, {1, 1}, {100, 400}, {8, 32}};
  for (const auto& [rows, columns] : layouts) {
    const MusicGridMapping mapping(rows, columns);
    // From a million below to a million above, every row and column has to map inside the
    // picture's bounds.
    for (int cell : {-1000000, -1, 0, 1, 7, 31, 64, 300, 1000000}) {
      EXPECT_GE(mapping.PictureRow(cell), 0) << rows << " × " << columns << ", row " << cell;
      EXPECT_LT(mapping.PictureRow(cell), kMusicRows) << rows << " × " << columns << ", row " << cell;
      EXPECT_GE(mapping.PictureColumn(cell), 0) << rows << " × " << columns << ", column " << cell;
      EXPECT_LT(mapping.PictureColumn(cell), kMusicColumns) << rows << " × " << columns << ", column " << cell;
    }
  }
}

}  // namespace
