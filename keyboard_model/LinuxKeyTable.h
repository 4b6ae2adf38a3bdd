#pragma once

#include <span>
#include <vector>

#include "platform/InputCodes.h"

// The keys the program deals with, related across the three numberings it
// meets: its key codes (HID keyboard usages and its own codes, KeyCodes.h),
// Linux input event codes (KEY_*, BTN_* of <linux/input-event-codes.h>, what
// evdev reports and uinput accepts) and Windows virtual-key codes (the key
// identity of recorded macros and exchange files). The key filter turns
// evdev codes into key codes, the virtual device turns usages back into
// evdev codes, and macro recording turns evdev codes into virtual keys.
//
// Each row is one key. Media functions (codes 232–249) are rows too, with
// the Consumer page usage that performs them; mouse buttons are rows without
// key code, with the mouse-report bit that presses them.
struct KeyCodeEntry {
  int keyCode;        // 0: none (mouse buttons)
  int linuxCode;      // KEY_* or BTN_*
  int virtualKey;     // 0: none
  int consumerUsage;  // media functions only, else 0
  int mouseBit;       // mouse buttons only (0 primary … 4 fifth), else -1
  // English name of the key, used when the keyboard layout gives none.
  const char* name;
};

// All rows. Where two rows share a Linux code (the Linux HID driver reports
// the non-US "#" key as KEY_BACKSLASH), the first row is the one the
// reverse look-ups find.
std::span<const KeyCodeEntry> KeyCodeTable();

// Look-ups; null when nothing matches. 0 (and -1 for the mouse bit) never
// matches.
const KeyCodeEntry* FindByKeyCode(int keyCode);
const KeyCodeEntry* FindByLinuxCode(int linuxCode);
const KeyCodeEntry* FindByVirtualKey(int virtualKey);
const KeyCodeEntry* FindByConsumerUsage(int usage);
const KeyCodeEntry* FindByMouseBit(int bit);

// Conversions; 0 when there is no counterpart (-1 for LinuxToMouseBit).
int KeyCodeToLinux(int keyCode);
int LinuxToKeyCode(int linuxCode);
int KeyCodeToVirtualKey(int keyCode);
int VirtualKeyToLinux(int virtualKey);
int LinuxToVirtualKey(int linuxCode);
int ConsumerUsageToLinux(int usage);
int LinuxToConsumerUsage(int linuxCode);
int MouseBitToLinux(int bit);
int LinuxToMouseBit(int linuxCode);

// Every row as the Linux input devices take it (the key filter and the
// virtual device, which know no table of their own), in the table's order.
std::vector<platform::InputCode> InputCodesOfKeyTable();
