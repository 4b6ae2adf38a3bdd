#pragma once

#include <map>
#include <utility>
#include <string>

#include "platform/KeyNameSource.h"

namespace platform::sim {

// A keyboard layout the test writes: names by Linux key code, empty for
// every key it has not named.
class SimKeyNameSource : public KeyNameSource {
 public:
  SimKeyNameSource() = default;
  explicit SimKeyNameSource(std::map<int, std::string> names) : m_names(std::move(names)) {}

  void SetName(int linuxKeyCode, std::string name) { m_names[linuxKeyCode] = std::move(name); }
  std::string KeyName(int linuxKeyCode) const override;

 private:
  std::map<int, std::string> m_names;
};

}  // namespace platform::sim
