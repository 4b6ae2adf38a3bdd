#pragma once

#include <string>

namespace platform {

// Hands documents and web addresses to the desktop.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens `address` (a web address or a file) with the user's preferred
  // program, without waiting for it. False when nothing could be started.
  virtual bool Open(const std::string& address) = 0;
};

}  // namespace platform
