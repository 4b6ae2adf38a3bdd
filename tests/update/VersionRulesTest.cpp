#include "update/VersionRules.h"

#include <gtest/gtest.h>

namespace {

TEST(VersionRulesTest, SoftwareUpdateIsDueOnlyForANewerOrDifferentlyShapedVersion) {
  struct Case {
    const char* current;
    const char* offered;
    bool due;
  };
  const Case cases[] = {
      {"1.0.5", "1.0.6", true},
      {"1.0.6", "1.0.5", false},
      {"1.0.5", "1.0.5.1", true},  // a different number of parts always is
      {"1.0.5.1", "1.0.5", true},
      {"1.0.5", "1.0.5", false},
      {"1.9.0", "1.10.0", true},    // parts compare as numbers, not as text
      {"1.10.0", "1.9.0", false},
      {"2.0.0", "1.9.9", false},    // the first differing part decides
      {"1.0.5", "1.0.6beta", true},  // leading digits of a part
      {"1.0.5", "", false},          // not an accepted text
      {"1.0.5", "1.0.6.00000", false},  // 11 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoftwareUpdateDue(c.current, c.offered), c.due) << c.current << " -> " << c.offered;
  }
}

TEST(VersionRulesTest, VersionTextsAreAcceptedWithOneToTenCharacters) {
  EXPECT_FALSE(IsAcceptedVersionText(""));
  EXPECT_TRUE(IsAcceptedVersionText("1"));
  EXPECT_TRUE(IsAcceptedVersionText("1.23.456.7"));
  EXPECT_FALSE(IsAcceptedVersionText("1.23.456.78"));
}

TEST(VersionRulesTest, FirmwareVersionIsReadAsItsHexDigitsInDecimal) {
  struct Case {
    int device;
    int decimal;
    const char* offered;
    bool due;
  };
  const Case cases[] = {
      {0x105, 105, "106", true},
      {0x10A, 10, "106", true},  // a hex letter ends the number
      {0x106, 106, "106", false},
      {0x107, 107, "106", false},
      {0xA0, 0, "1", true},
      {-1, -1, "106", false},    // no version could be read
      {0x105, 105, "", false},   // not an accepted text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirmwareVersionAsDecimal(c.device), c.decimal) << std::hex << c.device;
    EXPECT_EQ(FirmwareUpdateDue(c.device, c.offered), c.due) << std::hex << c.device << " -> " << c.offered;
  }
}

}  // namespace
