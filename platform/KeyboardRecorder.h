#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// One key event captured while recording. Codes are Linux input event codes
// (KEY_* of <linux/input-event-codes.h>); the caller turns them into the
// virtual keys the macros store.
struct RecordedKey {
  int linuxCode = 0;
  // The keyboard's own code for the key (for USB keyboards the HID usage,
  // 0x70004 for A), 0 when the keyboard sends none.
  int scanCode = 0;
  bool pressed = false;
  // When the keyboard sent it, on the monotonic clock, in microseconds.
  int64_t timeMicroseconds = 0;
  bool operator==(const RecordedKey&) const = default;
};

// Macro recording's source of keys: while it records, the keyboards are
// taken from the rest of the system, so a key typed into the macro does not
// also act on another window, and every press and release is reported.
class KeyboardRecorder {
 public:
  virtual ~KeyboardRecorder() = default;

  // Takes every keyboard present, and those plugged in meanwhile, and calls
  // `onKey` for each press and release (never for auto-repeats) on the
  // recorder's own thread, one at a time, in the order the keys came. False,
  // with LastError, when nothing can be read; a keyboard that cannot be
  // taken while others can is named in LastError and recording goes on.
  // Starting while recording changes nothing and returns true. `onKey` must
  // not call Stop.
  virtual bool Start(std::function<void(const RecordedKey&)> onKey) = 0;
  // Gives every keyboard back and stops. On return no keyboard is held and
  // no call of `onKey` runs or follows. Safe to call twice or without Start;
  // the destructor does it too.
  virtual void Stop() = 0;
  virtual bool IsRecording() const = 0;
  // The last problem, in words a user can act on; empty when none.
  virtual std::string LastError() const = 0;
};

}  // namespace platform
