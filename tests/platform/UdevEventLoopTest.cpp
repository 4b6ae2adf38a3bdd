// The loop the udev-following threads share, on this machine's udev: no
// device comes or goes here, so what is tested is the waking and the
// owner's descriptors, with pipes standing for device nodes.

#include "platform/linux/UdevEventLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"

namespace {

using platform::UdevEventLoop;

// A pipe with something to read once Fill has written.
class Pipe {
 public:
  Pipe() {
    if (pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
  }
  ~Pipe() {
    for (int fd : m_fds) {
      if (fd >= 0) close(fd);
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool Valid() const { return m_fds[0] >= 0; }
  int ReadFd() const { return m_fds[0]; }
  void Fill() {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(m_fds[1], &byte, 1);
  }
  void Drain() {
    char byte;
    [[maybe_unused]] ssize_t ignored = read(m_fds[0], &byte, 1);
  }

 private:
  int m_fds[2] = {-1, -1};
};

class UdevEventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (m_loop.Open("hidraw") != UdevEventLoop::Failure::kNone) {
      GTEST_SKIP() << "no udev monitor can be made here";
    }
    ASSERT_TRUE(m_loop.Udev());
    ASSERT_TRUE(m_first.Valid() && m_second.Valid());
  }

  UdevEventLoop m_loop;
  Pipe m_first, m_second;
};

TEST_F(UdevEventLoopTest, Run_HandsOnTheWakeUpFirst_CountsWakeUpsAsOne_AndWaitsOnlyOnWhatIsListedEachRound) {
  // "woken", or "ready" and the descriptors that had something.
  std::vector<std::string> steps;
  int wakeUps = 0;
  bool firstListed = true;
  UdevEventLoop::Handlers handlers;
  // The owner lets go of the first pipe once it has read it, as a keyboard
  // that went would be.
  handlers.fds = [&](std::vector<pollfd>& fds) {
    if (firstListed) fds.push_back({m_first.ReadFd(), POLLIN, 0});
    fds.push_back({m_second.ReadFd(), POLLIN, 0});
  };
  handlers.woken = [&] {
    steps.push_back("woken");
    return ++wakeUps < 2;
  };
  handlers.ready = [&](std::span<const pollfd> fds) {
    std::string step = "ready";
    for (const pollfd& fd : fds) {
      if (!fd.revents) continue;
      if (fd.fd == m_first.ReadFd()) {
        step += " first";
        m_first.Drain();
        firstListed = false;
        // Still readable: a descriptor no longer listed must not be waited on.
        m_first.Fill();
      } else if (fd.fd == m_second.ReadFd()) {
        step += " second";
        m_second.Drain();
        m_loop.Wake();
      }
    }
    steps.push_back(step);
    if (step == "ready first") m_second.Fill();
  };
  // Everything waits before the loop runs: two wake-ups count as one.
  m_loop.Wake();
  m_loop.Wake();
  m_first.Fill();

  ASSERT_TRUE(m_loop.Run(handlers));
  EXPECT_EQ(steps, (std::vector<std::string>{"woken", "ready first", "ready second", "woken"}));
}

TEST_F(UdevEventLoopTest, WakeFromAnotherThread_EndsRun_AndTheLoopOpensAgain) {
  std::atomic<int> ready{0};
  UdevEventLoop::Handlers handlers;
  handlers.fds = [&](std::vector<pollfd>& fds) { fds.push_back({m_first.ReadFd(), POLLIN, 0}); };
  handlers.ready = [&](std::span<const pollfd> fds) {
    if (fds[0].revents) m_first.Drain();
    ++ready;
  };
  bool ended = false;
  std::thread thread([&] { ended = m_loop.Run(handlers); });
  m_first.Fill();
  EXPECT_TRUE(test_process::WaitUntil([&] { return ready == 1; }));
  // Without a handler for it, a wake-up ends the loop: how its owner stops it.
  m_loop.Wake();
  thread.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(ready, 1);

  m_loop.Close();
  EXPECT_EQ(m_loop.Udev(), nullptr);
  ASSERT_EQ(m_loop.Open("input"), UdevEventLoop::Failure::kNone);
  m_loop.Wake();
  EXPECT_TRUE(m_loop.Run(handlers));
}

}  // namespace
