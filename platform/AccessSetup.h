#pragma once

#include <string>

namespace platform {

// Gives the user access to what remapping keys needs (the keyboard's input
// devices and the means to create virtual ones). It asks for an
// administrator's consent and may take a while; it runs on the window's
// thread while the user waits for it.
class AccessSetup {
 public:
  virtual ~AccessSetup() = default;
  // True when the setup ran to its end; LastError says why not.
  virtual bool Run() = 0;
  virtual std::string LastError() const = 0;
};

}  // namespace platform
