/*
 * Checks how key codes and recorded key events get display names. KeyCodeLabel reads a fixed
 * table. VirtualKeyName turns a recorded event into a normalised virtual key and a name, taking
 * the name from a fixed list for some keys and from a layout source for others. The layout is a
 * simulated source keyed by Linux input event codes, so a result shows whether its name came from
 * the layout or from the fixed list. An empty or null source checks the fallback names.
 */
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/KeyNames.h"
#include "platform/sim/SimKeyNameSource.h"

namespace {

// These are the message values for key down, key up and system key down, carried in the first
// field of a KeyEvent. Other message values are tested below as unnamed.
constexpr int kDown = 256;
constexpr int kUp = 257;
constexpr int kSysDown = 260;

// A layout that names keys the way an XKB keymap does, so that tests can
// tell a layout name from a fixed one.
platform::sim::SimKeyNameSource Layout() {
  // Pause_layout differs from the fixed name Pause, so a case expecting Pause proves that the
  // fixed name won over the layout.
  return platform::sim::SimKeyNameSource({
      {KEY_A, "A"},           {KEY_HOME, "Home"},        {KEY_KP7, "KP_Home"},     {KEY_INSERT, "Insert"},
      {KEY_KP0, "KP_Insert"}, {KEY_ENTER, "Return"},     {KEY_KPENTER, "KP_Enter"}, {KEY_PLAYPAUSE, "XF86AudioPlay"},
      {KEY_LEFTCTRL, "Control_L"}, {KEY_PAUSE, "Pause_layout"}, {KEY_VOLUMEUP, "XF86AudioRaiseVolume"},
  });
}

}  // namespace

// Unlisted codes give an empty string. Keypad codes 89 and 98 share the labels 1 and 0 with
// main-row codes 30 and 39, while keypad 88 is labelled Enter against 40's ENTER.
TEST(KeyCodeLabel, GivesTheFixedLabels) {
  const struct {
    int code;
    const char* label;
  } cases[] = {
      {4, "A"},     {29, "Z"},       {30, "1"},      {39, "0"},     {89, "1"},     {98, "0"},     {40, "ENTER"},
      {42, "backspace"}, {44, "SPACE"}, {49, "\\"}, {53, "~`"},    {57, "CAPS"},  {58, "F1"},    {69, "F12"},
      {70, "PRTSC"}, {72, "PASE"},   {75, "PG UP"},  {82, "UP"},    {83, "NumLock"}, {88, "Enter"}, {99, "."},
      {101, "MENU"}, {175, "FN"},    {224, "CTRL"},  {227, "WIN"},  {230, "RALT"},
      // Codes the table does not list have no label.
      {231, ""},    {50, ""},        {100, ""},      {0, ""},       {3, ""},       {104, ""},     {232, ""},
      {255, ""},    {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodeLabel(c.code), c.label) << c.code;
}

TEST(VirtualKeyName, NamesAndNormalisesRecordedEvents) {
  const auto layout = Layout();
  const auto hook = KeyNameVariant::kHookEvent;
  const auto raw = KeyNameVariant::kRawInput;
  // The hook variant moves non-extended Home and Enter to their keypad virtual keys (36 to 103, 13
  // to 108); raw input does not. Generic Ctrl, Shift and Alt become 162, 160 and 164 in both
  // variants. Media keys get fixed English names from the hook but layout names from raw input.
  const struct {
    const char* what;
    KeyNameVariant variant;
    KeyEvent event;
    int vk;
    const char* name;
  } cases[] = {
      {"letter from the layout", hook, {kDown, 65, 30, 0}, 65, "A"},
      {"keypad 7 without Num Lock, press", hook, {kDown, 36, 71, 0}, 103, "KP_Home"},
      {"keypad 7 without Num Lock, release", hook, {kUp, 36, 71, 128}, 103, "KP_Home"},
      {"the Home key is extended and stays Home", hook, {kDown, 36, 71, 1}, 36, "Home"},
      {"raw input does not fix the keypad", raw, {kDown, 36, 71, 0}, 36, "Home"},
      {"keypad Enter", hook, {kDown, 13, 28, 1}, 108, "KP_Enter"},
      {"keypad Enter, release", hook, {kUp, 13, 28, 129}, 108, "KP_Enter"},
      {"main Enter", hook, {kDown, 13, 28, 0}, 13, "Return"},
      {"Insert is not named like keypad 0", hook, {kDown, 45, 82, 1}, 45, "Insert"},
      {"generic Ctrl, hook", hook, {kDown, 17, 29, 0}, 162, "Ctrl"},
      {"generic Ctrl, raw", raw, {kDown, 17, 29, 0}, 162, "Ctrl"},
      {"generic Shift", raw, {kUp, 16, 42, 0}, 160, "Shift"},
      {"generic Alt as system key", hook, {kSysDown, 18, 56, 32}, 164, "Alt"},
      {"left Ctrl keeps its fixed name", raw, {kDown, 162, 29, 0}, 162, "Ctrl"},
      {"right Alt", hook, {kDown, 165, 56, 1}, 165, "RAlt"},
      {"Pause is fixed", raw, {kDown, 19, 69, 0}, 19, "Pause"},
      {"Print Screen", hook, {kDown, 44, 55, 1}, 44, "Print Screen"},
      {"Windows", hook, {kDown, 91, 91, 1}, 91, "Windows"},
      {"right Windows", raw, {kDown, 92, 92, 1}, 92, "RWindows"},
      {"Application", hook, {kDown, 93, 93, 1}, 93, "Application"},
      {"Num Lock", raw, {kDown, 144, 69, 1}, 144, "Num Lock"},
      {"media key, hook", hook, {kDown, 179, 0, 1}, 179, "Play/Pause"},
      {"media key, raw", raw, {kDown, 179, 0, 1}, 179, "XF86AudioPlay"},
      {"volume up, hook", hook, {kDown, 175, 0, 1}, 175, "Vol Up"},
      {"web back, hook", hook, {kDown, 166, 0, 1}, 166, "Web-Backward"},
      {"calculator, hook", hook, {kDown, 183, 0, 1}, 183, "Calculator"},
  };
  // Every case must come back named, and the name is compared exactly, so any change to a layout
  // or fixed name shows up here.
  for (const auto& c : cases) {
    const NamedKey named = VirtualKeyName(c.event, c.variant, &layout);
    EXPECT_TRUE(named.named) << c.what;
    EXPECT_EQ(named.virtualKey, c.vk) << c.what;
    EXPECT_EQ(named.name, c.name) << c.what;
  }
}

TEST(VirtualKeyName, OnlyKeyDownAndUpEventsWithAVirtualKeyAreNamed) {
  const auto layout = Layout();
  // Messages other than key down, key up and system key down are never named, even with a valid
  // virtual key.
  for (const int message : {0, 255, 258, 259, 262, 512}) {
    EXPECT_FALSE(VirtualKeyName({message, 65, 30, 0}, KeyNameVariant::kHookEvent, &layout).named) << message;
  }
  // A zero virtual key stays unnamed for raw input and for an extended hook event.
  EXPECT_FALSE(VirtualKeyName({kDown, 0, 30, 0}, KeyNameVariant::kRawInput, &layout).named);
  EXPECT_FALSE(VirtualKeyName({kDown, 0, 30, 1}, KeyNameVariant::kHookEvent, &layout).named);
  // A keypad scan code names the key even when the hook reported no virtual key.
  EXPECT_EQ(VirtualKeyName({kDown, 0, 71, 0}, KeyNameVariant::kHookEvent, &layout).virtualKey, 103);
}

// Sweeps virtual keys 0 to 1023 with an empty source and with no source at all, so every key that
// has a key code needs a fallback name in both variants.
TEST(VirtualKeyName, EveryKeyWithAKeyCodeHasANameWhateverTheLayout) {
  const platform::sim::SimKeyNameSource empty;
  for (const platform::KeyNameSource* layout : {static_cast<const platform::KeyNameSource*>(&empty),
                                                 static_cast<const platform::KeyNameSource*>(nullptr)}) {
    for (int vk = 0; vk < 1024; ++vk) {
      if (VirtualKeyToKeyCode(vk) == kKeyCodeNone) continue;
      for (const auto variant : {KeyNameVariant::kHookEvent, KeyNameVariant::kRawInput}) {
        // Flags 1 marks the event as extended, as in the Home case above, and the scan code 0
        // gives the hook no keypad key to move to.
        const NamedKey named = VirtualKeyName({kDown, vk, 0, 1}, variant, layout);
        EXPECT_TRUE(named.named) << vk;
        EXPECT_FALSE(named.name.empty()) << vk;
      }
    }
  }
  // Without a layout name the key's English name stands in.
  EXPECT_EQ(LayoutKeyName(65, nullptr), "A");
  // An empty layout falls back the same way a null one does: 34 gives Page Down and 179 gives
  // Play/Pause.
  EXPECT_EQ(LayoutKeyName(34, &empty), "Page Down");
  EXPECT_EQ(LayoutKeyName(179, &empty), "Play/Pause");
  // A virtual key without key code and unknown to the layout stays unnamed.
  EXPECT_EQ(VirtualKeyName({kDown, 12, 76, 0}, KeyNameVariant::kRawInput, &empty).name, "");
}
