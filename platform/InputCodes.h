#pragma once

namespace platform {

// One key, mouse button or media key as the program and the kernel number
// it. This layer knows no key numbering of its own: the entry point builds
// the rows from the keyboard model's table and hands them to the Linux input
// devices, which look codes up both ways.
struct InputCode {
  int keyCode = 0;        // the program's key code (a HID keyboard usage); 0: none
  int consumerUsage = 0;  // HID consumer usage of a media key; 0: none
  int mouseBit = -1;      // bit of the mouse report; -1: none
  int linuxCode = 0;      // KEY_* or BTN_* of <linux/input-event-codes.h>
};

}  // namespace platform
