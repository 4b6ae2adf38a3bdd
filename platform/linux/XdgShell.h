#pragma once

#include "platform/Shell.h"

namespace platform {

// Opens addresses with xdg-open and starts programs directly, both without a
// shell so no character of an address or path is interpreted; each child is
// reaped by a thread of its own, so the caller never waits for it.
class XdgShell : public Shell {
 public:
  bool Open(const std::string& address) override;
  bool Start(const std::string& program) override;
};

}  // namespace platform
