#pragma once

#include "platform/Shell.h"

namespace platform {

// Opens addresses with xdg-open, started without a shell so no character of
// the address is interpreted; the child is reaped by a thread of its own, so
// the caller never waits for the browser.
class XdgShell : public Shell {
 public:
  bool Open(const std::string& address) override;
};

}  // namespace platform
