#pragma once

// A PulseAudio server of a test's or a benchmark's own, with a null sink,
// reached through a socket in a temporary folder so nothing touches the
// sound server of whoever runs them; and the programs and sounds they use
// with it.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace pulse_test {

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

// A PulseAudio server of a test's own, with a null sink "test_sink" and
// a socket in `dir`, its runtime, state and home folders there too.
class PrivatePulseServer {
 public:
  explicit PrivatePulseServer(std::string dir) : m_dir(std::move(dir)) {
    for (const char* sub : {"/run", "/state", "/home"}) mkdir((m_dir + sub).c_str(), 0700);
    m_env = {"HOME=" + m_dir + "/home", "XDG_CONFIG_HOME=" + m_dir + "/home/.config",
             "XDG_RUNTIME_DIR=" + m_dir + "/run", "PULSE_RUNTIME_PATH=" + m_dir + "/run",
             "PULSE_STATE_PATH=" + m_dir + "/state"};
  }

  static bool Installed() {
    return !FindProgram("pulseaudio").empty() && !FindProgram("pactl").empty() && !FindProgram("paplay").empty();
  }
  std::string Address() const { return "unix:" + m_dir + "/native"; }

  // Starts it and waits until it answers; false when it does not.
  bool Start() {
    // Not daemonized: the test keeps the process and ends it. As root it
    // warns that it is not meant to run so, and runs.
    m_server = Child({"pulseaudio", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--realtime=no",
                      "--high-priority=no", "--log-target=stderr", "-n",
                      "--load=module-null-sink sink_name=test_sink",
                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_dir + "/native"},
                     m_env, m_dir + "/pulseaudio.log");
    if (!m_server.Started()) return false;
    return WaitUntil([&] { return !m_server.Running() || Pactl({"info"}) == 0; }) && m_server.Running();
  }
  void Stop() { m_server.Stop(); }

  int Pactl(const std::vector<std::string>& args) { return Child(PactlCall(args), m_env, m_dir + "/clients.log").Wait(); }
  // What pactl prints; empty when it fails.
  std::string PactlOutput(const std::vector<std::string>& args) {
    const std::string file = m_dir + "/pactl.out";
    std::remove(file.c_str());
    if (Child(PactlCall(args), m_env, file).Wait() != 0) return {};
    std::string text = ReadWholeFile(file);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
  }
  // Plays a sound file on `sink`, until it ends or the returned child goes.
  Child Play(const std::string& file, const std::string& sink) {
    return Child({"paplay", "--server=" + Address(), "--device=" + sink, file}, m_env, m_dir + "/clients.log");
  }
  std::string Log() const { return ReadWholeFile(m_dir + "/pulseaudio.log") + ReadWholeFile(m_dir + "/clients.log"); }

 private:
  std::vector<std::string> PactlCall(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"pactl", "--server=" + Address()};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  std::string m_dir;
  std::vector<std::string> m_env;
  Child m_server;
};

// A WAV file of a sine tone: 48 kHz, 16-bit stereo, at `level` of full scale.
inline std::string ToneWav(double hz, double seconds, double level = 0.5) {
  const uint32_t frames = static_cast<uint32_t>(48000 * seconds), dataBytes = frames * 4;
  std::string wav;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  wav += "RIFF";
  put(36 + dataBytes, 4);
  wav += "WAVEfmt ";
  put(16, 4);
  put(1, 2);           // PCM
  put(2, 2);           // channels
  put(48000, 4);       // rate
  put(48000 * 4, 4);   // bytes a second
  put(4, 2);           // bytes a frame
  put(16, 2);          // bits
  wav += "data";
  put(dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto sample = static_cast<int16_t>(32767 * level * std::sin(2 * M_PI * hz * i / 48000));
    put(static_cast<uint16_t>(sample), 2);
    put(static_cast<uint16_t>(sample), 2);
  }
  return wav;
}

}  // namespace pulse_test
