#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "keys/KeyFilterClient.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyFilter.h"

using platform::sim::SimKeyFilter;

namespace {

class KeyFilterClientTest : public ::testing::Test {
 protected:
  // Loads a table listing `codes` straight into the filter.
  void LoadTable(std::initializer_list<int> codes) {
    std::array<uint8_t, 1024> table{};
    size_t at = 0;
    for (int code : codes) {
      table[at] = static_cast<uint8_t>(code);
      table[at + 2] = 7;
      table[at + 3] = 2;
      at += 4;
    }
    ASSERT_TRUE(m_client.SetKeyTable(table));
  }
  // A callback that logs "<name> <code> down|up" and returns `result`.
  KeyFilterClient::KeyCallback Logging(const std::string& name, int result) {
    return [this, name, result](int kind, int keyCode, bool pressed) {
      std::lock_guard<std::mutex> guard(m_logLock);
      m_log.push_back(name + " " + std::to_string(keyCode) + (pressed ? " down" : " up") + " kind " +
                      std::to_string(kind));
      return result;
    };
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> guard(m_logLock);
    return m_log;
  }

  platform::sim::SimClock m_clock;
  SimKeyFilter m_filter;
  KeyFilterClient m_client{m_filter, m_clock};
  std::mutex m_logLock;
  std::vector<std::string> m_log;
};

}  // namespace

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
    m_filter.Close();
    m_filter.ClearRequests();
  }
}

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
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(Log(), (std::vector<std::string>{"first 4 down kind 1", "second 4 down kind 1", "first 5 down kind 1",
                                             "second 5 down kind 1", "first 4 up kind 1", "second 4 up kind 1"}));
}

TEST_F(KeyFilterClientTest, StoppingEndsAWaitingReadAndKeepsLaterEventsForTheNextMonitor) {
  m_client.AddKeyCallback(Logging("callback", 1));
  m_client.StopKeyMonitor();  // nothing runs yet
  EXPECT_FALSE(m_client.StartKeyMonitor()) << "no monitor on a closed filter";
  EXPECT_FALSE(m_client.IsMonitorRunning());

  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  ASSERT_TRUE(m_filter.WaitUntilDrained()) << "the monitor waits in a read";
  m_client.StopKeyMonitor();
  EXPECT_FALSE(m_client.IsMonitorRunning());
  m_client.StopKeyMonitor();

  EXPECT_TRUE(m_filter.PressKey(4, true));
  EXPECT_TRUE(Log().empty());
  ASSERT_TRUE(m_client.StartKeyMonitor());
  EXPECT_TRUE(m_client.IsMonitorRunning());
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(Log(), (std::vector<std::string>{"callback 4 down kind 1"}));
}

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
  EXPECT_TRUE(m_client.IsMonitorRunning());
  m_client.StopKeyMonitor();
  EXPECT_TRUE(onMonitorThread);
  EXPECT_FALSE(m_client.IsMonitorThread());
}

TEST_F(KeyFilterClientTest, ClosingStopsTheMonitorAndEmptiesAnOpenFiltersTable) {
  m_client.CloseFilter();
  EXPECT_TRUE(m_filter.Requests().empty()) << "a closed filter is sent nothing";

  m_client.AddKeyCallback(Logging("callback", 1));
  ASSERT_TRUE(m_client.OpenFilter());
  LoadTable({4});
  ASSERT_TRUE(m_client.StartKeyMonitor());
  m_client.CloseFilter();
  EXPECT_FALSE(m_client.IsMonitorRunning());
  EXPECT_TRUE(m_filter.TableCodes().empty());
  EXPECT_EQ(m_filter.Requests().back(), (SimKeyFilter::SentRequest{0x22A000, std::vector<uint8_t>(256, 0)}));
  EXPECT_FALSE(m_filter.PressKey(4, true)) << "the key reaches the system again";
}
