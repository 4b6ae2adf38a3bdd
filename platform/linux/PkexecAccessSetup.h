#pragma once

#include <string>

#include "platform/AccessSetup.h"

namespace platform {

// Runs the setup helper shipped beside the program as root through pkexec,
// which asks for an administrator's password in the desktop's own dialog.
// The helper installs the udev rule that gives the user at the seat access
// to the catalogued keyboards and /dev/uinput, and loads uinput.
class PkexecAccessSetup : public AccessSetup {
 public:
  explicit PkexecAccessSetup(std::string helperPath) : m_helper(std::move(helperPath)) {}
  bool Run() override;
  std::string LastError() const override { return m_error; }

 private:
  std::string m_helper;
  std::string m_error;
};

}  // namespace platform
