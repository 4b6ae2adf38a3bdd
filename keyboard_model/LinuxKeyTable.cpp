/*
 * Holds one constant table that relates key codes, Linux input codes, virtual keys, Consumer
 * usages and mouse bits, and answers every conversion by scanning it from the top. Each Find
 * function first refuses its field's empty value (0, or a negative mouse bit), then returns a
 * pointer to the first matching row. Each conversion calls one Find and reads another field of
 * that row, giving 0 (-1 for the mouse bit) when nothing is found. Because the scan keeps table
 * order, a value held by two rows always resolves to the earlier one. InputCodesOfKeyTable copies
 * every row for the input devices, in the same order.
 */
#include "keyboard_model/LinuxKeyTable.h"

#include <linux/input-event-codes.h>

#include <array>

namespace {

// {key code, Linux code, virtual key, consumer usage, mouse bit, name}. The
// Linux codes of keyboard keys are the ones the Linux HID driver gives the
// same HID usages, so a key reported by evdev and a usage written to uinput
// meet in the middle.
constexpr KeyCodeEntry kTable[] = {
    {4, KEY_A, 65, 0, -1, "A"},
    {5, KEY_B, 66, 0, -1, "B"},
    {6, KEY_C, 67, 0, -1, "C"},
    {7, KEY_D, 68, 0, -1, "D"},
    {8, KEY_E, 69, 0, -1, "E"},
    {9, KEY_F, 70, 0, -1, "F"},
    {10, KEY_G, 71, 0, -1, "G"},
    {11, KEY_H, 72, 0, -1, "H"},
    {12, KEY_I, 73, 0, -1, "I"},
    {13, KEY_J, 74, 0, -1, "J"},
    {14, KEY_K, 75, 0, -1, "K"},
    {15, KEY_L, 76, 0, -1, "L"},
    {16, KEY_M, 77, 0, -1, "M"},
    {17, KEY_N, 78, 0, -1, "N"},
    {18, KEY_O, 79, 0, -1, "O"},
    {19, KEY_P, 80, 0, -1, "P"},
    {20, KEY_Q, 81, 0, -1, "Q"},
    {21, KEY_R, 82, 0, -1, "R"},
    {22, KEY_S, 83, 0, -1, "S"},
    {23, KEY_T, 84, 0, -1, "T"},
    {24, KEY_U, 85, 0, -1, "U"},
    {25, KEY_V, 86, 0, -1, "V"},
    {26, KEY_W, 87, 0, -1, "W"},
    {27, KEY_X, 88, 0, -1, "X"},
    {28, KEY_Y, 89, 0, -1, "Y"},
    {29, KEY_Z, 90, 0, -1, "Z"},
    {30, KEY_1, 49, 0, -1, "1"},
    {31, KEY_2, 50, 0, -1, "2"},
    {32, KEY_3, 51, 0, -1, "3"},
    {33, KEY_4, 52, 0, -1, "4"},
    {34, KEY_5, 53, 0, -1, "5"},
    {35, KEY_6, 54, 0, -1, "6"},
    {36, KEY_7, 55, 0, -1, "7"},
    {37, KEY_8, 56, 0, -1, "8"},
    {38, KEY_9, 57, 0, -1, "9"},
    {39, KEY_0, 48, 0, -1, "0"},
    {40, KEY_ENTER, 13, 0, -1, "Enter"},
    {41, KEY_ESC, 27, 0, -1, "Esc"},
    {42, KEY_BACKSPACE, 8, 0, -1, "Backspace"},
    {43, KEY_TAB, 9, 0, -1, "Tab"},
    {44, KEY_SPACE, 32, 0, -1, "Space"},
    {45, KEY_MINUS, 189, 0, -1, "-"},
    {46, KEY_EQUAL, 187, 0, -1, "="},
    {47, KEY_LEFTBRACE, 219, 0, -1, "["},
    {48, KEY_RIGHTBRACE, 221, 0, -1, "]"},
    {49, KEY_BACKSLASH, 220, 0, -1, "\\"},
    {50, KEY_BACKSLASH, 666, 0, -1, "#"},  // non-US "#": one way only, see the header
    {51, KEY_SEMICOLON, 186, 0, -1, ";"},
    {52, KEY_APOSTROPHE, 222, 0, -1, "'"},
    {53, KEY_GRAVE, 192, 0, -1, "`"},
    {54, KEY_COMMA, 188, 0, -1, ","},
    {55, KEY_DOT, 190, 0, -1, "."},
    {56, KEY_SLASH, 191, 0, -1, "/"},
    {57, KEY_CAPSLOCK, 20, 0, -1, "Caps Lock"},
    {58, KEY_F1, 112, 0, -1, "F1"},
    {59, KEY_F2, 113, 0, -1, "F2"},
    {60, KEY_F3, 114, 0, -1, "F3"},
    {61, KEY_F4, 115, 0, -1, "F4"},
    {62, KEY_F5, 116, 0, -1, "F5"},
    {63, KEY_F6, 117, 0, -1, "F6"},
    {64, KEY_F7, 118, 0, -1, "F7"},
    {65, KEY_F8, 119, 0, -1, "F8"},
    {66, KEY_F9, 120, 0, -1, "F9"},
    {67, KEY_F10, 121, 0, -1, "F10"},
    {68, KEY_F11, 122, 0, -1, "F11"},
    {69, KEY_F12, 123, 0, -1, "F12"},
    {70, KEY_SYSRQ, 44, 0, -1, "Print Screen"},
    {71, KEY_SCROLLLOCK, 145, 0, -1, "Scroll Lock"},
    {72, KEY_PAUSE, 19, 0, -1, "Pause"},
    {73, KEY_INSERT, 45, 0, -1, "Insert"},
    {74, KEY_HOME, 36, 0, -1, "Home"},
    {75, KEY_PAGEUP, 33, 0, -1, "Page Up"},
    {76, KEY_DELETE, 46, 0, -1, "Delete"},
    {77, KEY_END, 35, 0, -1, "End"},
    {78, KEY_PAGEDOWN, 34, 0, -1, "Page Down"},
    {79, KEY_RIGHT, 39, 0, -1, "Right"},
    {80, KEY_LEFT, 37, 0, -1, "Left"},
    {81, KEY_DOWN, 40, 0, -1, "Down"},
    {82, KEY_UP, 38, 0, -1, "Up"},
    {83, KEY_NUMLOCK, 144, 0, -1, "Num Lock"},
    {84, KEY_KPSLASH, 111, 0, -1, "Num /"},
    {85, KEY_KPASTERISK, 106, 0, -1, "Num *"},
    {86, KEY_KPMINUS, 109, 0, -1, "Num -"},
    {87, KEY_KPPLUS, 107, 0, -1, "Num +"},
    {88, KEY_KPENTER, 108, 0, -1, "Num Enter"},
    {89, KEY_KP1, 97, 0, -1, "Num 1"},
    {90, KEY_KP2, 98, 0, -1, "Num 2"},
    {91, KEY_KP3, 99, 0, -1, "Num 3"},
    {92, KEY_KP4, 100, 0, -1, "Num 4"},
    {93, KEY_KP5, 101, 0, -1, "Num 5"},
    {94, KEY_KP6, 102, 0, -1, "Num 6"},
    {95, KEY_KP7, 103, 0, -1, "Num 7"},
    {96, KEY_KP8, 104, 0, -1, "Num 8"},
    {97, KEY_KP9, 105, 0, -1, "Num 9"},
    {98, KEY_KP0, 96, 0, -1, "Num 0"},
    {99, KEY_KPDOT, 110, 0, -1, "Num Del"},
    {100, KEY_102ND, 226, 0, -1, "\\|"},
    {101, KEY_COMPOSE, 93, 0, -1, "Application"},
    {104, KEY_F13, 124, 0, -1, "F13"},
    {105, KEY_F14, 125, 0, -1, "F14"},
    {106, KEY_F15, 126, 0, -1, "F15"},
    {107, KEY_F16, 127, 0, -1, "F16"},
    {108, KEY_F17, 128, 0, -1, "F17"},
    {109, KEY_F18, 129, 0, -1, "F18"},
    {110, KEY_F19, 130, 0, -1, "F19"},
    {111, KEY_F20, 131, 0, -1, "F20"},
    {112, KEY_F21, 132, 0, -1, "F21"},
    {113, KEY_F22, 133, 0, -1, "F22"},
    {114, KEY_F23, 134, 0, -1, "F23"},
    {115, KEY_F24, 135, 0, -1, "F24"},
    {136, KEY_KATAKANAHIRAGANA, 136, 0, -1, "Katakana/Hiragana"},
    {137, KEY_YEN, 137, 0, -1, "Yen"},
    {138, KEY_HENKAN, 138, 0, -1, "Henkan"},
    {139, KEY_MUHENKAN, 139, 0, -1, "Muhenkan"},
    {175, KEY_FN, 254, 0, -1, "Fn"},
    {224, KEY_LEFTCTRL, 162, 0, -1, "Ctrl"},
    {225, KEY_LEFTSHIFT, 160, 0, -1, "Shift"},
    {226, KEY_LEFTALT, 164, 0, -1, "Alt"},
    {227, KEY_LEFTMETA, 91, 0, -1, "Windows"},
    {228, KEY_RIGHTCTRL, 163, 0, -1, "RCtrl"},
    {229, KEY_RIGHTSHIFT, 161, 0, -1, "RShift"},
    {230, KEY_RIGHTALT, 165, 0, -1, "RAlt"},
    {231, KEY_RIGHTMETA, 92, 0, -1, "RWindows"},
    // Media functions: the evdev codes the Linux HID driver gives their
    // Consumer page usages.
    {232, KEY_CONFIG, 181, 0x183, -1, "Multimedia"},
    {233, KEY_VOLUMEDOWN, 174, 0xEA, -1, "Vol Down"},
    {234, KEY_VOLUMEUP, 175, 0xE9, -1, "Vol Up"},
    {235, KEY_MUTE, 173, 0xE2, -1, "Vol Mute"},
    {236, KEY_STOPCD, 178, 0xB7, -1, "Stop"},
    {237, KEY_PREVIOUSSONG, 177, 0xB6, -1, "Prev Track"},
    {238, KEY_PLAYPAUSE, 179, 0xCD, -1, "Play/Pause"},
    {239, KEY_NEXTSONG, 176, 0xB5, -1, "Next Track"},
    {240, KEY_MAIL, 180, 0x18A, -1, "EMail"},
    {241, KEY_HOMEPAGE, 172, 0x223, -1, "Web-Home"},
    {242, KEY_CALC, 183, 0x192, -1, "Calculator"},
    {243, KEY_BACK, 166, 0x224, -1, "Web-Backward"},
    {244, KEY_FORWARD, 167, 0x225, -1, "Web-Forward"},
    {245, KEY_STOP, 169, 0x226, -1, "Web-Stop"},
    {246, KEY_REFRESH, 168, 0x227, -1, "Web-Refresh"},
    {247, KEY_SEARCH, 170, 0x221, -1, "Web-Search"},
    {248, KEY_BOOKMARKS, 171, 0x22A, -1, "Web-Favorites"},
    {249, KEY_FILE, 182, 0x194, -1, "My Computer"},
    // Mouse buttons (the virtual device's mouse channel; recorded macros may
    // carry their virtual keys).
    {0, BTN_LEFT, 1, 0, 0, "Left Button"},
    {0, BTN_RIGHT, 2, 0, 1, "Right Button"},
    {0, BTN_MIDDLE, 4, 0, 2, "Middle Button"},
    {0, BTN_SIDE, 5, 0, 3, "X Button 1"},
    {0, BTN_EXTRA, 6, 0, 4, "X Button 2"},
};

// Linear scan in declaration order; the first row that match accepts wins. The pointer points into
// the static table, so it stays valid for the whole program. For KEY_BACKSLASH the row with key
// code 49 comes before the one with 50, so a Linux look-up never yields 50.
template <typename Match>
const KeyCodeEntry* FindFirst(Match match) {
  for (const KeyCodeEntry& entry : kTable) {
    if (match(entry)) return &entry;
  }
  return nullptr;
}

}  // namespace

// The span covers the static array itself rather than a copy, so callers see the rows in
// declaration order and may keep the span for the program's life.
std::span<const KeyCodeEntry> KeyCodeTable() { return kTable; }

const KeyCodeEntry* FindByKeyCode(int keyCode) {
  // Mouse-button rows carry key code 0, so without this check FindByKeyCode(0) would return the
  // first mouse row (Left Button) instead of null.
  if (keyCode == 0) return nullptr;
  return FindFirst([keyCode](const KeyCodeEntry& e) { return e.keyCode == keyCode; });
}

const KeyCodeEntry* FindByLinuxCode(int linuxCode) {
  // 0 is refused before the scan, so a zero code always gives null.
  if (linuxCode == 0) return nullptr;
  return FindFirst([linuxCode](const KeyCodeEntry& e) { return e.linuxCode == linuxCode; });
}

const KeyCodeEntry* FindByVirtualKey(int virtualKey) {
  // 0 is the row layout's mark for no virtual key, so it is refused rather than searched for.
  if (virtualKey == 0) return nullptr;
  return FindFirst([virtualKey](const KeyCodeEntry& e) { return e.virtualKey == virtualKey; });
}

const KeyCodeEntry* FindByConsumerUsage(int usage) {
  // Every non-media row holds consumer usage 0, so without this check usage 0 would match the
  // first row, A.
  if (usage == 0) return nullptr;
  return FindFirst([usage](const KeyCodeEntry& e) { return e.consumerUsage == usage; });
}

const KeyCodeEntry* FindByMouseBit(int bit) {
  // Keyboard rows hold -1, so a negative bit would otherwise match row A. Bits 0 to 4 reach the
  // mouse rows; for example, 3 finds X Button 1 (BTN_SIDE).
  if (bit < 0) return nullptr;
  return FindFirst([bit](const KeyCodeEntry& e) { return e.mouseBit == bit; });
}

int KeyCodeToLinux(int keyCode) {
  // Example: key code 4 finds the A row and gives KEY_A; key code 102, which has no row, gives 0.
  const KeyCodeEntry* e = FindByKeyCode(keyCode);
  return e ? e->linuxCode : 0;
}

int LinuxToKeyCode(int linuxCode) {
  // KEY_BACKSLASH gives 49, never 50, because the first row wins. A BTN_* code finds a mouse row
  // and gives its key code 0, the same value as not found.
  const KeyCodeEntry* e = FindByLinuxCode(linuxCode);
  return e ? e->keyCode : 0;
}

int KeyCodeToVirtualKey(int keyCode) {
  // Key code 50 gives its own row's virtual key, distinct from row 49's, even though the two rows
  // share a Linux code.
  const KeyCodeEntry* e = FindByKeyCode(keyCode);
  return e ? e->virtualKey : 0;
}

int VirtualKeyToLinux(int virtualKey) {
  // A virtual key recorded for row 50 still maps to KEY_BACKSLASH, so both backslash rows play
  // back as the same Linux key.
  const KeyCodeEntry* e = FindByVirtualKey(virtualKey);
  return e ? e->linuxCode : 0;
}

int LinuxToVirtualKey(int linuxCode) {
  // Mouse rows carry virtual keys too, so a BTN_* code gives the button's virtual key; for
  // example, BTN_LEFT gives 1.
  const KeyCodeEntry* e = FindByLinuxCode(linuxCode);
  return e ? e->virtualKey : 0;
}

int ConsumerUsageToLinux(int usage) {
  // Only media rows hold a usage. For example, 0xE9 finds Vol Up and gives KEY_VOLUMEUP; an
  // unknown usage gives 0.
  const KeyCodeEntry* e = FindByConsumerUsage(usage);
  return e ? e->linuxCode : 0;
}

int LinuxToConsumerUsage(int linuxCode) {
  // A non-media Linux code finds its row but still gives 0, the same value as an unknown code.
  const KeyCodeEntry* e = FindByLinuxCode(linuxCode);
  return e ? e->consumerUsage : 0;
}

int MouseBitToLinux(int bit) {
  // Example: bit 0 gives BTN_LEFT, bit 4 gives BTN_EXTRA, and bit 5 finds no row and gives 0.
  const KeyCodeEntry* e = FindByMouseBit(bit);
  return e ? e->linuxCode : 0;
}

int LinuxToMouseBit(int linuxCode) {
  const KeyCodeEntry* e = FindByLinuxCode(linuxCode);
  // -1 serves both for a code with no row and for a found keyboard row, whose mouse bit is -1. 0
  // cannot signal failure because it is the primary button's bit.
  return e ? e->mouseBit : -1;
}

std::vector<platform::InputCode> InputCodesOfKeyTable() {
  std::vector<platform::InputCode> codes;
  // There is one element per row, so this reserve avoids every reallocation.
  codes.reserve(std::size(kTable));
  // Fills InputCode positionally with key code, consumer usage, mouse bit and Linux code, in that
  // brace order. Mouse rows go out with key code 0 and keyboard rows with mouse bit -1.
  for (const KeyCodeEntry& e : kTable) codes.push_back({e.keyCode, e.consumerUsage, e.mouseBit, e.linuxCode});
  return codes;
}
