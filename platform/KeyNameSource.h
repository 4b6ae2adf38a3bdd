#pragma once

#include <string>

namespace platform {

// Names of keys as the active keyboard layout prints them, for showing
// recorded keys to the user. Keys are named by their Linux input event code
// (KEY_*). The layout is read once; implementations are immutable and may be
// used from any thread.
class KeyNameSource {
 public:
  virtual ~KeyNameSource() = default;

  // The name of the key in the layout (UTF-8); empty when the layout does not
  // know the key.
  virtual std::string KeyName(int linuxKeyCode) const = 0;
};

}  // namespace platform
