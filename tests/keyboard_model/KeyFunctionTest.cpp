/*
 * Checks the pure key-function rules of the keyboard model: how a virtual key maps to a key code,
 * when a key function is worth storing, how a chooser item becomes a function and back, which
 * software action each function type triggers, and which press and release steps a shortcut sends.
 * Each test builds its values directly and compares results, so no device or window takes part.
 * The case tables are the behaviour a change must keep passing.
 */
#include <gtest/gtest.h>

#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/KeyFunction.h"

// Each virtual key is checked on its own. For example, 65 gives key code 4, 136 and 139 map to
// themselves, and 140 gives 0 like any unlisted key.
TEST(VirtualKeyToKeyCode, ConvertsTheListedVirtualKeys) {
  const struct {
    int vk, code;
  } cases[] = {
      {65, 4},   {90, 29},   {49, 30},  {57, 38},  {48, 39},  {13, 40},  {108, 88},  {96, 98},   {97, 89},
      {105, 97}, {110, 99},  {112, 58}, {123, 69}, {124, 104}, {135, 115}, {136, 136}, {139, 139}, {140, 0},
      {44, 70},  {19, 72},   {45, 73},  {46, 76},  {33, 75},  {34, 78},  {37, 80},   {40, 81},   {666, 50},
      {226, 100}, {93, 101}, {254, 175}, {162, 224}, {160, 225}, {164, 226}, {91, 227}, {163, 228}, {161, 229},
      {165, 230}, {92, 231}, {166, 243}, {179, 238}, {183, 242}, {182, 249},
      // Generic modifiers and anything unlisted have no key code.
      {16, 0},   {17, 0},    {18, 0},   {0, 0},    {1, 0},    {12, 0},   {184, 0},   {255, 0},   {-65, 0},
  };
  // The streamed virtual key names the failing row, because one loop runs every case.
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyToKeyCode(c.vk), c.code) << "vk " << c.vk;
}

// Storing depends only on the value and the modifier mask, not on the type or label. A key
// function with value 0 and a label is therefore not stored, while one with only kModifierCtrl is.
TEST(KeyFunction, StoredOnlyWithAValueOrAModifierMask) {
  EXPECT_TRUE(IsStoredFunction({kFunctionDisabled, 1, 0, 0, "Disabled"}));
  EXPECT_FALSE(IsStoredFunction({kFunctionKey, 0, 0, 0, "x"}));
  EXPECT_FALSE(IsStoredFunction({kFunctionDefault, 0, 0, 0, ""}));
  EXPECT_TRUE(IsStoredFunction({kFunctionKey, 0, kModifierCtrl, 0, ""}));
}

// Chooser data below 500 gives a key function and 500 or above gives a consumer function. The
// other two numbers and the label are carried into the function as given.
TEST(KeyFunction, ChosenChooserItemGivesKeyOrConsumerFunction) {
  EXPECT_EQ(FunctionForChooserItem(74, 0, 0, "Home"), (KeyFunction{kFunctionKey, 74, 0, 0, "Home"}));
  EXPECT_EQ(FunctionForChooserItem(238, 0, 0, "Play/Pause"), (KeyFunction{kFunctionKey, 238, 0, 0, "Play/Pause"}));
  // 499 is the highest data value that still gives a key function.
  EXPECT_EQ(FunctionForChooserItem(499, 0, 0, "x").macro_type, kFunctionKey);
  EXPECT_EQ(FunctionForChooserItem(500, 3, 0, "x"), (KeyFunction{kFunctionConsumer, 500, 3, 0, "x"}));
}

TEST(KeyFunction, ReselectsTheChooserItemItCameFrom) {
  // This is a round trip: a function built from a chooser item must match that item and return the
  // same item key, for key and consumer data alike.
  for (const int data : {4, 74, 238, 500, 777}) {
    const KeyFunction f = FunctionForChooserItem(data, 0, 0, "label");
    EXPECT_TRUE(SelectsChooserItem(f, data, 0, 0)) << data;
    EXPECT_EQ(ChooserItemFor(f), (ChooserItemKey{data, 0, 0})) << data;
  }
  const KeyFunction a{kFunctionKey, 4, 0, 0, "A"};
  // A match needs the value and both further fields to be equal, so changing either one breaks it.
  EXPECT_FALSE(SelectsChooserItem(a, 4, 1, 0));
  EXPECT_FALSE(SelectsChooserItem(a, 5, 0, 0));
  // A type-2 function imported with a modifier mask matches no built-in item.
  EXPECT_FALSE(SelectsChooserItem({kFunctionKey, 4, kModifierShift, 0, ""}, 4, 0, 0));
  // Only key and consumer functions stand for a chooser item.
  for (const int type : {kFunctionDefault, kFunctionDisabled, kFunctionMacro, kFunctionMouse, kFunctionMultimedia,
                         kFunctionShortcut, kFunctionLaunch, kFunctionWebPage, kFunctionText, kFunctionProfile}) {
    // Every other type reports no match and an empty item key, even when its value equals a
    // chooser item's data.
    const KeyFunction f{type, 4, 0, 0, ""};
    EXPECT_FALSE(SelectsChooserItem(f, 4, 0, 0)) << type;
    EXPECT_EQ(ChooserItemFor(f), ChooserItemKey{}) << type;
  }
}

TEST(KeyFunction, DecidesTheSoftwareActionByType) {
  using A = KeyAction;
  // Key values up to 231 go out unchanged as keyboard usages. Values 232 to 249 become consumer
  // usages, such as 238 giving 0xCD and 249 giving 0x194, while 250 and above, 0 and negatives
  // give nothing. Mouse values are remapped (1 to 0, 3 to 1, 2 to 2, 8 to 3, 7 to 4) and 5 has no
  // button. Macros and shortcuts 1 to 15 carry their value with the flag set, and shortcut 16
  // gives nothing.
  const struct {
    KeyFunction f;
    KeyAction action;
  } cases[] = {
      {{kFunctionKey, 4, 0, 0, ""}, {A::kKeyboardUsage, 4}},
      {{kFunctionKey, 231, 0, 0, ""}, {A::kKeyboardUsage, 231}},
      // The modifier mask is not pressed: only the key itself.
      {{kFunctionKey, 4, kModifierCtrl | kModifierShift, 0, ""}, {A::kKeyboardUsage, 4}},
      {{kFunctionKey, 238, 0, 0, ""}, {A::kConsumerUsage, 0xCD}},
      {{kFunctionKey, 232, 0, 0, ""}, {A::kConsumerUsage, 0x183}},
      {{kFunctionKey, 249, 0, 0, ""}, {A::kConsumerUsage, 0x194}},
      // Values outside the key and media codes send nothing (a negative one
      // would index the report bitmap out of range).
      {{kFunctionKey, 250, 0, 0, ""}, {}},
      {{kFunctionKey, 0, kModifierCtrl, 0, ""}, {}},
      {{kFunctionKey, -3, 0, 0, ""}, {}},
      {{kFunctionMouse, 1, 0, 0, ""}, {A::kMouseButton, 0}},
      {{kFunctionMouse, 2, 0, 0, ""}, {A::kMouseButton, 2}},
      {{kFunctionMouse, 3, 0, 0, ""}, {A::kMouseButton, 1}},
      {{kFunctionMouse, 7, 0, 0, ""}, {A::kMouseButton, 4}},
      {{kFunctionMouse, 8, 0, 0, ""}, {A::kMouseButton, 3}},
      {{kFunctionMouse, 5, 0, 0, ""}, {}},
      {{kFunctionMacro, 12, 0, 0, ""}, {A::kQueueMacro, 12, true}},
      {{kFunctionShortcut, 13, 0, 0, ""}, {A::kShortcut, 13, true}},
      {{kFunctionShortcut, 16, 0, 0, ""}, {}},
      {{kFunctionDefault, 4, 0, 0, ""}, {}},
      {{kFunctionDisabled, 1, 0, 0, ""}, {}},
      {{kFunctionMultimedia, 1, 0, 0, ""}, {}},
      {{kFunctionLaunch, 1, 0, 0, ""}, {}},
      {{kFunctionWebPage, 1, 0, 0, ""}, {}},
      {{kFunctionText, 1, 0, 0, ""}, {}},
      {{kFunctionProfile, 1, 0, 0, ""}, {}},
      {{kFunctionConsumer, 500, 0, 0, ""}, {}},
      {{4, 4, 0, 0, ""}, {}},
  };
  // The actual kind and value are printed on failure so they show next to the function that
  // produced them.
  for (const auto& c : cases) {
    const KeyAction got = DecideKeyAction(c.f);
    EXPECT_EQ(got, c.action) << "type " << c.f.macro_type << " value " << c.f.macro_value << " → kind " << got.kind
                             << " value " << got.value;
  }
}

TEST(KeyFunction, ShortcutsPressTheirChordAndReleaseEverything) {
  // Keys are pressed in chord order and released in reverse. Shortcut 1 presses 0xE0 then 0x04,
  // and releases 0x04 first.
  EXPECT_EQ(ShortcutSteps(1), (std::vector<KeyStep>{{0xE0, true}, {0x04, true}, {0x04, false}, {0xE0, false}}));
  EXPECT_EQ(ShortcutSteps(10), (std::vector<KeyStep>{{0xE2, true}, {0x2B, true}, {0x2B, false}, {0xE2, false}}));
  // Shortcut 13 holds three keys, so the release order mirrors all three presses.
  EXPECT_EQ(ShortcutSteps(13), (std::vector<KeyStep>{{0xE2, true}, {0x2C, true}, {0x1B, true}, {0x1B, false},
                                                     {0x2C, false}, {0xE2, false}}));
  EXPECT_EQ(ShortcutSteps(14)[2], (KeyStep{0x11, true}));
  // Values outside 1 to 15 give no steps, which matches DecideKeyAction sending nothing for
  // shortcut 16.
  EXPECT_TRUE(ShortcutSteps(0).empty());
  EXPECT_TRUE(ShortcutSteps(16).empty());
  // No shortcut may leave a key held on the virtual keyboard.
  for (const ShortcutChord& chord : ShortcutChords()) {
    // Each press adds one and each release subtracts one, so any count left over means a key would
    // stay down.
    int held = 0;
    for (const KeyStep& step : ShortcutSteps(chord.value)) held += step.pressed ? 1 : -1;
    EXPECT_EQ(held, 0) << chord.value;
    // A chord's text id is 700 plus its value, so shortcut 1 uses 701.
    EXPECT_EQ(ShortcutTextId(chord.value), 700 + chord.value);
  }
  // The chord list has exactly fifteen entries; adding or removing one needs this count changed.
  EXPECT_EQ(ShortcutChords().size(), 15u);
}
