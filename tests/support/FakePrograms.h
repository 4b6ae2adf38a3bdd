#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

// A folder of stand-in programs that is the whole PATH for the life of the
// object, so a program started by name finds the stand-in or nothing. The
// stand-ins are shell scripts that see the usual PATH themselves; named
// pipes in the same folder let a test and a stand-in wait for each other
// instead of for time.
class FakePrograms {
 public:
  FakePrograms() : m_path("PATH", m_dir.Path().c_str()) {}

  // Writes the stand-in `name` running `body`; returns its path.
  std::string Add(const std::string& name, const std::string& body) const {
    const std::string path = m_dir.Write(name, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + body + "\n");
    chmod(path.c_str(), 0700);
    return path;
  }
  // A path in the folder, for what the stand-ins and the test exchange.
  std::string File(const std::string& name) const { return m_dir.File(name); }
  std::string Read(const std::string& name) const { return m_dir.Read(name); }

  // Makes the named pipe `name`; returns its path.
  std::string AddPipe(const std::string& name) const {
    const std::string path = File(name);
    mkfifo(path.c_str(), 0600);
    return path;
  }
  // Waits until a stand-in opens the pipe and writes, and returns what it
  // wrote before it closed the pipe.
  std::string ReadPipe(const std::string& name) const {
    const int fd = open(File(name).c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = read(fd, buffer, sizeof buffer)) != 0;) {
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
      if (n < 0 && errno != EINTR) break;
    }
    if (fd >= 0) close(fd);
    return text;
  }
  // Waits until a stand-in opens the pipe to read, and writes `text` to it.
  void WritePipe(const std::string& name, const std::string& text) const {
    const int fd = open(File(name).c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t ignored = write(fd, text.data(), text.size());
    close(fd);
  }

 private:
  TempDir m_dir;
  ScopedEnv m_path;
};

// True when the process `pid` has ended and was reaped: a zombie still
// answers kill(pid, 0), and a child of ours not yet reaped still answers
// waitid (asked with WNOWAIT, so asking reaps nothing).
inline bool ProcessGone(pid_t pid) {
  const bool noProcess = kill(pid, 0) != 0 && errno == ESRCH;
  siginfo_t info{};
  const bool notOurChild =
      waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
  return noProcess && notOurChild;
}
