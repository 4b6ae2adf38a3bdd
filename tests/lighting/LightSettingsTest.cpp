/*
 * Tests the light-row helpers. EnsureLightSettings seeds one row per model effect and marks the
 * default mode active. StoredDirection maps a direction by device type. SetAreaColour and
 * AreaColour keep area colours as four-bit fields inside a row's speed, direction and colorindex.
 * ClampColourComponent turns typed text into a byte. The store tests run on the StoreTest
 * fixture's m_store.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "keyboard_model/ModelState.h"
#include "lighting/LightSettings.h"
#include "tests/storage/StoreTestSupport.h"

namespace {

// Three effects as the K7 model lists them, with a default mode that is not
// the first one, so "the first row" and "the default row" differ.
ModelState ThreeEffectModel() {
  ModelState model;
  model.deviceType = 201;
  model.defaultMode = 8;
  model.defaultBrightness = 3;
  model.defaultSpeed = 1;
  // Each entry gives a name, a mode and an attribute, and the attribute becomes the seeded row's
  // config_func.
  model.lightModes = {{"801", 1, 0x67}, {"808", 8, 0x101}, {"810", 10, 0x200}};
  return model;
}

// Mirrors a seeded row: the model's default brightness 3 and speed 1, colourful, colour 0x0000FF.
// Status 1 marks the row of the default mode.
LightSetting FreshRow(const std::string& name, int mode, int attribute, int status) {
  LightSetting row;
  row.profile = 1;
  row.name = name;
  row.mode = mode;
  row.brightness = 3;
  row.speed = 1;
  row.colorful = 1;
  row.color_value = 0x0000FF;
  row.config_func = attribute;
  row.status = status;
  return row;
}

class LightRows : public StoreTest {};

}  // namespace

TEST_F(LightRows, AFreshStoreGetsOneRowPerEffectWithTheDefaultsAndTheDefaultModeActive) {
  ASSERT_TRUE(EnsureLightSettings(m_store, ThreeEffectModel()));

  std::vector<LightSetting> rows;
  m_store.GetLightSettings(1, rows);
  const std::vector<LightSetting> expected = {FreshRow("801", 1, 0x67, 0), FreshRow("808", 8, 0x101, 1),
                                              FreshRow("810", 10, 0x200, 0)};
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    LightSetting want = expected[i];
    // The row id is copied over so that every other field is compared exactly.
    want.light_id = rows[i].light_id;  // the store numbers its rows
    EXPECT_EQ(rows[i], want) << "row " << i;
  }
  EXPECT_EQ(m_store.GetActiveLightMode(1), 8);
}

TEST_F(LightRows, ExistingRowsAreLeftAsTheUserChangedThem) {
  ASSERT_TRUE(EnsureLightSettings(m_store, ThreeEffectModel()));
  LightSetting changed = FreshRow("801", 1, 0x67, 0);
  changed.brightness = 1;
  changed.color_value = 0x00FF00;
  ASSERT_TRUE(m_store.UpdateLightSetting(1, 1, changed));
  ASSERT_TRUE(m_store.SetActiveLightMode(1, 1));
  // The snapshot of every table shows that a second seeding neither resets the user's row nor
  // moves the active mode.
  const Rows before = DumpTables(m_store);

  EXPECT_TRUE(EnsureLightSettings(m_store, ThreeEffectModel()));
  EXPECT_EQ(DumpTables(m_store), before);
}

TEST_F(LightRows, AModelWithoutEffectsLeavesNoRows) {
  ModelState model = ThreeEffectModel();
  model.lightModes.clear();
  // An empty effect list reports failure instead of seeding nothing successfully.
  EXPECT_FALSE(EnsureLightSettings(m_store, model));
  EXPECT_EQ(m_store.CountLightSettings(1), 0);
}

TEST(LightDirection, FeatureFamilyNumbersTakeOneAndTwoTheOthersZeroAndOne) {
  const struct {
    int deviceType;
    int left, right;
  } cases[] = {{0, 0, 1}, {100, 0, 1}, {199, 0, 1}, {200, 1, 2}, {201, 1, 2}, {299, 1, 2}, {300, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(StoredDirection(c.deviceType, true), c.left) << c.deviceType;
    EXPECT_EQ(StoredDirection(c.deviceType, false), c.right) << c.deviceType;
  }
}

TEST(CustomAreas, EachAreaWritesItsOwnHalfByteAndKeepsTheRest) {
  // Every field starts with both halves of its low byte and a higher bit set,
  // so a write that touches the wrong half or the wrong bits shows.
  LightSetting start;
  start.speed = 0x1A5;
  start.direction = 0x2B6;
  start.colorindex = 0x3C7;
  // Brightness is set so that an area write reaching it would also show.
  start.brightness = 4;
  const struct {
    int area;
    int colour;
    // In the case of area 2 with colour 0, direction 0x2B6 becomes 0x206, since bits 4–7 are
    // replaced and the rest are kept. In the case of area 4 with colour 5, colorindex 0x3C7
    // becomes 0x357.
    int speed, direction, colorindex;
  } cases[] = {
      {0, 6, 0x165, 0x2B6, 0x3C7},  {1, 3, 0x1A5, 0x2B3, 0x3C7},     {2, 0, 0x1A5, 0x206, 0x3C7},
      {3, 2, 0x1A5, 0x2B6, 0x3C2},  {4, 5, 0x1A5, 0x2B6, 0x357},     {5, 1, 0x115, 0x2B6, 0x3C7},
      {2, 0x17, 0x1A5, 0x276, 0x3C7},  // only four bits are written
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "area " << c.area << " colour " << c.colour);
    LightSetting row = start;
    SetAreaColour(row, c.area, c.colour);
    LightSetting expected = start;
    expected.speed = c.speed;
    expected.direction = c.direction;
    expected.colorindex = c.colorindex;
    EXPECT_EQ(row, expected);
    // Reading back gives only the low four bits, so 0x17 reads as 7.
    EXPECT_EQ(AreaColour(row, c.area), c.colour & 0xF);
  }
}

TEST(CustomAreas, AreasOutsideTheSixChangeNothing) {
  LightSetting row;
  row.speed = 0x1A5;
  row.direction = 0x2B6;
  row.colorindex = 0x3C7;
  const LightSetting before = row;
  // Each area outside 0 to 5, including INT_MAX, leaves the row as it was and reads as 0.
  for (int area : {-1, 6, INT_MAX}) {
    SetAreaColour(row, area, 3);
    EXPECT_EQ(row, before) << area;
    EXPECT_EQ(AreaColour(row, area), 0) << area;
  }
}

TEST(ColourComponent, TypedTextIsClampedToAByteAndNonNumbersCountAsZero) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"0", 0},     {"7", 7},     {"007", 7},   {"255", 255}, {"256", 255}, {"300", 255},
      {"", 0},      {"abc", 0},   {"12a", 0},   {"-5", 0},    {" 12", 0},
      {"1234567890123456789012345678901234567890", 255},  // far past any integer type
      {"9999999999999999999999x", 0},                     // a late non-digit still counts
  };
  // Only plain digit strings count, with leading zeros allowed. A sign, a space or any non-digit
  // gives 0, and any value above 255, even one too long for an integer type, gives 255.
  for (const auto& c : cases) EXPECT_EQ(ClampColourComponent(c.text), c.expected) << '"' << c.text << '"';
}
