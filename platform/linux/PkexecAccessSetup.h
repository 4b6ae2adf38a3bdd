#pragma once

#include <string>

#include "platform/AccessSetup.h"
#include "platform/linux/ChildWatch.h"

namespace platform {

// Runs the setup helper shipped beside the program as root through pkexec,
// which asks for an administrator's password in the desktop's own dialog.
// The helper installs the udev rule that gives the user at the seat access
// to the catalogued keyboards and /dev/uinput, and loads uinput. pkexec is
// watched by a ChildWatch; Run is RunAsync waited for.
class PkexecAccessSetup : public AccessSetup {
 public:
  explicit PkexecAccessSetup(std::string helperPath) : m_helper(std::move(helperPath)) {}
  bool Run() override;
  std::string LastError() const override { return m_error; }
  void RunAsync(Done done) override;

 private:
  std::string m_helper;
  std::string m_error;  // of the last Run, on its caller's thread
  // Last, so a setup still running is ended (and answered) before anything else goes.
  ChildWatch m_runs;
};

}  // namespace platform
