/*
 * Checks how a keyboard model file becomes a KeyboardLayout and the key pictures shown on the key,
 * light and settings pages. The hex code, row_col and rect parsers are tested alone first. Then
 * ReadKeyboardSection runs on generated XML through a fixture whose recording sinks capture what
 * each page receives. Finally, LoadKeyboardLayoutFile and the Configuration's model loading are
 * checked for replacing the previous layout, or keeping it when a load fails. The helpers build
 * the device.info text so each test states only the keys and attributes it needs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "LayoutTestSupport.h"
#include "app/Configuration.h"
#include "device/DeviceCatalogue.h"
#include "xml/XmlDocument.h"
#include "support/TempDir.h"

namespace {

using Grid = decltype(KeyboardLayout::grid);

// Wraps a Keyboard section in a device.info file with menu and light elements. The default menu
// sets macro and light_mode, and a test passes another menu to leave light_mode out.
std::string ModelFile(const std::string& keyboard, const std::string& menu = "<menu macro=\"1\" light_mode=\"1\"/>") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device.info>\n  " + menu +
         "\n  <light rgb_keyboard=\"1\" default_mode=\"1\"/>\n" + keyboard + "</device.info>\n";
}

// The defaults place the picture at 20,90 with size 1000 by 330 on a 6 by 21 grid. Tests pass
// their own attribute string to check missing or bad values.
std::string Keyboard(const std::string& keys, const std::string& attributes =
                                                   "xpos=\"20\" ypos=\"90\" width=\"1000\" height=\"330\" "
                                                   "image=\"kb.png\" row_count=\"6\" col_count=\"21\"") {
  return "  <Keyboard " + attributes + ">\n    <KeyItems>\n" + keys + "    </KeyItems>\n  </Keyboard>\n";
}

std::string Key(const std::string& attributes) { return "      <key " + attributes + "/>\n"; }

// Every cell holds kEmptyCell; tests set only the cells they expect to be written and then compare
// the whole grid.
Grid EmptyGrid() {
  Grid grid;
  for (auto& row : grid) row.fill(KeyboardLayout::kEmptyCell);
  return grid;
}

class LayoutReading : public ::testing::Test {
 protected:
  // Reads the keyboard section the way a model load does: after the device
  // description, with the model's page flags.
  void Read(const std::string& file, uint32_t pageFlags = kKeyPage | kLightPage | kPageTab7) {
    XmlDocument doc;
    // ASSERT in a void helper ends only this helper, not the calling test. The reader needs the
    // document positioned on the light element inside device.info, so both checks must pass before
    // it runs.
    ASSERT_TRUE(doc.SetDocument(file.c_str())) << doc.GetResultLog();
    ASSERT_TRUE(doc.FindElement("device.info") && doc.EnterElement() && doc.FindElement("light"));
    ReadKeyboardSection(doc, pageFlags, m_pictures.All(), m_layout);
  }

  // These are recording sinks for the key, light and settings pages, and All() hands all three to
  // the reader. Their clears and pictures accumulate across Read calls, which is why later tests
  // look at pictures.back().
  PagePictures m_pictures;
  KeyboardLayout m_layout;
};

}  // namespace

// Codes are read as hex. A 0x prefix and leading spaces are accepted, and reading stops at the
// first non-hex character, so "1g" gives 1. Bad or negative text gives 0, and values beyond int
// range clamp to INT_MAX.
TEST(LayoutAttributes, CodeIsHexadecimal) {
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"1e", 30}, {"E0", 224}, {"e0", 224}, {"af", 175}, {"0x1e", 30}, {"04", 4},  {"", 0},
      {"zz", 0},  {"1g", 1},   {" 2c", 44}, {"-4", 0},   {"ffffffffff", INT_MAX},  {"80000000", INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeyCode(c.text), c.code) << '"' << c.text << '"';
}

// The row is one leading digit, and any single character may separate it from the column, as in
// 4-07. A bare number, non-digits or a minus sign give no cell. Cells outside the grid, such as
// 9_5 or 1_32, still parse.
TEST(LayoutAttributes, RowColNamesRowDigitAndColumn) {
  const struct {
    const char* text;
    std::optional<GridCell> cell;
  } cases[] = {
      {"2_5", GridCell{2, 5}},  {"3_12", GridCell{3, 12}}, {"0_0", GridCell{0, 0}},   {"7_31", GridCell{7, 31}},
      {"9_5", GridCell{9, 5}},  {"1_32", GridCell{1, 32}}, {"3_123", GridCell{3, 23}}, {"4-07", GridCell{4, 7}},
      {"", std::nullopt},       {"5", std::nullopt},       {"25", std::nullopt},       {"x_5", std::nullopt},
      {"2_x", std::nullopt},    {"3_1x", std::nullopt},    {"-1_5", std::nullopt},     {"2_-5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRowCol(c.text), c.cell) << '"' << c.text << '"';
}

// The text is left, top, width, height, and the result is left, top, right, bottom: 10,20,30,40
// gives right 10+30 = 40 and bottom 20+40 = 60. Missing or unreadable fields count as 0, extra
// fields are ignored and a negative size becomes 0. Sums clamp to int range, so 2147483647 plus
// width 10 stays INT_MAX.
TEST(LayoutAttributes, RectIsLeftTopWidthHeight) {
  const struct {
    const char* text;
    KeyRect rect;
  } cases[] = {
      {"10,20,30,40", {10, 20, 40, 60}},
      {" 1, 2 ,3,4", {1, 2, 4, 6}},
      {"10,20,30", {10, 20, 40, 20}},
      {"10", {10, 0, 10, 0}},
      {"", {0, 0, 0, 0}},
      {"a,b,c,d", {0, 0, 0, 0}},
      {"1,2,3,4,5", {1, 2, 4, 6}},
      {"-5,-5,10,10", {-5, -5, 5, 5}},
      {"0,0,-10,5", {0, 0, 0, 5}},
      {"2147483647,0,10,99999999999", {INT_MAX, 0, INT_MAX, INT_MAX}},
      {"-2147483648,0,1,1", {INT_MIN, 0, INT_MIN + 1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKeyRect(c.text), c.rect) << '"' << c.text << '"';
}

// With these flags both the key page and the settings page receive the picture and all three keys.
TEST_F(LayoutReading, DeliversPictureAndKeysToThePicturesThePageFlagsShow) {
  Read(ModelFile(Keyboard(Key(R"(code="1e" name="1" desc="One" key_index="1" light_index="5" row_col="2_5" rect="10,20,30,40")") +
                          Key(R"(code="E0" name="Ctrl" desc="Left Ctrl" key_index="2" light_index="7" row_col="3_12" rect="0,0,50,40" icon="icon/ctrl.png")") +
                          Key(R"(code="1e" name="1b" desc="Another one" key_index="3" light_index="9" row_col="4_0" rect="60,0,40,40")"))),
       kKeyPage | kPageTab7);

  // The rect comes from xpos 20, ypos 90, width 1000 and height 330: right is 20+1000 = 1020 and
  // bottom is 90+330 = 420.
  const RecordingPictureSink::Picture picture{{20, 90, 1020, 420}, "kb.png", 1000, 330};
  // Each item carries its name, its description, the parsed code (1e is 30, E0 is 224), the rect
  // as left, top, right, bottom, and the icon path, which is empty when no icon is given.
  const std::vector<RecordingPictureSink::Item> items{
      {"1", "One", 30, {10, 20, 40, 60}, ""},
      {"Ctrl", "Left Ctrl", 224, {0, 0, 50, 40}, "icon/ctrl.png"},
      {"1b", "Another one", 30, {60, 0, 100, 40}, ""},
  };
  for (const RecordingPictureSink* shown : {&m_pictures.keyPage, &m_pictures.settingsPage}) {
    // Each Read clears each page exactly once.
    EXPECT_EQ(shown->clears, 1);
    EXPECT_EQ(shown->pictures, std::vector<RecordingPictureSink::Picture>{picture});
    EXPECT_EQ(shown->items, items);
  }
  // The light page is not shown by these flags: it only loses its old keys.
  EXPECT_EQ(m_pictures.lightPage.clears, 1);
  EXPECT_TRUE(m_pictures.lightPage.pictures.empty());
  EXPECT_TRUE(m_pictures.lightPage.items.empty());

  EXPECT_EQ(m_layout.pictureRect, picture.rect);
  EXPECT_EQ(m_layout.image, "kb.png");
  EXPECT_EQ(m_layout.rowCount, 6);
  EXPECT_EQ(m_layout.colCount, 21);
  // Both keys with code 1e are pictures; the map keeps the later light index.
  EXPECT_EQ(m_layout.lightIndexes, (std::map<int, int>{{30, 9}, {224, 7}}));
  EXPECT_EQ(m_layout.LightIndexOf(224), 7);
  // In a non-empty map, an unlisted code gives kNoLightIndex; only an empty map answers 0 for
  // every code.
  EXPECT_EQ(m_layout.LightIndexOf(4), KeyboardLayout::kNoLightIndex);
  // The grid stores key codes, not light indexes, so both code-30 keys appear in their own cells.
  Grid grid = EmptyGrid();
  grid[2][5] = 30;
  grid[3][12] = 224;
  grid[4][0] = 30;
  EXPECT_EQ(m_layout.grid, grid);
  ASSERT_EQ(m_layout.keys.size(), 3u);
  EXPECT_EQ(m_layout.keys[1].keyIndex, 2);
}

// Cells outside the grid, codes that do not fit it and light indexes outside
// the keyboard's colour tables: the key stays a picture, but nothing is
// written where it has no room.
TEST_F(LayoutReading, KeysOutsideGridOrLightTablesStayPicturesOnly) {
  // Code "104" is hex, so 0x104 = 260, which is too large for a grid cell. The key with no code
  // and no light_index gets code 0 and light index 0.
  Read(ModelFile(Keyboard(Key(R"(code="4" light_index="3" row_col="8_1")") +
                          Key(R"(code="5" light_index="110" row_col="1_32")") +
                          Key(R"(code="6" light_index="109" row_col="7_31")") +
                          Key(R"(code="7" light_index="-1" row_col="5")") +
                          Key(R"(code="104" light_index="0" row_col="0_0")") +
                          Key(R"(name="no code")"))));

  // All six keys reach the picture, whatever their cell or light index.
  EXPECT_EQ(m_pictures.keyPage.items.size(), 6u);
  Grid grid = EmptyGrid();
  // Only code 6 at 7_31 is written. 8_1 is past the last row, 1_32 is past the last column, "5" is
  // no cell, and 0x104 does not fit a cell.
  grid[7][31] = 6;
  EXPECT_EQ(m_layout.grid, grid);
  // Light indexes 0 to 109 are kept, while 110 and -1 are dropped, which leaves codes 5 and 7 out
  // of the map.
  EXPECT_EQ(m_layout.lightIndexes, (std::map<int, int>{{0, 0}, {4, 3}, {6, 109}, {0x104, 0}}));
  EXPECT_EQ(m_layout.LightIndexOf(5), KeyboardLayout::kNoLightIndex);
  EXPECT_EQ(m_layout.LightIndexOf(7), KeyboardLayout::kNoLightIndex);
  // The key list keeps the parsed values even where the grid and the map refused them.
  EXPECT_EQ(m_layout.keys[0].row, 8);
  EXPECT_EQ(m_layout.keys[1].lightIndex, 110);
  // Cell answers kEmptyCell for rows outside the grid, negative ones included, rather than reading
  // outside it.
  EXPECT_EQ(m_layout.Cell(8, 1), KeyboardLayout::kEmptyCell);
  EXPECT_EQ(m_layout.Cell(-1, 0), KeyboardLayout::kEmptyCell);
}

TEST(LayoutLightMap, WithoutLightIndexesEveryKeyLightsPositionZero) {
  KeyboardLayout empty;
  // With no light table read, every code lights position 0, even one as large as 9999.
  EXPECT_EQ(empty.LightIndexOf(4), 0);
  EXPECT_EQ(empty.LightIndexOf(9999), 0);
}

TEST_F(LayoutReading, MissingNegativeAndHugePictureAttributesGiveAnOrderedPicture) {
  // xpos abc reads as 0, the negative width becomes 0 and the huge height clamps to INT_MAX, so
  // bottom is -5 + INT_MAX. A negative row_count becomes 0, and col_count 1000 is cut to
  // kGridColumns.
  Read(ModelFile(Keyboard("", R"(xpos="abc" ypos="-5" width="-100" height="99999999999" row_count="-3" col_count="1000")")));
  EXPECT_EQ(m_layout.pictureRect, (KeyRect{0, -5, 0, INT_MAX - 5}));
  EXPECT_EQ(m_layout.width, 0);
  EXPECT_EQ(m_layout.height, INT_MAX);
  EXPECT_EQ(m_layout.image, "");
  EXPECT_EQ(m_layout.rowCount, 0);
  EXPECT_EQ(m_layout.colCount, KeyboardLayout::kGridColumns);
  EXPECT_EQ(m_pictures.keyPage.pictures.back(), (RecordingPictureSink::Picture{{0, -5, 0, INT_MAX - 5}, "", 0, INT_MAX}));

  // A row_count of 12 is cut to kGridRows. With the other attributes and KeyItems missing, the
  // result is an empty rect, no columns and no items.
  Read(ModelFile("  <Keyboard row_count=\"12\"/>\n"));
  EXPECT_EQ(m_layout.rowCount, KeyboardLayout::kGridRows);
  EXPECT_EQ(m_layout.colCount, 0);
  EXPECT_EQ(m_layout.pictureRect, KeyRect{});
  EXPECT_TRUE(m_pictures.keyPage.items.empty());
}

TEST_F(LayoutReading, ModelWithoutKeyboardLeavesEveryPictureEmpty) {
  Read(ModelFile(Keyboard(Key(R"(code="4" light_index="3" row_col="1_1")"))));
  ASSERT_EQ(m_pictures.keyPage.items.size(), 1u);

  // A file without a Keyboard element clears the keys, map, grid and image left by the first Read,
  // and sends an empty picture to every page.
  Read(ModelFile(""));
  EXPECT_TRUE(m_layout.keys.empty());
  EXPECT_TRUE(m_layout.lightIndexes.empty());
  EXPECT_EQ(m_layout.grid, EmptyGrid());
  EXPECT_EQ(m_layout.image, "");
  EXPECT_EQ(m_layout.rowCount, 0);
  for (const RecordingPictureSink* sink : {&m_pictures.keyPage, &m_pictures.lightPage, &m_pictures.settingsPage}) {
    EXPECT_TRUE(sink->items.empty());
    EXPECT_EQ(sink->pictures.back(), RecordingPictureSink::Picture{});
  }
}

// Codes, rows, columns and light indexes cycle through ranges wider than the grid and the light
// table, so the expected grid and map are built in the same loop with the reader's limits.
TEST_F(LayoutReading, TenThousandKeysAllArriveAndOnlyGridCellsAreWritten) {
  std::string keys;
  Grid grid = EmptyGrid();
  std::map<int, int> lights;
  for (int i = 0; i < 10000; ++i) {
    const int code = i % 300, row = i % 10, column = i % 40, light = i % 120;
    char text[128];
    // The code is written in hex because ParseKeyCode reads hex, and the rect's left is i, so the
    // last item starts at 9999.
    std::snprintf(text, sizeof text, R"(code="%x" light_index="%d" row_col="%d_%d" rect="%d,0,10,10")", code, light,
                  row, column, i);
    keys += Key(text);
    // Only rows below 8, columns below 32 and codes below 256 are written. A later key overwrites
    // an earlier one in the same cell.
    if (row < 8 && column < 32 && code < 256) grid[static_cast<size_t>(row)][static_cast<size_t>(column)] = static_cast<uint8_t>(code);
    // Light indexes below 110 are kept, and for a repeated code the last one wins.
    if (light < 110) lights[code] = light;
  }
  // Only the key page flag is set, so the key page items are the ones counted.
  Read(ModelFile(Keyboard(keys)), kKeyPage);

  EXPECT_EQ(m_pictures.keyPage.items.size(), 10000u);
  // The last rect, 9999,0,10,10, becomes right 10009 and bottom 10.
  EXPECT_EQ(m_pictures.keyPage.items.back().rect, (KeyRect{9999, 0, 10009, 10}));
  EXPECT_EQ(m_layout.keys.size(), 10000u);
  EXPECT_EQ(m_layout.grid, grid);
  EXPECT_EQ(m_layout.lightIndexes, lights);
}

TEST(LayoutFile, UnreadableFileOrMissingRootLeavesTheLayoutAsItWas) {
  TempDir dir;
  PagePictures pictures;
  KeyboardLayout layout;
  const std::string good = dir.Write("good.xml", ModelFile(Keyboard(Key(R"(code="4" light_index="3" row_col="1_1")"))));
  ASSERT_TRUE(LoadKeyboardLayoutFile(good, kKeyPage, pictures.All(), layout));
  ASSERT_EQ(layout.keys.size(), 1u);

  // A missing file, an unclosed document and a root other than device.info each make the load
  // return false. Each also leaves the layout and pictures from good.xml unchanged.
  for (const std::string& path : {dir.File("missing.xml"), dir.Write("broken.xml", "<device.info><Keyboard>"),
                                  dir.Write("other.xml", "<config><Keyboard/></config>")}) {
    EXPECT_FALSE(LoadKeyboardLayoutFile(path, kKeyPage, pictures.All(), layout)) << path;
    EXPECT_EQ(layout.keys.size(), 1u) << path;
    EXPECT_EQ(pictures.keyPage.items.size(), 1u) << path;
  }
}

// Plugged into the model loading, each model load replaces the keys, the map
// and the grid of the previous model on every picture.
TEST(LayoutFile, LoadingAnotherModelReplacesEverything) {
  TempDir dir;
  // The three models are listed by device type, and each names its layout file under layouts
  // through device_info. Gone has no file written.
  dir.Write("config.xml",
            "<config><device.info>"
            "<keyboard name=\"Big\" device_type=\"201\" device_info=\"big\"/>"
            "<keyboard name=\"Small\" device_type=\"100\" device_info=\"small\"/>"
            "<keyboard name=\"Gone\" device_type=\"300\" device_info=\"gone\"/>"
            "</device.info></config>");
  dir.Write("layouts/big.xml", ModelFile(Keyboard(Key(R"(code="4" name="A" light_index="3" row_col="1_1")") +
                                                  Key(R"(code="5" name="B" light_index="4" row_col="1_2")"))));
  // The small model shows no light page.
  dir.Write("layouts/small.xml",
            ModelFile(Keyboard(Key(R"(code="29" name="Esc" light_index="0" row_col="0_0")"),
                               R"(width="800" height="300" image="small.png" row_count="1" col_count="1")"),
                      "<menu macro=\"1\"/>"));

  SilentView view;
  DeviceCatalogue catalogue;
  PagePictures pictures;
  KeyboardLayout layout;
  Configuration config(dir.Path(), view, catalogue, nullptr);
  // This reader runs on every model load and writes into this layout and these pictures.
  config.SetModelSectionReader(KeyboardSectionReader(layout, pictures.All()));
  // ReadConfiguration already loads a model: the light page holds the two keys of big.xml and the
  // map holds its two light indexes.
  config.ReadConfiguration();
  ASSERT_EQ(pictures.lightPage.items.size(), 2u);
  EXPECT_EQ(layout.lightIndexes, (std::map<int, int>{{4, 3}, {5, 4}}));

  // Device type 100 is Small, whose one key has hex code 29 = 41. Code 41 replaces both of Big's
  // keys in the map and the grid.
  config.LoadModel(100);
  for (const RecordingPictureSink* sink : {&pictures.keyPage, &pictures.settingsPage}) {
    ASSERT_EQ(sink->items.size(), 1u);
    EXPECT_EQ(sink->items[0].label, "Esc");
    EXPECT_EQ(sink->pictures.back().image, "small.png");
  }
  // Small's menu lacks light_mode, so the light page ends up empty instead of keeping Big's keys.
  EXPECT_TRUE(pictures.lightPage.items.empty());
  EXPECT_EQ(layout.lightIndexes, (std::map<int, int>{{41, 0}}));
  Grid grid = EmptyGrid();
  grid[0][0] = 41;
  EXPECT_EQ(layout.grid, grid);
  EXPECT_EQ(layout.rowCount, 1);

  // A model whose file is missing keeps the layout that is loaded.
  config.LoadModel(300);
  // Device type 300 has no file, so the Small layout and its single item remain.
  EXPECT_EQ(layout.keys.size(), 1u);
  EXPECT_EQ(pictures.keyPage.items.size(), 1u);
}
