// The sound capture against a real PulseAudio server of the test's own (a
// null sink, reached through a socket in a temporary folder), so nothing
// touches the sound server of whoever runs the tests; and the simulated
// capture's frame and overflow rules.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/PulseLoopback.h"
#include "platform/sim/SimLoopback.h"
#include "support/PrivatePulseServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using namespace pulse_test;

// Reads until `frames` frames of sound (blocks of 10 ms louder than
// silence) have come, or `limit` has passed; returns those frames.
std::vector<float> ReadSound(platform::AudioLoopback& capture, size_t frames, std::chrono::milliseconds limit = 5s) {
  constexpr size_t kBlock = 480 * 2;
  std::vector<float> sound, pending, buffer(4096);
  const auto deadline = Clock::now() + limit;
  while (sound.size() < frames * 2 && Clock::now() < deadline) {
    const size_t got = capture.Read(buffer);
    EXPECT_EQ(got % 2, 0u);
    pending.insert(pending.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got));
    while (pending.size() >= kBlock) {
      double energy = 0;
      for (size_t i = 0; i < kBlock; ++i) energy += pending[i] * pending[i];
      if (std::sqrt(energy / kBlock) > 0.02) sound.insert(sound.end(), pending.begin(), pending.begin() + kBlock);
      pending.erase(pending.begin(), pending.begin() + kBlock);
    }
    if (got == 0) std::this_thread::sleep_for(5ms);
  }
  return sound;
}

// Of the given frequencies, the one strongest in `samples` (both channels
// mixed), by the Goertzel algorithm.
double DominantFrequency(const std::vector<float>& samples, std::initializer_list<double> candidates) {
  double best = 0, bestPower = -1;
  for (double hz : candidates) {
    const double coefficient = 2 * std::cos(2 * M_PI * hz / platform::AudioLoopback::kSampleRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
      const double s = (samples[i] + samples[i + 1]) / 2 + coefficient * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (power > bestPower) {
      bestPower = power;
      best = hz;
    }
  }
  return best;
}

// The threads of this process named "Capture".
int CaptureThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (ReadWholeFile(task.path().string() + "/comm") == "Capture\n") ++count;
  }
  return count;
}

// What this process writes to its standard error while the object lives.
class StderrCapture {
 public:
  explicit StderrCapture(std::string file) : m_file(std::move(file)) {
    std::fflush(stderr);
    m_saved = dup(2);
    const int fd = open(m_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  std::string Finish() {
    if (m_saved >= 0) {
      std::fflush(stderr);
      dup2(m_saved, 2);
      close(m_saved);
      m_saved = -1;
    }
    return ReadWholeFile(m_file);
  }
  ~StderrCapture() { Finish(); }

 private:
  std::string m_file;
  int m_saved = -1;
};

constexpr auto kTestMonitor = "test_sink.monitor";
constexpr size_t kAnalysedFrames = 9600;  // 0.2 s
constexpr std::initializer_list<double> kCandidates = {400, 700, 1000, 1500, 2200, 3100};

class PulseLoopbackTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!PrivatePulseServer::Installed()) GTEST_SKIP() << "pulseaudio or pulseaudio-utils (pactl, paplay) is not installed";
  }
  bool StartServer() {
    const bool started = m_server.Start();
    if (!started) ADD_FAILURE() << "the private PulseAudio server did not start:\n" << m_server.Log();
    return started;
  }
  std::string Tone(double hz) { return m_dir.Write("tone" + std::to_string(static_cast<int>(hz)) + ".wav", ToneWav(hz, 3)); }

  TempDir m_dir;
  // The capture is a client too: its cookie stays in the test's folder.
  ScopedEnv m_cookie{"PULSE_COOKIE", (m_dir.Path() + "/cookie").c_str()};
  PrivatePulseServer m_server{m_dir.Path()};
};

TEST_F(PulseLoopbackTest, RecordsWhatTheDefaultSinkPlays) {
  ASSERT_TRUE(StartServer());
  platform::PulseLoopback capture(m_server.Address());
  capture.Start();
  ASSERT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();

  Child player = m_server.Play(Tone(1000), "test_sink");
  const std::vector<float> sound = ReadSound(capture, kAnalysedFrames);
  ASSERT_GE(sound.size(), kAnalysedFrames * 2) << "too little sound captured\n" << m_server.Log();
  EXPECT_EQ(DominantFrequency(sound, kCandidates), 1000);
  EXPECT_EQ(capture.Source(), kTestMonitor);
}

TEST_F(PulseLoopbackTest, Silence_GivesSilence) {
  ASSERT_TRUE(StartServer());
  platform::PulseLoopback capture(m_server.Address());
  capture.Start();
  ASSERT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();

  // A quarter of a second of whatever comes: zeros, or nothing at all. (A
  // null sink with nothing playing renders its first block of silence only
  // after its idle latency, 2 s.)
  std::vector<float> buffer(4096);
  float loudest = 0;
  size_t total = 0;
  WaitUntil([&] {
    const size_t got = capture.Read(buffer);
    for (size_t i = 0; i < got; ++i) loudest = std::max(loudest, std::abs(buffer[i]));
    total += got;
    return total >= 12000 * 2;
  }, 3s);
  EXPECT_LT(loudest, 1e-4f) << total << " floats read";
}

TEST_F(PulseLoopbackTest, FollowsTheDefaultSink) {
  ASSERT_TRUE(StartServer());
  const std::string otherModule = m_server.PactlOutput({"load-module", "module-null-sink", "sink_name=other_sink"});
  ASSERT_FALSE(otherModule.empty()) << m_server.Log();
  platform::PulseLoopback capture(m_server.Address());
  capture.Start();
  ASSERT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();

  ASSERT_EQ(m_server.Pactl({"set-default-sink", "other_sink"}), 0) << m_server.Log();
  ASSERT_TRUE(WaitUntil([&] { return capture.Source() == "other_sink.monitor"; })) << capture.Source();

  // A tone on each sink: only the default one's is heard.
  Child before = m_server.Play(Tone(1000), "test_sink");
  Child after = m_server.Play(Tone(1500), "other_sink");
  const std::vector<float> sound = ReadSound(capture, kAnalysedFrames);
  ASSERT_GE(sound.size(), kAnalysedFrames * 2) << "too little sound captured\n" << m_server.Log();
  EXPECT_EQ(DominantFrequency(sound, kCandidates), 1500);

  // The default sink goes: the server falls back on the other one, and so
  // does the capture.
  ASSERT_EQ(m_server.Pactl({"unload-module", otherModule}), 0) << m_server.Log();
  EXPECT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();
}

TEST_F(PulseLoopbackTest, WithoutAServer_WaitsQuietly_AndRecordsOnceOneComesOrComesBack) {
  platform::PulseLoopback capture(m_server.Address());
  StderrCapture quiet(m_dir.File("stderr.txt"));
  const auto before = Clock::now();
  capture.Start();
  EXPECT_LT(Clock::now() - before, 100ms);

  // Long enough for a retry or two: nothing recorded, nothing said.
  std::vector<float> buffer(4096);
  const auto deadline = Clock::now() + 1500ms;
  while (Clock::now() < deadline) {
    ASSERT_EQ(capture.Read(buffer), 0u);
    ASSERT_EQ(capture.Source(), "");
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(quiet.Finish(), "");

  ASSERT_TRUE(StartServer());
  EXPECT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();

  // The server goes away and comes back; what it plays then is recorded.
  m_server.Stop();
  EXPECT_TRUE(WaitUntil([&] { return capture.Source().empty(); })) << capture.Source();
  ASSERT_TRUE(StartServer());
  EXPECT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();
  Child player = m_server.Play(Tone(1000), "test_sink");
  const std::vector<float> sound = ReadSound(capture, kAnalysedFrames);
  ASSERT_GE(sound.size(), kAnalysedFrames * 2) << "too little sound captured\n" << m_server.Log();
  EXPECT_EQ(DominantFrequency(sound, kCandidates), 1000);
}

TEST_F(PulseLoopbackTest, StopEndsItsThreadAtOnce_AndStartWorksAgain) {
  platform::PulseLoopback capture(m_server.Address());
  capture.Stop();  // never started: nothing to do
  EXPECT_EQ(CaptureThreads(), 0);
  ASSERT_TRUE(StartServer());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    capture.Start();
    capture.Start();  // already capturing: nothing more
    ASSERT_TRUE(WaitUntil([&] { return capture.Source() == kTestMonitor; })) << capture.Source();
    // The thread names itself once it runs.
    EXPECT_TRUE(WaitUntil([] { return CaptureThreads() == 1; })) << CaptureThreads() << " capture threads";
    std::vector<float> buffer(4096);
    ASSERT_TRUE(WaitUntil([&] { return capture.Read(buffer) > 0; })) << "no samples";
    if (round == 0) {
      // Left unread for longer than the ring holds, at most half a second
      // of samples waits.
      std::this_thread::sleep_for(700ms);
      std::vector<float> all(platform::AudioLoopback::kSampleRate * 2 * 2);
      const size_t got = capture.Read(all);
      EXPECT_GT(got, 0u);
      EXPECT_LE(got, platform::PulseLoopback::kCapacityFrames * 2);
      EXPECT_EQ(got % 2, 0u);
    }
    // Samples pile up unread (the null sink plays silence all along); Stop
    // drops them.
    std::this_thread::sleep_for(50ms);

    const auto before = Clock::now();
    capture.Stop();
    EXPECT_LT(Clock::now() - before, 100ms);
    EXPECT_EQ(CaptureThreads(), 0);
    EXPECT_EQ(capture.Read(buffer), 0u);
    EXPECT_EQ(capture.Source(), "");
    capture.Stop();
  }
}

TEST(SimLoopback, WholeFramesOldestFirst_OverflowDropsTheOldest) {
  platform::sim::SimLoopback capture(4);  // four frames
  const std::vector<float> early = {1, 1, 2, 2};
  capture.Play(early);
  EXPECT_FALSE(capture.IsStarted());
  EXPECT_EQ(capture.Source(), "");

  capture.SetSource("speakers.monitor");
  capture.Start();
  EXPECT_TRUE(capture.IsStarted());
  EXPECT_EQ(capture.Source(), "speakers.monitor");
  std::vector<float> out(16, -1);
  EXPECT_EQ(capture.Read(out), 0u) << "what played before Start is not captured";

  const std::vector<float> first = {1, 1, 2, 2, 3};  // the half frame is ignored
  capture.Play(first);
  EXPECT_EQ(capture.Read(std::span(out).first(3)), 2u) << "whole frames only";
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], -1);

  const std::vector<float> more = {3, 3, 4, 4, 5, 5, 6, 6};
  capture.Play(more);  // five frames for four places: frame 2 goes
  EXPECT_EQ(capture.Read(out), 8u);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), std::vector<float>({3, 3, 4, 4, 5, 5, 6, 6}));

  // One thread plays frame after frame while another reads: whole frames
  // (both channels alike), in order, whatever is dropped.
  std::thread player([&] {
    for (int frame = 1; frame <= 2000; ++frame) {
      const float value = static_cast<float>(frame);
      capture.Play(std::vector<float>{value, value});
    }
  });
  float last = 0;
  bool inOrder = true;
  for (int reads = 0; reads < 2000; ++reads) {
    const size_t got = capture.Read(std::span(out).first(5));
    inOrder = inOrder && got % 2 == 0;
    for (size_t i = 0; i < got; i += 2) {
      inOrder = inOrder && out[i] == out[i + 1] && out[i] > last;
      last = out[i];
    }
  }
  player.join();
  EXPECT_TRUE(inOrder);

  capture.Play(more);
  capture.Stop();
  EXPECT_EQ(capture.Read(out), 0u) << "unread samples are dropped on Stop";
  EXPECT_EQ(capture.Source(), "");
}

}  // namespace
