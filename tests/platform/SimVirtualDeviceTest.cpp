/*
 * Checks that the simulated virtual device decodes each written report into input changes the way
 * the real device would. Reports are 64 bytes holding a marker, a channel id and a payload. Each
 * channel keeps its own held state, and each report yields only the differences from the previous
 * report on that channel; these go to the observer and are recorded. Malformed reports and writes
 * to a closed device are refused without recording, and Close releases everything still held.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/VirtualHidDevice.h"
#include "platform/sim/SimVirtualDevice.h"

using platform::sim::SimInput;
using platform::sim::SimVirtualDevice;

namespace {

// Builds a 64-byte report with marker 5 at byte 0, the id at byte 1 and the payload from byte 2,
// so payload index i is report byte 2 + i.
std::vector<uint8_t> Report(uint8_t id, std::map<int, uint8_t> payload = {}) {
  std::vector<uint8_t> report(64, 0);
  report[0] = 5;
  report[1] = id;
  for (const auto& [at, value] : payload) report[2 + at] = value;
  return report;
}

constexpr SimInput Key(int usage, bool pressed) { return {SimInput::kKey, usage, pressed}; }
constexpr SimInput Button(int bit, bool pressed) { return {SimInput::kMouseButton, bit, pressed}; }
constexpr SimInput Consumer(int usage, bool pressed) { return {SimInput::kConsumer, usage, pressed}; }

}  // namespace

TEST(SimVirtualDevice, EachReportBecomesTheChangesSinceTheLastOneOfItsChannel) {
  // Keyboard payload index 0 is reserved; the bitmap starts at 1.
  const struct {
    // Payload byte 1 set to 0x50 sets bits 4 and 6, which are usages 0x04 and 0x06, and bit 0 of
    // byte 29 is usage (29 − 1) × 8 = 0xE0. The mouse byte 0x82 drops button 0, keeps 1 and adds
    // 7. A consumer report holds a single usage, so 0xE9 replaces 0xCD. Channel 4 is accepted but
    // yields nothing.
    std::vector<uint8_t> report;
    std::vector<SimInput> inputs;
  } steps[] = {
      {Report(1, {{1, 0x50}, {29, 0x01}}), {Key(0x04, true), Key(0x06, true), Key(0xE0, true)}},
      {Report(1, {{1, 0x40}, {29, 0x01}}), {Key(0x04, false)}},
      {Report(1, {{1, 0x40}, {29, 0x01}}), {}},
      {Report(2, {{0, 0x03}}), {Button(0, true), Button(1, true)}},
      {Report(1), {Key(0x06, false), Key(0xE0, false)}},
      {Report(3, {{0, 0xCD}}), {Consumer(0xCD, true)}},
      {Report(3, {{0, 0xE9}}), {Consumer(0xCD, false), Consumer(0xE9, true)}},
      {Report(4), {}},
      {Report(2, {{0, 0x82}}), {Button(0, false), Button(7, true)}},
  };
  SimVirtualDevice device;
  std::vector<SimInput> observed;
  device.SetObserver([&](const SimInput& input) { observed.push_back(input); });
  ASSERT_TRUE(device.Open());
  std::vector<SimInput> expected;
  for (const auto& s : steps) {
    const size_t before = device.Inputs().size();
    EXPECT_TRUE(device.Write(s.report));
    const auto inputs = device.Inputs();
    // Only the inputs appended by this write are compared, so each step checks its own changes.
    EXPECT_EQ(std::vector<SimInput>(inputs.begin() + static_cast<long>(before), inputs.end()), s.inputs);
    expected.insert(expected.end(), s.inputs.begin(), s.inputs.end());
  }
  EXPECT_EQ(observed, expected);
  // Every accepted report is recorded, even one that changed nothing.
  EXPECT_EQ(device.Reports().size(), std::size(steps));
  EXPECT_TRUE(device.HeldKeys().empty());
  EXPECT_EQ(device.HeldButtons(), (std::vector<int>{1, 7}));
  EXPECT_EQ(device.HeldConsumer(), 0xE9);
}

TEST(SimVirtualDevice, RefusesWhatTheRealDeviceRefuses) {
  std::vector<uint8_t> shortReport = Report(1);
  shortReport.pop_back();
  std::vector<uint8_t> longReport = Report(1);
  longReport.push_back(0);
  std::vector<uint8_t> wrongMarker = Report(1, {{1, 0x10}});
  wrongMarker[0] = 4;
  // These are refused: one byte short, one byte long, marker 4 instead of 5, and ids 0 and 5,
  // which fall outside the accepted 1 to 4.
  const std::vector<uint8_t> refused[] = {shortReport, longReport, wrongMarker, Report(0, {{1, 0x10}}),
                                          Report(5, {{1, 0x10}})};
  SimVirtualDevice device;
  EXPECT_FALSE(device.Write(Report(1, {{1, 0x10}}))) << "not open";
  ASSERT_TRUE(device.Open());
  for (const auto& report : refused) EXPECT_FALSE(device.Write(report));
  EXPECT_TRUE(device.Inputs().empty());
  // A refused write records neither the report nor any input.
  EXPECT_TRUE(device.Reports().empty());
}

TEST(SimVirtualDevice, ClosingReleasesEverythingHeldAndOpeningAgainKeepsIt) {
  SimVirtualDevice device;
  ASSERT_TRUE(device.Open());
  ASSERT_TRUE(device.Write(Report(1, {{1, 0x10}})));
  ASSERT_TRUE(device.Write(Report(2, {{0, 0x04}})));
  ASSERT_TRUE(device.Write(Report(3, {{0, 0xCD}})));
  // Open on a device that is already open keeps its state and does not create it again.
  ASSERT_TRUE(device.Open());
  EXPECT_EQ(device.HeldKeys(), std::vector<int>{0x04}) << "an open device stays as it is";
  EXPECT_EQ(device.Creations(), 1);

  // Clearing the records first leaves only the releases that Close produces: keys, then buttons,
  // then the consumer usage.
  device.ClearRecords();
  device.Close();
  EXPECT_EQ(device.Inputs(), (std::vector<SimInput>{Key(0x04, false), Button(2, false), Consumer(0xCD, false)}));
  EXPECT_TRUE(device.HeldKeys().empty());
  EXPECT_TRUE(device.HeldButtons().empty());
  EXPECT_EQ(device.HeldConsumer(), 0);
  EXPECT_FALSE(device.IsOpen());

  device.SetOpenError("/dev/uinput is not writable");
  EXPECT_FALSE(device.Open());
  EXPECT_EQ(device.LastError(), "/dev/uinput is not writable");
  device.SetOpenError("");
  EXPECT_TRUE(device.Open());
  // Creations counts only successful creations; the failed Open did not add one.
  EXPECT_EQ(device.Creations(), 2);
}
