/*
 * Looks the code up in the test's map; unnamed codes give an empty name.
 */
#include "platform/sim/SimKeyNameSource.h"

namespace platform::sim {

std::string SimKeyNameSource::KeyName(int linuxKeyCode) const {
  const auto it = m_names.find(linuxKeyCode);
  return it == m_names.end() ? std::string() : it->second;
}

}  // namespace platform::sim
