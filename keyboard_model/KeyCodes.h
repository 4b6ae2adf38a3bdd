#pragma once

#include <span>

// A key is named by its key code: the USB HID usage of the key on the
// Keyboard/Keypad page (4 = A … 231 = right GUI), plus a few codes of the
// program's own. Key codes are what the database, the profile files, the key
// filter and the layout files use; Windows virtual-key codes appear only
// where keys are captured (macro events) and are converted here.

constexpr int kKeyCodeNone = 0;  // no key; an assignment to it is never stored
constexpr int kKeyCodeFn = 175;  // the Fn key, which has no HID usage of its own
// A key of the picture that cannot be given a function: the key page shows a
// message instead of assigning.
constexpr int kKeyCodeUnassignable = 255;

// Media and launch functions. They exist only as function values (a type-2
// key function), never as physical keys.
constexpr int kFirstMediaCode = 232;
constexpr int kLastMediaCode = 249;
constexpr bool IsMediaCode(int code) { return code >= kFirstMediaCode && code <= kLastMediaCode; }

// Left-hand modifier bits of a HID keyboard report, used as the modifier mask
// (macro_value2) of a type-2 key function.
constexpr int kModifierCtrl = 1;
constexpr int kModifierShift = 2;
constexpr int kModifierAlt = 4;
constexpr int kModifierWin = 8;

// One media function: how it is performed (a HID Consumer page usage), the
// Windows virtual key that stands for it in recorded macros, the name that
// key is shown with, the chooser's icon and the language text (section
// KB.DIALOG) that describes it.
struct MediaKey {
  int code;
  int consumerUsage;
  int virtualKey;
  const char* name;
  const char* icon;
  int textId;
};

// The 18 media functions in code order (232 … 249).
std::span<const MediaKey> MediaKeys();
// The media function of a code; null for a code outside 232–249.
const MediaKey* FindMediaKey(int code);

// The key code of a Windows virtual-key code, 0 when the virtual key has no
// key code (among them the generic Shift, Ctrl and Alt 16, 17, 18: recorded
// macros always carry the left/right-specific codes).
int VirtualKeyToKeyCode(int virtualKey);
