#pragma once

// Programs a test or a benchmark runs beside it (servers, command-line
// tools), ended with it even when it crashes, and waiting for what they do.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace test_process {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The full path of a program on PATH; empty when there is none.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A program run by a test, with its output in a file. It is ended when
// the object goes, and by the kernel if the test process dies first, so no
// server outlives a test.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& output) {
    const std::string program = FindProgram(args.at(0));
    if (program.empty()) return;
    // This process's environment with `env` ("NAME=value") over it.
    std::vector<std::string> entries = env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('=') + 1);
      bool overridden = name == "PULSE_SERVER=";
      for (const auto& own : env) overridden = overridden || own.rfind(name, 0) == 0;
      if (!overridden) entries.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (in >= 0) dup2(in, 0);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    if (m_pid < 0) m_pid = 0;
  }
  ~Child() { Stop(); }
  Child(Child&& other) noexcept : m_pid(std::exchange(other.m_pid, 0)) {}
  Child& operator=(Child&& other) noexcept {
    Stop();
    m_pid = std::exchange(other.m_pid, 0);
    return *this;
  }

  bool Started() const { return m_pid > 0; }
  // Whether it still runs (false once it has ended, or was never started).
  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      m_pid = 0;
      return false;
    }
    return true;
  }
  // Waits for the end; its exit status (-1 when it never ran).
  int Wait() {
    if (m_pid > 0) {
      int status = 0;
      waitpid(m_pid, &status, 0);
      m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      m_pid = 0;
    }
    return m_status;
  }
  // Asks it to end, then kills it if it has not within two seconds.
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + 2s;
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      Wait();
    }
  }

 private:
  pid_t m_pid = 0;
  int m_status = -1;
};

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

}  // namespace test_process
