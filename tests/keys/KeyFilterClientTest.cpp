/*
 * Drives KeyFilterClient against a simulated key filter and clock. It checks the requests the
 * client sends, how its monitor thread passes each key event to the registered callbacks, and how
 * start, stop, close, add and remove behave from other threads and from inside a callback. The
 * fixture loads tables straight into the filter and records callback calls in a mutex-guarded log
 * that threads can wait on. Tests press keys on the filter, wait until it is drained, then compare
 * the log in order. Each test opens the filter before loading a table or starting the monitor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keys/KeyFilterClient.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyFilter.h"

using platform::sim::SimKeyFilter;
using namespace std::chrono_literals;

namespace {

class KeyFilterClientTest : public ::testing::Test {
 protected:
  // Loads a table listing `codes` straight into the filter.
  void LoadTable(std::initializer_list<int> codes) {
    // Each listed code fills one 4-byte entry at the entry's first byte. Offsets 2 and 3 hold 7
    // and 2 in every entry, and unused entries stay zero.
    std::array<uint8_t, 1024> table{};
    size_t at = 0;
    for (int code : codes) {
      table[at] = static_cast<uint8_t>(code);
      table[at + 2] = 7;
      table[at + 3] = 2;
      at += 4;
    }
    // A failed assertion here returns only from this helper, but it still marks the test as
    // failed.
    ASSERT_TRUE(m_client.SetKeyTable(table));
  }
  // A callback that logs "<name> <code> down|up" and returns `result`.
  KeyFilterClient::KeyCallback Logging(const std::string& name, int result) {
    // The name and result are copied into the callback, so it stays valid after this call returns.
    return [this, name, result](int kind, int keyCode, bool pressed) {
      Note(name + " " + std::to_string(keyCode) + (pressed ? " down" : " up") + " kind " + std::to_string(kind));
      return result;
    };
  }
  void Note(const std::string& line) {
    {
      std::lock_guard<std::mutex> guard(m_logLock);
      m_log.push_back(line);
    }
    // Waiters are woken after the lock is released, so they can take it at once.
    m_logChanged.notify_all();
  }
  // False when `line` was not logged within `limit`.
  bool WaitForLine(const std::string& line, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> lock(m_logLock);
    // The predicate is checked before waiting, so a line logged earlier is found without a wakeup.
    return m_logChanged.wait_for(lock, limit, [&] { return std::find(m_log.begin(), m_log.end(), line) != m_log.end(); });
  }
  // Returns a copy, so callers compare the log without holding the lock the monitor thread writes
  // under.
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> guard(m_logLock);
    return m_log;
  }

  platform::sim::SimClock m_clock;
  SimKeyFilter m_filter;
  // Declared after the filter and clock, so the client is built after them and destroyed before
  // them.
  KeyFilterClient m_client{m_filter, m_clock};
  std::mutex m_logLock;
  std::condition_variable m_logChanged;
  std::vector<std::string> m_log;
};

}  // namespace

// Each request is first tried on a closed filter, where it must fail and send nothing. It is then
// tried on an opened filter, where exactly the listed code and bytes must go out.
TEST_F(KeyFilterClientTest, RequestsCarryTheirCodesAndBytes) {
  std::array<uint8_t, 1024> table{};
  table[0] = 0x04, table[2] = 7, table[3] = 2;
  const struct {
    const char* name;
    std::function<bool(KeyFilterClient&)> send;
    SimKeyFilter::SentRequest request;
  } cases[] = {
      {"clear", [](KeyFilterClient& c) { return c.ClearKeyTable(); }, {0x22A000, std::vector<uint8_t>(256, 0)}},
      {"load", [&](KeyFilterClient& c) { return c.SetKeyTable(table); }, {0x22A000, {table.begin(), table.end()}}},
      {"first start", [](KeyFilterClient& c) { return c.SendFirstStart(); }, {0x226008, {}}},
      {"second start", [](KeyFilterClient& c) { return c.SendSecondStart(); }, {0x22600C, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing goes to a closed filter.
    EXPECT_FALSE(c.send(m_client));
    EXPECT_TRUE(m_filter.Requests().empty());

    ASSERT_TRUE(m_client.OpenFilter());
    EXPECT_TRUE(c.send(m_client));
    EXPECT_EQ(m_filter.Requests(), std::vector<SimKeyFilter::SentRequest>{c.request});
    // Closing the filter and clearing its record let the next case start from a closed, empty
    // filter.
    m_filter.Close();
    m_filter.ClearRequests();
  }
}

// Callbacks run in the order they were added until one returns nonzero. "first" returns 0, so
// "second" runs; "second" returns 1, so "third" never does. The removed callback never runs.
TEST_F(KeyFilterClientTest, EachEventGoesToTheCallbacksInOrderUntilOneTakesIt) {
  m_client.AddKeyCallback(Logging("first", 0));
  m_client.AddKeyCallback(Logging("second", 1));
  m_client.AddKeyCallback(Logging("third", 1));
  const int removed = m_client.AddKeyCallback(Logging("removed", 0));
  m_client.RemoveKeyCallback(removed);
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4, 5});
  ASSERT_TRUE(m_client.StartKeyMonitor());

  EXPECT_TRUE(m_filter.PressKey(4, true));
  EXPECT_TRUE(m_filter.PressKey(5, true));
  EXPECT_TRUE(m_filter.PressKey(4, false));
  // The log is read only after the filter is drained, when the monitor has handled all three
  // events.
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(Log(), (std::vector<std::string>{"first 4 down kind 1", "second 4 down kind 1", "first 5 down kind 1",
                                             "second 5 down kind 1", "first 4 up kind 1", "second 4 up kind 1"}));
}

TEST_F(KeyFilterClientTest, StoppingEndsAWaitingReadAndKeepsLaterEventsForTheNextMonitor) {
  m_client.AddKeyCallback(Logging("callback", 1));
  // Stopping a monitor that never started is harmless.
  m_client.StopKeyMonitor();  // nothing runs yet
  EXPECT_FALSE(m_client.StartKeyMonitor()) << "no monitor on a closed filter";
  EXPECT_FALSE(m_client.IsMonitorRunning());

  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  // Once drained, the monitor has read everything and is waiting in its next read, which the stop
  // must end.
  ASSERT_TRUE(m_filter.WaitUntilDrained()) << "the monitor waits in a read";
  m_client.StopKeyMonitor();
  EXPECT_FALSE(m_client.IsMonitorRunning());
  m_client.StopKeyMonitor();

  // The filter still takes the key, so PressKey returns true. The event stays queued, and no
  // callback sees it until a monitor reads it.
  EXPECT_TRUE(m_filter.PressKey(4, true));
  EXPECT_TRUE(Log().empty());
  ASSERT_TRUE(m_client.StartKeyMonitor());
  EXPECT_TRUE(m_client.IsMonitorRunning());
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(Log(), (std::vector<std::string>{"callback 4 down kind 1"}));
}

// A callback on the monitor thread may stop the monitor without joining the thread it runs on, and
// a start from there fails.
TEST_F(KeyFilterClientTest, ACallbackThatStopsTheMonitorDoesNotWaitForItself) {
  bool onMonitorThread = false;
  m_client.AddKeyCallback([&](int, int, bool) {
    onMonitorThread = m_client.IsMonitorThread();
    m_client.StopKeyMonitor();
    EXPECT_FALSE(m_client.StartKeyMonitor());
    return 1;
  });
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  m_filter.PressKey(4, true);
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  // The stop from inside the callback does not end the monitor at once; it still counts as running
  // until the stop from this thread.
  EXPECT_TRUE(m_client.IsMonitorRunning());
  m_client.StopKeyMonitor();
  EXPECT_TRUE(onMonitorThread);
  EXPECT_FALSE(m_client.IsMonitorThread());
}

TEST_F(KeyFilterClientTest, ClosingStopsTheMonitorAndEmptiesAnOpenFiltersTable) {
  // Closing before any open sends no request.
  m_client.CloseFilter();
  EXPECT_TRUE(m_filter.Requests().empty()) << "a closed filter is sent nothing";

  m_client.AddKeyCallback(Logging("callback", 1));
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  m_client.CloseFilter();
  EXPECT_FALSE(m_client.IsMonitorRunning());
  EXPECT_TRUE(m_filter.TableCodes().empty());
  // Closing an open filter empties its table with the same request that ClearKeyTable sends.
  EXPECT_EQ(m_filter.Requests().back(), (SimKeyFilter::SentRequest{0x22A000, std::vector<uint8_t>(256, 0)}));
  // False means the filter no longer takes the key, so the key reaches the system again.
  EXPECT_FALSE(m_filter.PressKey(4, true)) << "the key reaches the system again";
}

// A key's function may take long (a shortcut's pauses, a typed text); the
// callbacks run without the client's lock, so registering meanwhile does not
// wait for them.
TEST_F(KeyFilterClientTest, AnotherThreadAddsACallbackWhileOneRuns_WithoutWaitingForIt) {
  // The latch holds the callback inside its run until the main thread counts it down.
  std::latch release(1);
  m_client.AddKeyCallback([&](int, int, bool) {
    Note("callback runs");
    release.wait();
    return 1;
  });
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  ASSERT_TRUE(m_filter.PressKey(4, true));
  ASSERT_TRUE(WaitForLine("callback runs"));

  std::thread adder([&] {
    m_client.AddKeyCallback(Logging("added", 0));
    Note("added");
  });
  // Far longer than adding takes under any load; a client that holds its
  // lock through the callback adds only after the release below.
  WaitForLine("added");
  Note("released");
  release.count_down();
  adder.join();
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  // "added" coming before "released" shows that adding did not wait for the running callback.
  EXPECT_EQ(Log(), (std::vector<std::string>{"callback runs", "added", "released"}));
}

// The remover may destroy what the callback refers to as soon as it returns.
TEST_F(KeyFilterClientTest, RemovingARunningCallbackWaitsForItsReturn_AndItNeverRunsAgain) {
  std::latch release(1);
  // The callback holds a copy of token, so the use count shows whether the client still keeps the
  // callback's function object.
  const auto token = std::make_shared<int>(0);
  const int id = m_client.AddKeyCallback([&, token](int, int keyCode, bool) {
    Note("callback runs " + std::to_string(keyCode));
    release.wait();
    Note("callback returns");
    return 1;
  });
  m_client.AddKeyCallback(Logging("other", 1));
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4, 5});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  ASSERT_TRUE(m_filter.PressKey(4, true));
  ASSERT_TRUE(WaitForLine("callback runs 4"));

  std::thread remover([&] {
    m_client.RemoveKeyCallback(id);
    Note("removed");
  });
  // Time for a remover that does not wait to show it; one that waits is
  // still waiting when the time is up.
  WaitForLine("removed", 200ms);
  Note("released");
  release.count_down();
  remover.join();
  // After RemoveKeyCallback returns, the client's copy is destroyed, and only the local token
  // keeps the count at 1.
  EXPECT_EQ(token.use_count(), 1) << "the callback's function object is gone";

  ASSERT_TRUE(m_filter.PressKey(5, true));
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  // "removed" comes only after "callback returns", so the removal waited. Key 5 then reaches only
  // "other".
  EXPECT_EQ(Log(), (std::vector<std::string>{"callback runs 4", "released", "callback returns", "removed",
                                             "other 5 down kind 1"}));
}

TEST_F(KeyFilterClientTest, ACallbackChangesTheCallbacks_RemovalsCountAtOnce_AdditionsFromTheNextEvent) {
  int firstId = 0;
  int thirdId = 0;
  // Only the monitor thread touches this flag, so it needs no lock.
  bool changed = false;  // the monitor thread's
  firstId = m_client.AddKeyCallback([&, log = Logging("first", 0)](int kind, int keyCode, bool pressed) {
    log(kind, keyCode, pressed);
    if (changed) return 0;
    changed = true;
    m_client.RemoveKeyCallback(firstId);  // itself: it cannot wait for its own return
    m_client.RemoveKeyCallback(thirdId);  // one this event has not reached yet
    m_client.AddKeyCallback(Logging("added", 0));
    return 0;
  });
  m_client.AddKeyCallback(Logging("second", 0));
  thirdId = m_client.AddKeyCallback(Logging("third", 0));
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());

  ASSERT_TRUE(m_filter.PressKey(4, true));
  ASSERT_TRUE(m_filter.PressKey(4, false));
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  // On the down event, "first" removes itself and "third", so only "second" follows it. The
  // callback added during that event first runs on the up event, after "second".
  EXPECT_EQ(Log(), (std::vector<std::string>{"first 4 down kind 1", "second 4 down kind 1", "second 4 up kind 1",
                                             "added 4 up kind 1"}));
}
