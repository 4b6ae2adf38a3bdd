#pragma once

#include <span>
#include <string>
#include <vector>

// What a key does. The five fields are stored in the key's row of
// t_key_macro_data under the same names, written to profile files and shown
// in the key tips; macro_type says how to read the values.
struct KeyFunction {
  int macro_type = 0;
  int macro_value = 0;
  int macro_value2 = 0;
  int macro_value3 = 0;  // 0 for every function the program creates
  std::string macro_desc{};
  bool operator==(const KeyFunction&) const = default;
};

// Values of macro_type. There is no type 4.
enum KeyFunctionType : int {
  kFunctionDefault = 0,     // the key's own function; never stored as a row
  kFunctionDisabled = 1,    // macro_value 1
  kFunctionKey = 2,         // macro_value: key code 4–231 or media code 232–249; macro_value2: modifier mask
  kFunctionMacro = 3,       // macro_value: macro id
  kFunctionMouse = 5,       // macro_value: mouse value (MouseValues)
  kFunctionMultimedia = 6,  // macro_value: multimedia value 1–7 (MultimediaValues)
  kFunctionShortcut = 7,    // macro_value: shortcut 1–15 (ShortcutChords)
  kFunctionLaunch = 8,      // macro_value: id of a KeyOtherData row (program path)
  kFunctionWebPage = 9,     // macro_value: id of a KeyOtherData row (address)
  kFunctionText = 10,       // macro_value: id of a KeyOtherData row (text)
  kFunctionProfile = 11,    // macro_value: id of a KeyOtherData row (profile id)
  kFunctionConsumer = 12,   // macro_value: chooser item data of 500 or more
};

// Language text (section KB.DIALOG) that describes a disabled key.
constexpr int kDisabledTextId = 202;

// A function whose macro_value and macro_value2 are both 0 is never stored:
// saving it removes the key's row, so the key gets its own function back.
inline bool IsStoredFunction(const KeyFunction& f) { return f.macro_value != 0 || f.macro_value2 != 0; }

// ---------------------------------------------------------------- tables

// A type-5 value: the bit of the mouse report that performs it and its
// list label (language text).
struct MouseValue {
  int value;
  int reportBit;  // 0 primary, 1 secondary, 2 middle, 3 fourth, 4 fifth
  int textId;
};
// Values 1, 2, 3, 7, 8; 4–6 are not used.
std::span<const MouseValue> MouseValues();
const MouseValue* FindMouseValue(int value);

// A type-6 value with its label (language text). Stored and exchanged only;
// nothing is performed for it.
struct MultimediaValue {
  int value;
  int textId;
};
std::span<const MultimediaValue> MultimediaValues();

// A type-7 value: a chord of key codes played on the virtual keyboard. The
// modifier is held while `key` is pressed; the window-menu shortcuts (13, 14)
// also press `second` while both stay down. Label text 700 + value.
struct ShortcutChord {
  int value;
  int modifier;  // key code of the held modifier
  int key;       // key code pressed under it
  int second;    // key code pressed after `key` while both stay down; 0 = none
};
std::span<const ShortcutChord> ShortcutChords();
const ShortcutChord* FindShortcutChord(int value);
inline int ShortcutTextId(int value) { return 700 + value; }

// One press or release of a HID keyboard usage.
struct KeyStep {
  int usage;
  bool pressed;
  bool operator==(const KeyStep&) const = default;
};
// The presses and releases that play a shortcut, in order: modifier down,
// key down, (second down, second up,) key up, modifier up. Empty for a
// value that is no shortcut.
std::vector<KeyStep> ShortcutSteps(int value);

// ---------------------------------------------------------------- chooser

// The function a chosen item of the key-function chooser gives: type 2 for
// item data below 500 (a key or media code), type 12 from 500 on, with the
// item's data and two extra values and its label. The built-in items carry 0
// in both extra values.
KeyFunction FunctionForChooserItem(int itemData, int value, int value2, const std::string& label);

// The chooser item that shows a key's function again when the key is
// selected: types 2 and 12 select the item whose data and two extra values
// equal macro_value, macro_value2 and macro_value3.
bool SelectsChooserItem(const KeyFunction& f, int itemData, int value, int value2);

struct ChooserItemKey {
  int itemData = 0;  // 0: no item (what clears the chooser's mark)
  int value = 0;
  int value2 = 0;
  bool operator==(const ChooserItemKey&) const = default;
};
// What to mark in the chooser for a key's function; {0, 0, 0} for types
// that no chooser item stands for.
ChooserItemKey ChooserItemFor(const KeyFunction& f);

// ---------------------------------------------------------------- action

// What the program itself does when a remapped key is pressed or released.
// The key filter withholds the key in every case; this only says what is
// sent in its place.
struct KeyAction {
  enum Kind {
    kNone,           // the key is swallowed
    kKeyboardUsage,  // press/release `value` on the virtual keyboard
    kConsumerUsage,  // press: send consumer usage `value`; release: send 0
    kMouseButton,    // press/release mouse report bit `value`
    kQueueMacro,     // on press: queue macro id `value` for playback
    kShortcut,       // on press: play shortcut `value` (ShortcutSteps)
  };
  Kind kind = kNone;
  int value = 0;
  bool pressOnly = false;  // releases do nothing
  bool operator==(const KeyAction&) const = default;
};

// Decides the action of a stored function. A type-2 modifier mask is not
// applied: only the key itself is pressed. Values without meaning for their
// type (a type-2 value of 0 or below or from 250 on, an unused mouse value,
// an unknown shortcut) give kNone, so nothing outside the tables is sent.
KeyAction DecideKeyAction(const KeyFunction& f);
