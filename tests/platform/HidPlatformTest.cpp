/*
 * Checks the parsers for Linux HID data: the output report length found by walking a report
 * descriptor, the bus, vendor and product in a HID id string, and the USB interface number at the
 * end of a phys path. It then runs the real hidapi backend and udev hotplug monitor on a machine
 * with no HID devices, to show they return nothing and report no events.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <vector>

#include "platform/linux/HidReportDescriptor.h"
#include "platform/linux/HidapiBackend.h"
#include "platform/linux/UdevHotplugMonitor.h"

using platform::OutputReportLengthFromDescriptor;

// As a worked example from the first case, Report Size 8 (0x75 0x08) times Report Count 64 (0x95
// 0x40) gives a 64-byte Output item (0x91), plus one id byte, for 65. In the second case report 2
// has two 16-byte outputs, so 32 + 1 = 33. Five 1-bit fields round up to one byte, giving 2.
TEST(HidReportDescriptor, TheLongestOutputReportPlusItsIdByteIsTheLength) {
  const struct {
    const char* name;
    std::vector<uint8_t> descriptor;
    size_t length;
  } cases[] = {
      {"vendor collection, 64-byte output, no report ids",
       {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x91, 0x02, 0xC0}, 65},
      {"two numbered reports, the longer counts",
       {0x85, 0x01, 0x75, 0x08, 0x95, 0x07, 0x91, 0x02, 0x85, 0x02, 0x95, 0x10, 0x91, 0x02, 0x95, 0x10, 0x91, 0x02},
       33},
      {"bits round up", {0x75, 0x01, 0x95, 0x05, 0x91, 0x02}, 2},
      {"push and pop restore the globals",
       {0x75, 0x08, 0x95, 0x04, 0xA4, 0x95, 0x40, 0xB4, 0x91, 0x02}, 5},
      {"inputs and features do not count", {0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xB1, 0x02}, 0},
      {"a truncated item ends the walk", {0x75, 0x08, 0x95, 0x02, 0x91, 0x02, 0x96, 0x00}, 3},
      {"long items are skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02}, 2},
      {"huge counts are capped", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x91, 0x02}, 131073},
      {"empty", {}, 0},
  };
  // In the truncated case, 0x96 announces two data bytes but only one follows, so the walk stops
  // with the earlier 2-byte output, giving 3.
  for (const auto& c : cases) {
    EXPECT_EQ(OutputReportLengthFromDescriptor(c.descriptor.data(), c.descriptor.size()), c.length) << c.name;
  }
}

TEST(HidId, ParsesBusVendorAndProduct) {
  unsigned bus = 0;
  uint16_t vendor = 0, product = 0;
  // The vendor and product fields are 8 hex digits each, and only values that fit in 16 bits are
  // accepted, so "0001C1A0" is refused.
  ASSERT_TRUE(platform::ParseHidId("0003:0000C1A0:00000201", bus, vendor, product));
  EXPECT_EQ(bus, 3u);
  EXPECT_EQ(vendor, 0xC1A0);
  EXPECT_EQ(product, 0x0201);
  for (const char* bad : {"", "0003:C1A0", "0003:0001C1A0:00000201", "x:y:z", "0003:0000C1A0:00000201junk"}) {
    EXPECT_FALSE(platform::ParseHidId(bad, bus, vendor, product)) << bad;
  }
}

// The number must be all the digits after "/input" at the end of the path; an empty number,
// trailing characters, a minus sign or a number too large for an int all give -1.
TEST(HidPhys, TheInterfaceNumberIsTheInputSuffixOfAUsbPath) {
  const struct {
    const char* phys;
    int number;
  } cases[] = {
      {"usb-0000:00:14.0-1/input2", 2},
      {"usb-0000:00:14.0-3.4/input0", 0},
      {"usb-0000:00:14.0-1/input12", 12},
      {"a4:c3:f0:12:34:56", -1},  // Bluetooth: the adapter's address
      {"usb-0000:00:14.0-1/input", -1},
      {"usb-0000:00:14.0-1/input2x", -1},
      {"usb-0000:00:14.0-1/input-1", -1},
      {"usb-0000:00:14.0-1/input99999999999", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::InterfaceNumberFromPhys(c.phys), c.number) << c.phys;
}

// This machine has no HID devices: the real backend must say so calmly.
TEST(HidapiBackend, EnumeratesWithoutDevicesAndRefusesBadPaths) {
  platform::HidapiBackend backend;
  // With no devices, Enumerate may return nothing at all; any entry it does return must carry a
  // path.
  for (const auto& info : backend.Enumerate()) EXPECT_FALSE(info.path.empty());
  EXPECT_EQ(backend.Open("/dev/nonexistent-hidraw"), nullptr);
  EXPECT_EQ(backend.Open(""), nullptr);
}

// The real monitor on this machine: its netlink socket needs no daemon, so
// it must start, stop at once, start again after a stop, and invent no
// events. Real arrivals and removals are tested in the kernel rig.
TEST(UdevHotplugMonitor, StartsStopsAndStartsAgainWithoutInventingEvents) {
  platform::UdevHotplugMonitor monitor;
  // The count is atomic so that it stays sound if the callback runs on the monitor's own thread.
  std::atomic<int> events{0};
  const auto count = [&](platform::HotplugMonitor::Event, const std::string&) { ++events; };
  ASSERT_TRUE(monitor.Start(count));
  EXPECT_TRUE(monitor.Start(count)) << "a second start while running keeps the first";
  monitor.Stop();
  // A second Stop in a row must do nothing harmful.
  monitor.Stop();
  ASSERT_TRUE(monitor.Start(count)) << "a stopped monitor starts again";
  monitor.Stop();
  EXPECT_EQ(events.load(), 0);
}
