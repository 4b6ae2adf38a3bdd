#include "platform/linux/XdgShell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform {

namespace {

// Reaps the child in the background so it leaves no zombie behind.
void ReapLater(pid_t child) {
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
}

}  // namespace

bool XdgShell::Open(const std::string& address) {
  // An address that starts with '-' would be read as an option.
  if (address.empty() || address[0] == '-') return false;
  char program[] = "xdg-open";
  std::string argument = address;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  ReapLater(child);
  return true;
}

bool XdgShell::Start(const std::string& program) {
  if (program.empty()) return false;
  // The path is used as given: no search of PATH, so a stored path never
  // starts a different program of the same name.
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  ReapLater(child);
  return true;
}

}  // namespace platform
