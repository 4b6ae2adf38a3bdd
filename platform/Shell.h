#pragma once

#include <string>

namespace platform {

// Hands documents and web addresses to the desktop, and starts programs.
class Shell {
 public:
  virtual ~Shell() = default;
  // Opens `address` (a web address or a file) with the user's preferred
  // program, without waiting for it. False when nothing could be started.
  virtual bool Open(const std::string& address) = 0;
  // Starts the program file at `program` with no arguments and without a
  // shell (no character of the path is interpreted), without waiting for it.
  // False for an empty path or when the program could not be started.
  virtual bool Start(const std::string& program) = 0;
};

}  // namespace platform
