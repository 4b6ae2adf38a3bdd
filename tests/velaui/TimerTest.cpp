#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "RKTimer.h"

namespace {

// Counts ticks; can stop itself from inside a tick.
class Ticker : public RKTimer {
 public:
  ~Ticker() override { KillTimer(); }
  std::mutex lock;
  std::condition_variable changed;
  int ticks = 0;
  int appTicks = 0;
  bool killOnThird = false;

  void OnMTimer(UINT id) override {
    std::lock_guard<std::mutex> guard(lock);
    ++ticks;
    if (killOnThird && ticks == 3) KillTimer(id);
    changed.notify_all();
  }
  void OnMTimer(UINT, const std::string& name) override {
    std::lock_guard<std::mutex> guard(lock);
    if (name == "app") ++appTicks;
  }
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return ticks >= count; });
  }
};

}  // namespace

TEST(RKTimer, TicksUntilKilledAndKnowsItsTimers) {
  Ticker ticker;
  const UINT id = ticker.SetTimer(2, "app", 1);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(RKTimer::GetFSTimer(id), &ticker);
  EXPECT_TRUE(ticker.GetTimerIsRun("app"));
  EXPECT_EQ(ticker.GetTimerName(id), "app");
  EXPECT_TRUE(ticker.IsAppTimer(id));
  ASSERT_TRUE(ticker.WaitFor(3));
  EXPECT_TRUE(ticker.KillTimer(id));
  EXPECT_FALSE(ticker.GetTimerIsRun(id));
  EXPECT_EQ(RKTimer::GetFSTimer(id), nullptr);
  int after;
  {
    std::lock_guard<std::mutex> guard(ticker.lock);
    after = ticker.ticks;
    EXPECT_GT(ticker.appTicks, 0);
  }
  EXPECT_FALSE(ticker.KillTimer(id));
  std::lock_guard<std::mutex> guard(ticker.lock);
  EXPECT_EQ(ticker.ticks, after) << "no tick after KillTimer returned";
}

TEST(RKTimer, ATickMayKillItsOwnTimer) {
  Ticker ticker;
  ticker.killOnThird = true;
  const UINT id = ticker.SetTimer(1, "", 0);
  ASSERT_TRUE(ticker.WaitFor(3));
  // The third tick killed the timer before it let the count be seen.
  EXPECT_FALSE(ticker.GetTimerIsRun(id));
  // A second timer of the same period marks time: a timer that outlived
  // its own kill would tick alongside it.
  Ticker witness;
  witness.SetTimer(1, "", 0);
  ASSERT_TRUE(witness.WaitFor(20));
  std::lock_guard<std::mutex> guard(ticker.lock);
  EXPECT_EQ(ticker.ticks, 3) << "no tick after the timer killed itself";
}
