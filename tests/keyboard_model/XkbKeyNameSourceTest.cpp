/*
 * Checks that XkbKeyNameSource names Linux key codes by the unshifted symbols of an XKB layout. It
 * also checks that names change with the chosen or environment layout, and that VirtualKeyName
 * uses these names for recorded keys when given a source. The fixture builds a us source first and
 * skips each test when that fails.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>

#include "keyboard_model/KeyNames.h"
#include "platform/linux/XkbKeyNameSource.h"
#include "support/ScopedEnv.h"

// These need the system's XKB data (package xkb-data); without it no keymap
// can be built and the program names keys by its fixed English names.
class XkbKeyNames : public ::testing::Test {
 protected:
  void SetUp() override {
    m_us = platform::XkbKeyNameSource::Create("us", "");
    // A skip in SetUp stops the test body from running, so m_us is never null inside a test.
    if (!m_us) GTEST_SKIP() << "no XKB data on this system";
  }
  std::unique_ptr<platform::XkbKeyNameSource> m_us;
};

TEST_F(XkbKeyNames, NamesKeysByTheirUnshiftedSymbol) {
  const struct {
    int linux;
    const char* name;
  } cases[] = {
      {KEY_A, "A"},           {KEY_1, "1"},           {KEY_MINUS, "-"},          {KEY_SLASH, "/"},
      {KEY_ENTER, "Return"},  {KEY_SPACE, "space"},   {KEY_TAB, "Tab"},          {KEY_LEFTSHIFT, "Shift_L"},
      {KEY_F5, "F5"},         {KEY_DELETE, "Delete"}, {KEY_KP7, "KP_Home"},      {KEY_KPSLASH, "KP_Divide"},
      {KEY_PLAYPAUSE, "XF86AudioPlay"},
  };
  for (const auto& c : cases) EXPECT_EQ(m_us->KeyName(c.linux), c.name) << c.linux;
  // Codes the keymap does not cover, whether negative or large, give an empty name instead of
  // failing.
  for (const int unknown : {-1, 0x2FF, 0xFFFF, 0x10000}) EXPECT_EQ(m_us->KeyName(unknown), "") << unknown;
}

TEST_F(XkbKeyNames, FollowsTheChosenLayout) {
  const auto german = platform::XkbKeyNameSource::Create("de", "");
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->KeyName(KEY_Y), "Z");
  EXPECT_EQ(german->KeyName(KEY_SEMICOLON), "Ö");
  // An unknown layout makes Create return null rather than a source with wrong names.
  EXPECT_EQ(platform::XkbKeyNameSource::Create("no-such-layout", ""), nullptr);

  // The default is the layout the environment names.
  std::unique_ptr<platform::KeyNameSource> fromEnvironment;
  {
    // The variable is set only inside this block. The check after the block shows that the source
    // keeps the de layout after the variable is restored.
    ScopedEnv layout("XKB_DEFAULT_LAYOUT", "de");
    fromEnvironment = platform::XkbKeyNameSource::Create();
  }
  ASSERT_NE(fromEnvironment, nullptr);
  EXPECT_EQ(fromEnvironment->KeyName(KEY_Y), "Z");
}

TEST_F(XkbKeyNames, RecordedKeysTakeTheLayoutNames) {
  EXPECT_EQ(VirtualKeyName({256, 65, 30, 0}, KeyNameVariant::kRawInput, m_us.get()).name, "A");
  EXPECT_EQ(VirtualKeyName({256, 179, 0, 1}, KeyNameVariant::kRawInput, m_us.get()).name, "XF86AudioPlay");
  // With the same key and source, the hook-event variant keeps the program's own media-key name,
  // while the raw-input variant takes the layout's.
  EXPECT_EQ(VirtualKeyName({256, 179, 0, 1}, KeyNameVariant::kHookEvent, m_us.get()).name, "Play/Pause");
  // For this keypad key, though, the hook-event variant does take the layout name.
  EXPECT_EQ(VirtualKeyName({256, 36, 71, 0}, KeyNameVariant::kHookEvent, m_us.get()).name, "KP_Home");
}
