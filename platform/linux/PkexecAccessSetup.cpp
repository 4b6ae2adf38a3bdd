#include "platform/linux/PkexecAccessSetup.h"

#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// pkexec's own exit statuses for a refused or cancelled authorisation.
constexpr int kNotAuthorised = 126;
constexpr int kDismissed = 127;

}  // namespace

bool PkexecAccessSetup::Run() {
  m_error.clear();
  if (access(m_helper.c_str(), X_OK) != 0) {
    m_error = "the setup helper " + m_helper + " is missing";
    return false;
  }
  char program[] = "pkexec";
  std::string helper = m_helper;
  char* argv[] = {program, helper.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
    m_error = "pkexec is not installed (package pkexec or policykit-1)";
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      m_error = "the setup helper could not be waited for";
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kNotAuthorised || code == kDismissed) {
    m_error = "the administrator password was not given";
  } else {
    m_error = "the setup helper failed (status " + std::to_string(code) + ")";
  }
  return false;
}

}  // namespace platform
