// The paced loop: steps on absolute deadlines counted from the start, missed
// deadlines skipped rather than made up, Stop and Wake ending a wait at once,
// and a step that cannot stop or restart its own loop.
//
// Times are only compared with the start or with the deadline rule, never
// between two steps; the waits for steps have limits far beyond any load,
// as guards against a hang.

#include "base/PacedThread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = PacedThread::Clock;

// When each step started, for the test to wait on and check.
class StepLog {
 public:
  void Note() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_starts.push_back(Clock::now());
    }
    m_changed.notify_all();
  }
  // Waits until `done` holds for the starts so far; false when it did not
  // by `limit`.
  bool WaitUntil(const std::function<bool(const std::vector<Clock::time_point>&)>& done, Clock::time_point limit) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_until(lock, limit, [&] { return done(m_starts); });
  }
  bool WaitForSteps(size_t count, Clock::time_point limit) {
    return WaitUntil([count](const auto& starts) { return starts.size() >= count; }, limit);
  }
  std::vector<Clock::time_point> Starts() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_starts;
  }

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Clock::time_point> m_starts;
};

TEST(PacedThread, TheNextDeadlineIsOnePeriodOnFromTheLast_OrTheFirstNotPastAfterAnOverrun) {
  const Clock::time_point origin{};
  const struct {
    const char* what;
    Clock::duration now;
    Clock::duration next;
  } cases[] = {
      {"a step within its period: not a period after the step's end", 3ms, 10ms},
      {"a step that ends on the next deadline", 10ms, 10ms},
      {"an overrun skips the deadline it missed", 25ms, 30ms},
      {"ending exactly on a later deadline", 30ms, 30ms},
      {"a long stall skips every deadline it missed", 1003ms, 1010ms},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PacedThread::NextDeadline(origin, 10ms, origin + c.now) - origin, c.next) << c.what;
  }
}

TEST(PacedThread, StartsOnce_StopsSafelyAnyNumberOfTimes_AndStartsAgain) {
  // What the steps use outlives the thread.
  StepLog log;
  std::mutex nameLock;
  std::string name;
  bool secondStepRan = false;
  PacedThread thread("Pacer", 1ms);
  EXPECT_TRUE(thread.Stop()) << "nothing started";
  EXPECT_FALSE(thread.Start({})) << "no step";
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.SetPeriod(0ms));
  EXPECT_EQ(thread.Period(), 1ms);

  ASSERT_TRUE(thread.Start([&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    {
      std::lock_guard<std::mutex> guard(nameLock);
      name = buffer;
    }
    log.Note();
  }));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Start([&] { secondStepRan = true; })) << "a thread runs already";
  ASSERT_TRUE(log.WaitForSteps(3, Clock::now() + 60s));
  EXPECT_TRUE(thread.Stop());
  EXPECT_FALSE(thread.IsRunning());
  const size_t stepsAtStop = log.Starts().size();
  EXPECT_TRUE(thread.Stop());
  {
    std::lock_guard<std::mutex> guard(nameLock);
    EXPECT_EQ(name, "Pacer") << "profilers and the benchmarks find the thread by name";
  }
  EXPECT_FALSE(secondStepRan);
  EXPECT_EQ(log.Starts().size(), stepsAtStop) << "no step after Stop";

  ASSERT_TRUE(thread.Start([&] { log.Note(); }));
  EXPECT_TRUE(log.WaitForSteps(stepsAtStop + 2, Clock::now() + 60s));
}

TEST(PacedThread, TheKthStepNeverStartsBeforeStartPlusKPeriods) {
  constexpr auto kPeriod = 10ms;
  constexpr size_t kSteps = 20;
  StepLog log;
  PacedThread thread("Pacer", kPeriod);
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(thread.Start([&] { log.Note(); }));
  ASSERT_TRUE(log.WaitForSteps(kSteps, start + 60s));
  thread.Stop();

  const std::vector<Clock::time_point> starts = log.Starts();
  for (size_t k = 0; k < kSteps; ++k) EXPECT_GE(starts[k], start + k * kPeriod) << "step " << k;
}

TEST(PacedThread, AStepThatOverrunsIsNotFollowedByABurst) {
  constexpr auto kPeriod = 10ms;
  constexpr auto kStall = 300ms;
  constexpr auto kWindow = 50ms;
  StepLog log;
  std::mutex stallLock;
  Clock::time_point stallEnd{};
  int steps = 0;
  PacedThread thread("Pacer", kPeriod);
  ASSERT_TRUE(thread.Start([&] {
    log.Note();
    if (++steps != 3) return;
    // The third step is slow enough to miss about thirty deadlines.
    std::this_thread::sleep_for(kStall);
    std::lock_guard<std::mutex> guard(stallLock);
    stallEnd = Clock::now();
  }));
  // Until a step starts after the window: a burst would have run in it.
  ASSERT_TRUE(log.WaitUntil(
      [&](const std::vector<Clock::time_point>& starts) {
        std::lock_guard<std::mutex> guard(stallLock);
        return stallEnd != Clock::time_point{} && starts.back() > stallEnd + kWindow;
      },
      Clock::now() + 60s));
  thread.Stop();

  const std::vector<Clock::time_point> starts = log.Starts();
  const auto inWindow = std::count_if(starts.begin(), starts.end(), [&](Clock::time_point at) {
    return at >= stallEnd && at <= stallEnd + kWindow;
  });
  // The steps after the stall start on deadlines a period apart, none before
  // the stall's end: a window of five periods holds at most six of them.
  EXPECT_LE(inWindow, kWindow / kPeriod + 1);
}

TEST(PacedThread, WakeRunsTheNextStepAtOnce_AndStopEndsTheWait) {
  // Every limit below comes long before the second deadline, and is far
  // beyond what a step or a Stop takes under any load.
  constexpr auto kPeriod = 60s;
  const Clock::time_point start = Clock::now();
  const Clock::time_point limit = start + kPeriod / 2;
  StepLog log;
  PacedThread thread("Pacer", kPeriod);
  ASSERT_TRUE(thread.Start([&] { log.Note(); }));
  ASSERT_TRUE(log.WaitForSteps(1, limit));

  thread.Wake();
  EXPECT_TRUE(log.WaitForSteps(2, limit)) << "woken, the loop steps at once";

  auto stopped = std::async(std::launch::async, [&] { return thread.Stop(); });
  ASSERT_EQ(stopped.wait_until(limit), std::future_status::ready) << "Stop waited for the next deadline";
  EXPECT_TRUE(stopped.get());
  EXPECT_EQ(log.Starts().size(), 2u);
  thread.Wake();  // nothing runs: nothing to wake
  EXPECT_FALSE(thread.IsRunning());
}

TEST(PacedThread, FromItsOwnStep_StartAndStopRefuseInsteadOfWaitingForThemselves) {
  StepLog log;
  std::mutex resultLock;
  std::vector<bool> results;
  PacedThread thread("Pacer", 10min);
  ASSERT_TRUE(thread.Start([&] {
    const bool onLoop = thread.IsLoopThread();
    const bool stopped = thread.Stop();
    const bool started = thread.Start([] {});
    {
      std::lock_guard<std::mutex> guard(resultLock);
      results = {onLoop, stopped, started};
    }
    log.Note();
  }));
  ASSERT_TRUE(log.WaitForSteps(1, Clock::now() + 60s));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.IsLoopThread());
  {
    std::lock_guard<std::mutex> guard(resultLock);
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  }
  EXPECT_TRUE(thread.Stop());
  EXPECT_FALSE(thread.IsRunning());
}

}  // namespace
