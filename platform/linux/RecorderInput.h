#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/KeyboardRecorder.h"

namespace platform {

// Which input devices the recorder takes: the keyboards as udev tags them
// (ID_INPUT_KEYBOARD), but not one that is a pointer as well — a keyboard
// whose mouse shares its node would leave the user without the pointer that
// stops the recording — and not this program's virtual device, whose keys
// are the program's own output. `property` gives a udev property's value,
// empty when it is not set; `name` is the device's name.
bool IsRecordedKeyboard(const std::function<std::string(const char*)>& property, const std::string& name);

// Turns one node's evdev events into recorded keys: a key's press or
// release with the scan code its frame gave before it. Auto-repeats are left
// out; they are the kernel's, not the keyboard's.
class RecorderEventDecoder {
 public:
  std::optional<RecordedKey> Feed(unsigned type, unsigned code, int value, int64_t seconds, int64_t microseconds);

 private:
  int m_scanCode = 0;
};

}  // namespace platform
