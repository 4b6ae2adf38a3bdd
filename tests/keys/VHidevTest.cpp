/*
 * Tests VHidev, which keeps the held state of a keyboard bitmap, mouse buttons and one consumer
 * usage. After every change it sends that channel's whole state as a 64-byte report.
 * ExpectedReport builds the text of a report from a report id and byte offsets with their values.
 * The report ids are 1 for the keyboard, 2 for the mouse and 3 for the consumer usage. A lock
 * keeps changes from two threads from overwriting each other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "keys/VHidev.h"
#include "platform/sim/SimVirtualDevice.h"
#include "tests/keys/InputLines.h"

using platform::sim::SimVirtualDevice;

namespace {

std::vector<std::string> ReportLines(const SimVirtualDevice& device) {
  std::vector<std::string> lines;
  for (const auto& report : device.Reports()) {
    // Every report has the same 64-byte length, whatever its channel.
    EXPECT_EQ(report.size(), 64u);
    lines.push_back(ReportLine(report));
  }
  return lines;
}

}  // namespace

TEST(VHidev, EachChangeSendsTheWholeStateOfItsChannel) {
  // Keyboard payload: index 0 is the reserved byte, the bitmap starts at 1.
  const struct {
    const char* name;
    std::function<void(VHidev&)> send;
    std::vector<std::string> reports;
  } cases[] = {
      {"left ctrl and C",
       [](VHidev& v) {
         v.SendKeyboardUsage(0xE0, true);
         v.SendKeyboardUsage(0x06, true);
       },
       {ExpectedReport(1, {{1 + 28, 0x01}}), ExpectedReport(1, {{1, 0x40}, {1 + 28, 0x01}})}},
      {"a release clears only its own bit",
       [](VHidev& v) {
         v.SendKeyboardUsage(0x04, true);
         v.SendKeyboardUsage(0x05, true);
         v.SendKeyboardUsage(0x04, false);
       },
       {ExpectedReport(1, {{1, 0x10}}), ExpectedReport(1, {{1, 0x30}}), ExpectedReport(1, {{1, 0x20}})}},
      {"usages wrap at 256",
       [](VHidev& v) {
         // 0x104 wraps to 0x04, which is bit 4 of byte 1 (0x10). 0xFF lands in byte 1+31 as bit 7
         // (0x80).
         v.SendKeyboardUsage(0x104, true);
         v.SendKeyboardUsage(0xFF, true);
       },
       {ExpectedReport(1, {{1, 0x10}}), ExpectedReport(1, {{1, 0x10}, {1 + 31, 0x80}})}},
      {"mouse buttons",
       [](VHidev& v) {
         // Button n sets bit n of byte 0, so button 1 gives 0x02 and button 4 gives 0x10. Buttons
         // outside 0 to 7 send no report.
         v.SendMouseButton(1, true);
         v.SendMouseButton(4, true);
         v.SendMouseButton(1, false);
         v.SendMouseButton(8, true);  // no such bit: nothing sent
         v.SendMouseButton(-1, true);
       },
       {ExpectedReport(2, {{0, 0x02}}), ExpectedReport(2, {{0, 0x12}}), ExpectedReport(2, {{0, 0x10}})}},
      {"consumer usage, then none whatever the release names",
       [](VHidev& v) {
         v.SendConsumerUsage(0xCD, true);
         // The usage is stored low byte first, so 0x1E9 becomes E9 then 01. A release empties the
         // channel whatever usage it names.
         v.SendConsumerUsage(0x1E9, true);
         v.SendConsumerUsage(0xE2, false);
       },
       {ExpectedReport(3, {{0, 0xCD}}), ExpectedReport(3, {{0, 0xE9}, {1, 0x01}}), ExpectedReport(3)}},
      {"release all empties every channel in order",
       [](VHidev& v) {
         v.SendKeyboardUsage(0x04, true);
         v.SendMouseButton(0, true);
         v.SendConsumerUsage(0xCD, true);
         // ReleaseAll sends empty reports for ids 1, 2 and 3, then one empty report with id 4.
         v.ReleaseAll();
       },
       {ExpectedReport(1, {{1, 0x10}}), ExpectedReport(2, {{0, 0x01}}), ExpectedReport(3, {{0, 0xCD}}),
        ExpectedReport(1), ExpectedReport(2), ExpectedReport(3), ExpectedReport(4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimVirtualDevice device;
    VHidev vhidev(device);
    ASSERT_TRUE(vhidev.OpenVirtualDevice());
    c.send(vhidev);
    EXPECT_EQ(ReportLines(device), c.reports);
  }
}

TEST(VHidev, ReleaseAllLeavesNothingHeld) {
  SimVirtualDevice device;
  VHidev vhidev(device);
  ASSERT_TRUE(vhidev.OpenVirtualDevice());
  for (int usage : {0x04, 0xE1, 0xE7}) vhidev.SendKeyboardUsage(usage, true);
  for (int bit : {0, 3, 7}) vhidev.SendMouseButton(bit, true);
  vhidev.SendConsumerUsage(0xE9, true);
  vhidev.ReleaseAll();
  EXPECT_TRUE(device.HeldKeys().empty());
  EXPECT_TRUE(device.HeldButtons().empty());
  // The device itself holds nothing afterwards, on any channel.
  EXPECT_EQ(device.HeldConsumer(), 0);

  // The held state starts from nothing afterwards: a new press sends only
  // itself.
  device.ClearRecords();
  vhidev.SendKeyboardUsage(0x05, true);
  // Only 0x20 in byte 1 (usage 0x05) is set; the earlier 0x04 is gone from the state.
  EXPECT_EQ(ReportLines(device), (std::vector<std::string>{ExpectedReport(1, {{1, 0x20}})}));
}

TEST(VHidev, OpeningAgainKeepsWhatTheDeviceHolds) {
  SimVirtualDevice device;
  VHidev vhidev(device);
  ASSERT_TRUE(vhidev.OpenVirtualDevice());
  vhidev.SendKeyboardUsage(0x04, true);
  // Opening an open device keeps it: there is still one creation, and the held key is not
  // released.
  ASSERT_TRUE(vhidev.OpenVirtualDevice());
  EXPECT_EQ(device.Creations(), 1);
  EXPECT_EQ(InputLines(device.Inputs()), (std::vector<std::string>{"key 04 down"}));
}

TEST(VHidev, TwoSendersLoseNoneOfEachOthersKeys) {
  SimVirtualDevice device;
  VHidev vhidev(device);
  ASSERT_TRUE(vhidev.OpenVirtualDevice());
  // Both senders touch the same bitmap bytes; a change made outside the
  // lock would be overwritten by the other sender's stale copy.
  auto press = [&](int first) {
    for (int round = 0; round < 50; ++round) {
      // On even rounds every usage is pressed and on odd rounds released, so the two threads keep
      // toggling shared bytes.
      for (int usage = first; usage < 256; usage += 2) vhidev.SendKeyboardUsage(usage, round % 2 == 0);
    }
    for (int usage = first; usage < 256; usage += 2) vhidev.SendKeyboardUsage(usage, true);
  };
  std::thread even(press, 0);
  std::thread odd(press, 1);
  even.join();
  odd.join();
  // The last loop of each thread presses all its usages, so together every usage from 0 to 255 is
  // held.
  EXPECT_EQ(device.HeldKeys().size(), 256u);
  std::map<int, uint8_t> everyBit;
  // Bytes 1 to 32 make up the 256-bit bitmap, so the final report has every bit set.
  for (int at = 1; at <= 32; ++at) everyBit[at] = 0xFF;
  EXPECT_EQ(ReportLine(device.Reports().back()), ExpectedReport(1, everyBit));
}
