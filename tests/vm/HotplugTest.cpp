#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/UdevHotplugMonitor.h"
#include "tests/vm/UhidKeyboard.h"

namespace {

using Event = platform::HotplugMonitor::Event;

// The monitor's events, gathered from its thread for the test to wait on.
class EventLog {
 public:
  platform::HotplugMonitor::Callback Callback() {
    return [this](Event event, const std::string& identity) {
      std::lock_guard<std::mutex> guard(m_lock);
      (event == Event::kArrival ? m_arrivals : m_removals).push_back(identity);
      m_changed.notify_all();
    };
  }
  // Waits (10 s at most) for this many events of a kind; returns them sorted.
  std::vector<std::string> Wait(Event event, size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto& list = event == Event::kArrival ? m_arrivals : m_removals;
    m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return list.size() >= count; });
    std::vector<std::string> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_arrivals, m_removals;
};

// The identities the keyboard's interfaces must have, in sorted order.
std::vector<std::string> IdentitiesOf(const UhidKeyboard& keyboard, const char* ids) {
  std::vector<std::string> identities;
  for (int n = 0; n < UhidKeyboard::kInterfaces; ++n) {
    std::string node = keyboard.HidrawNode(n);
    std::transform(node.begin(), node.end(), node.begin(), [](unsigned char c) { return std::toupper(c); });
    identities.push_back(std::string("HID#") + ids + "&MI_0" + std::to_string(n) + "#" + node);
  }
  std::sort(identities.begin(), identities.end());
  return identities;
}

}  // namespace

// A keyboard present when the monitor starts and one plugged afterwards:
// both leave with the identities they had, although their parents are gone
// by the time the removal arrives.
TEST(UdevHotplugMonitor, ReportsEveryInterfaceArrivingAndLeavingByItsIdentity) {
  UhidKeyboard present(0xC1A0, 0x0100);
  ASSERT_TRUE(present.Plug()) << present.Error();
  // udev announces a device once its rules ran, which can be well after the
  // device came (or went): without waiting for it, a monitor started now
  // would still see this keyboard, or an earlier test's, arrive.
  ASSERT_EQ(std::system("udevadm settle --timeout=10"), 0) << "udev events come from systemd-udevd";
  const auto presentIds = IdentitiesOf(present, "VID_C1A0&PID_0100");

  EventLog log;
  platform::UdevHotplugMonitor monitor;
  ASSERT_TRUE(monitor.Start(log.Callback()));

  UhidKeyboard arriving(0xC1A0, 0x0201);
  ASSERT_TRUE(arriving.Plug()) << arriving.Error();
  const auto arrivingIds = IdentitiesOf(arriving, "VID_C1A0&PID_0201");
  EXPECT_EQ(log.Wait(Event::kArrival, arrivingIds.size()), arrivingIds);

  arriving.Unplug();
  present.Unplug();
  std::vector<std::string> removed = presentIds;
  removed.insert(removed.end(), arrivingIds.begin(), arrivingIds.end());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(log.Wait(Event::kRemoval, removed.size()), removed);
  EXPECT_EQ(log.Wait(Event::kArrival, 0).size(), arrivingIds.size()) << "no further arrivals";
  monitor.Stop();
}
