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

#include "support/ChildProcess.h"
#include "support/TempDir.h"

extern char** environ;

namespace pulse_test {

using namespace test_process;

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
