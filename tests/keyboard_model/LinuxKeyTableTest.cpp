/*
 * Checks the conversions among the program's key codes, Linux input-event codes, virtual-key
 * numbers, consumer usages and mouse report bits. Tests compare the conversion functions with
 * hand-listed triples and with KeyCodeTable itself. They cover round trips for chosen keys, 0 or
 * -1 for unknown input, unique table rows, agreement with the media table, and a full round trip
 * for every code the key-function chooser offers. The tests share no state; each reads the same
 * static tables.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <map>
#include <set>

#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/KeyFunction.h"
#include "keyboard_model/LinuxKeyTable.h"

namespace {

// The item codes of the key-function chooser: its media row and its small
// keyboard, row by row.
constexpr int kChooserCodes[] = {
    249, 242, 240, 232, 238, 236, 237, 239, 233, 234, 235, 241, 246, 245, 243, 244, 248, 247,
    41,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,
    53,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  45,  46,  42,  73,  74,  75,  83,  84,  85,  86,
    43,  20,  26,  8,   21,  23,  28,  24,  12,  18,  19,  47,  48,  49,  76,  77,  78,  95,  96,  97,  87,
    57,  4,   22,  7,   9,   10,  11,  13,  14,  15,  51,  52,  40,  92,  93,  94,
    225, 29,  27,  6,   25,  5,   17,  16,  54,  55,  56,  229, 82,  89,  90,  91,  88,
    224, 227, 226, 44,  230, 231, 101, 228, 80,  81,  79,  98,  99,
};

}  // namespace

// Each row fixes one key in all three numberings, and the five checks test each direction on its
// own, so a conversion that is right only one way still fails.
TEST(LinuxKeyTable, RelatesTheThreeNumberings) {
  const struct {
    int code, linux, vk;
  } cases[] = {
      {4, KEY_A, 65},           {29, KEY_Z, 90},         {30, KEY_1, 49},          {39, KEY_0, 48},
      {40, KEY_ENTER, 13},      {88, KEY_KPENTER, 108},  {70, KEY_SYSRQ, 44},      {72, KEY_PAUSE, 19},
      {73, KEY_INSERT, 45},     {98, KEY_KP0, 96},       {95, KEY_KP7, 103},       {99, KEY_KPDOT, 110},
      {100, KEY_102ND, 226},    {101, KEY_COMPOSE, 93},  {104, KEY_F13, 124},      {115, KEY_F24, 135},
      {137, KEY_YEN, 137},      {175, KEY_FN, 254},      {224, KEY_LEFTCTRL, 162}, {231, KEY_RIGHTMETA, 92},
      {238, KEY_PLAYPAUSE, 179}, {232, KEY_CONFIG, 181}, {249, KEY_FILE, 182},     {243, KEY_BACK, 166},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCodeToLinux(c.code), c.linux) << c.code;
    EXPECT_EQ(LinuxToKeyCode(c.linux), c.code) << c.code;
    EXPECT_EQ(KeyCodeToVirtualKey(c.code), c.vk) << c.code;
    EXPECT_EQ(VirtualKeyToLinux(c.vk), c.linux) << c.code;
    EXPECT_EQ(LinuxToVirtualKey(c.linux), c.vk) << c.code;
  }
  // Consumer usages and mouse bits have their own converters. A key that is not a media key gives
  // usage 0, and one that is not a mouse button gives bit -1.
  EXPECT_EQ(ConsumerUsageToLinux(0xCD), KEY_PLAYPAUSE);
  EXPECT_EQ(LinuxToConsumerUsage(KEY_VOLUMEUP), 0xE9);
  EXPECT_EQ(LinuxToConsumerUsage(KEY_A), 0);
  EXPECT_EQ(MouseBitToLinux(1), BTN_RIGHT);
  EXPECT_EQ(LinuxToMouseBit(BTN_SIDE), 3);
  EXPECT_EQ(LinuxToMouseBit(KEY_A), -1);
  // LinuxToVirtualKey also covers mouse buttons, not only keyboard keys.
  EXPECT_EQ(LinuxToVirtualKey(BTN_MIDDLE), 4);
  // Nothing matches "none" or unknown values.
  EXPECT_EQ(KeyCodeToLinux(0), 0);
  EXPECT_EQ(LinuxToKeyCode(0), 0);
  // KEY_POWER and BTN_LEFT are real Linux codes with no key code, so the lookup gives 0 instead of
  // failing.
  EXPECT_EQ(LinuxToKeyCode(KEY_POWER), 0);
  EXPECT_EQ(KeyCodeToLinux(255), 0);
  EXPECT_EQ(VirtualKeyToLinux(16), 0);
  EXPECT_EQ(LinuxToKeyCode(BTN_LEFT), 0);
  // Mouse bits -1 and 5 have no Linux button and give 0.
  EXPECT_EQ(MouseBitToLinux(-1), 0);
  EXPECT_EQ(MouseBitToLinux(5), 0);
}

// Key code 50 is sent to Linux as KEY_BACKSLASH, but KEY_BACKSLASH reads back as 49, so this one
// key does not round-trip; its virtual key is 666.
TEST(LinuxKeyTable, NonUsHashIsReportedAsBackslashAndReadBackAsBackslash) {
  EXPECT_EQ(KeyCodeToLinux(50), KEY_BACKSLASH);
  EXPECT_EQ(KeyCodeToVirtualKey(50), 666);
  EXPECT_EQ(LinuxToKeyCode(KEY_BACKSLASH), 49);
}

// The table is an independent transcription of the key codes; it must agree
// with the virtual-key conversion everywhere, both ways.
TEST(LinuxKeyTable, AgreesWithTheVirtualKeyConversion) {
  // Only virtual keys that map to a key code must map back; values from -1 to 1023 that map to
  // kKeyCodeNone are skipped, not checked.
  for (int vk = -1; vk < 1024; ++vk) {
    const int code = VirtualKeyToKeyCode(vk);
    if (code != kKeyCodeNone) {
      EXPECT_EQ(KeyCodeToVirtualKey(code), vk) << "vk " << vk;
    }
  }
  // The reverse direction: each row with both a key code and a virtual key must be found again by
  // its virtual key.
  for (const KeyCodeEntry& e : KeyCodeTable()) {
    if (e.keyCode != 0 && e.virtualKey != 0) {
      EXPECT_EQ(VirtualKeyToKeyCode(e.virtualKey), e.keyCode) << e.name;
    }
  }
}

// Within each of these columns a value may appear in at most one row; a zero field, or a negative
// mouse bit, means the row has no such value and is not counted.
TEST(LinuxKeyTable, RowsAreUniqueAndMediaRowsMatchTheMediaTable) {
  std::set<int> codes, vks, usages, bits;
  std::map<int, int> linuxCodes;
  for (const KeyCodeEntry& e : KeyCodeTable()) {
    // Every row needs a Linux code and a name, including rows that have no key code.
    EXPECT_NE(e.linuxCode, 0) << e.name;
    EXPECT_NE(std::string(e.name), "") << e.keyCode;
    if (e.keyCode) {
      EXPECT_TRUE(codes.insert(e.keyCode).second) << e.name;
    }
    if (e.virtualKey) {
      EXPECT_TRUE(vks.insert(e.virtualKey).second) << e.name;
    }
    if (e.consumerUsage) {
      EXPECT_TRUE(usages.insert(e.consumerUsage).second) << e.name;
    }
    if (e.mouseBit >= 0) {
      EXPECT_TRUE(bits.insert(e.mouseBit).second) << e.name;
    }
    // Linux codes are counted in a map rather than a set because KEY_BACKSLASH may appear in two
    // rows, for key codes 49 and 50.
    ++linuxCodes[e.linuxCode];
  }
  for (const auto& [linux, count] : linuxCodes) {
    EXPECT_TRUE(count == 1 || linux == KEY_BACKSLASH) << "Linux code " << linux << " in " << count << " rows";
  }
  // Each media key must be a table row with the same usage, virtual key and name, so the two lists
  // cannot drift apart.
  for (const MediaKey& media : MediaKeys()) {
    const KeyCodeEntry* e = FindByKeyCode(media.code);
    ASSERT_NE(e, nullptr) << media.name;
    EXPECT_EQ(e->consumerUsage, media.consumerUsage) << media.name;
    EXPECT_EQ(e->virtualKey, media.virtualKey) << media.name;
    EXPECT_STREQ(e->name, media.name);
  }
  // Every mouse value's report bit needs a Linux button.
  for (const MouseValue& mouse : MouseValues()) EXPECT_NE(MouseBitToLinux(mouse.reportBit), 0) << mouse.value;
}

TEST(LinuxKeyTable, EveryChooserCodeConvertsBothWays) {
  // The count guards the chooser table itself: an entry dropped or added changes it from 122.
  EXPECT_EQ(std::size(kChooserCodes), 122u);
  for (const int code : kChooserCodes) {
    const int linux = KeyCodeToLinux(code);
    EXPECT_NE(linux, 0) << code;
    EXPECT_EQ(LinuxToKeyCode(linux), code) << code;
    const int vk = KeyCodeToVirtualKey(code);
    EXPECT_NE(vk, 0) << code;
    EXPECT_EQ(VirtualKeyToKeyCode(vk), code) << code;
    // Both ways to a virtual key, directly from the key code or through the Linux code, must give
    // the same number.
    EXPECT_EQ(LinuxToVirtualKey(linux), vk) << code;
  }
}
