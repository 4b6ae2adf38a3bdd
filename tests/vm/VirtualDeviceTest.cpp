// The virtual device on the real kernel: reports written to it come out of
// its event node as key, media key and button presses, and the system takes
// it for a keyboard and a mouse.

#include <gtest/gtest.h>
#include <libudev.h>
#include <linux/input.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "keyboard_model/LinuxKeyTable.h"
#include "platform/linux/UinputVirtualDevice.h"
#include "tests/vm/InputNodes.h"

namespace {

using platform::UinputVirtualDevice;
using Lines = std::vector<std::string>;
using Report = std::vector<uint8_t>;

Report Empty(uint8_t id) {
  Report report(platform::kVirtualReportBytes, 0);
  report[0] = platform::kVirtualReportMarker;
  report[1] = id;
  return report;
}

Report Keyboard(std::initializer_list<int> usages) {
  Report report = Empty(platform::kKeyboardReportId);
  for (int usage : usages) report[3 + usage / 8] |= 1 << (usage % 8);
  return report;
}

Report Mouse(uint8_t buttons) {
  Report report = Empty(platform::kMouseReportId);
  report[2] = buttons;
  return report;
}

Report Consumer(int usage) {
  Report report = Empty(platform::kConsumerReportId);
  report[2] = usage & 0xFF;
  report[3] = usage >> 8;
  return report;
}

// A held key repeats on the device; how often depends on the machine's pace.
Lines WithoutRepeats(Lines lines) {
  std::erase_if(lines, [](const std::string& line) { return line.ends_with(" 2"); });
  return lines;
}

// The udev properties input_id gave the node: what the desktop takes it for.
std::string UdevProperty(const std::string& devNode, const char* key) {
  udev* context = udev_new();
  std::string value;
  const std::string sysName = devNode.substr(devNode.rfind('/') + 1);
  if (udev_device* device = udev_device_new_from_subsystem_sysname(context, "input", sysName.c_str())) {
    if (const char* text = udev_device_get_property_value(device, key)) value = text;
    udev_device_unref(device);
  }
  udev_unref(context);
  return value;
}

TEST(UinputVirtualDevice, SendsWhatEachReportChangesAndGoesWhenClosed) {
  UinputVirtualDevice device(InputCodesOfKeyTable());
  ASSERT_TRUE(device.Open()) << device.LastError();
  const InputNode node = WaitForNode(UinputNode(UinputVirtualDevice::kName));
  ASSERT_FALSE(node.devNode.empty());
  ASSERT_TRUE(device.Open()) << "open again";
  EventReader reader(node.devNode);

  for (const Report& report : {Keyboard({0x04}), Keyboard({}), Consumer(0xCD), Consumer(0), Mouse(0x02), Mouse(0)}) {
    EXPECT_TRUE(device.Write(report));
  }
  EXPECT_FALSE(device.Write(Report(platform::kVirtualReportBytes - 1, 0)));
  EXPECT_EQ(WithoutRepeats(reader.ReadUntil("BTN_RIGHT 0")),
            (Lines{"KEY_A 1", "KEY_A 0", "KEY_PLAYPAUSE 1", "KEY_PLAYPAUSE 0", "BTN_RIGHT 1", "BTN_RIGHT 0"}));
  EXPECT_EQ(WaitForNode(UinputNode(UinputVirtualDevice::kName)).inputName, node.inputName) << "the same device";

  ASSERT_EQ(std::system("udevadm settle --timeout=10"), 0);
  EXPECT_EQ(UdevProperty(node.devNode, "ID_INPUT_KEYBOARD"), "1");
  EXPECT_EQ(UdevProperty(node.devNode, "ID_INPUT_MOUSE"), "1");

  // Held when it closes: the device goes with them (a reader cannot watch
  // the releases, the kernel refuses reads of a device that is gone).
  EXPECT_TRUE(device.Write(Keyboard({0x05, 0xE1})));
  EXPECT_TRUE(device.Write(Mouse(0x01)));
  EXPECT_TRUE(device.Write(Consumer(0xE9)));
  EXPECT_EQ(WithoutRepeats(reader.ReadUntil("KEY_VOLUMEUP 1")),
            (Lines{"KEY_LEFTSHIFT 1", "KEY_B 1", "BTN_LEFT 1", "KEY_VOLUMEUP 1"}));
  EXPECT_EQ(reader.HeldKeys(), (std::set<int>{KEY_B, KEY_LEFTSHIFT, BTN_LEFT, KEY_VOLUMEUP}));
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(WaitUntilNoNode(UinputNode(UinputVirtualDevice::kName)));
  EXPECT_FALSE(device.Write(Keyboard({0x04}))) << "closed";
}

}  // namespace
