#pragma once

#include <string>

namespace platform {
class KeyNameSource;
}

// Names of keys as the user sees them.

// The fixed label of a key code, shown for the key being customised; empty
// for every code the label table does not list (among them 50, 100, 231 and
// the media codes).
std::string KeyCodeLabel(int keyCode);

// Where a recorded key event comes from. The two capture paths name keys
// slightly differently: the keyboard hook (recording) fixes the keypad keys
// and gives the media keys fixed names; raw input (the single-key field)
// takes the media keys' names from the keyboard layout.
enum class KeyNameVariant { kHookEvent, kRawInput };

// A keyboard event as the capture reports it, in Windows terms: the message
// (256 key down, 257 key up, 260 system key down, 261 system key up), the
// virtual key, its set-1 scan code and the event flags (bit 0 extended key,
// bit 7 key up).
struct KeyEvent {
  int message = 0;
  int virtualKey = 0;
  int scanCode = 0;
  int flags = 0;
};

struct NamedKey {
  bool named = false;   // false: not a key-down/up event, or no virtual key
  int virtualKey = 0;   // the event's virtual key after normalisation
  std::string name;     // UTF-8
};

// Names a recorded key event and normalises its virtual key: the generic
// Shift, Ctrl and Alt (16, 17, 18) become the left-hand 160, 162, 164, and
// in the hook variant keypad keys reported under their navigation meaning
// become the keypad digits (103 for keypad 7 …) and keypad Enter becomes 108.
// Fixed names override the layout's for Pause, Print Screen, the Windows and
// application keys, Num Lock and the left/right modifiers (both variants)
// and the media keys (hook variant). Every other key is named by `layout`
// (null: no layout names); when the layout knows no name for a key that has
// a key code, the key's English name stands in, so such a key is never
// unnamed.
NamedKey VirtualKeyName(const KeyEvent& event, KeyNameVariant variant, const platform::KeyNameSource* layout);

// The name the keyboard layout gives a virtual key, with the same English
// stand-in for keys that have a key code; empty for other unknown keys.
std::string LayoutKeyName(int virtualKey, const platform::KeyNameSource* layout);
