// A macro played through the real uinput device: its lines come out of the
// device's event node in order, each after the delay stored before it.

#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "base/Folders.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "keys/VHidev.h"
#include "macros/MacroPlayer.h"
#include "platform/Clock.h"
#include "platform/linux/UinputVirtualDevice.h"
#include "session/VirtualKeyboardOutput.h"
#include "storage/DataStore.h"
#include "support/TempDir.h"
#include "tests/vm/InputNodes.h"

namespace {

struct KeyEvent {
  int code;
  int value;
  int64_t timeUs;
};

// Key events (no repeats) from `fd` until `count` arrived or 5 s passed.
std::vector<KeyEvent> ReadKeys(int fd, size_t count) {
  std::vector<KeyEvent> keys;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (keys.size() < count && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    input_event event{};
    while (read(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event)) {
      if (event.type == EV_KEY && event.value != 2) {
        keys.push_back({event.code, event.value, int64_t{event.input_event_sec} * 1000000 + event.input_event_usec});
      }
    }
  }
  return keys;
}

TEST(KernelMacroPlayback, LinesComeOutInOrder_EachAfterItsDelay) {
  TempDir folder;
  ASSERT_TRUE(EnsureDirectory(folder.Path() + "/db"));
  DataStore store;
  ASSERT_TRUE(store.OpenStore(folder.Path() + "/", "vm"));
  Macro macro;
  macro.name = "ab";
  macro.play_times = 1;
  const int id = store.AddMacroFull(macro);
  constexpr int kDelayMs = 40;
  const int lines[][2] = {{2, 0x41}, {3, 0x41}, {2, 0x42}, {3, 0x42}};  // A down, up, B down, up
  std::vector<MacroRecord> records;
  for (int i = 0; i < 4; ++i) {
    MacroRecord record;
    record.macro_id = id;
    record.record_index = i;
    record.type = lines[i][0];
    record.value = lines[i][1];
    record.delay_time = kDelayMs;
    records.push_back(record);
  }
  ASSERT_TRUE(store.AddMacroRecords(records));

  platform::UinputVirtualDevice device(InputCodesOfKeyTable());
  VHidev vhidev(device);
  ASSERT_TRUE(vhidev.OpenVirtualDevice());
  const InputNode node = WaitForNode(UinputNode(platform::UinputVirtualDevice::kName));
  ASSERT_FALSE(node.devNode.empty());
  EventReader reader(node.devNode);
  ASSERT_TRUE(reader.IsOpen());

  // Under emulation the kernel stamps a fresh device's first event late (it
  // does its first-use work then); one key ahead of the macro takes that.
  vhidev.SendKeyboardUsage(0x29, true);
  vhidev.SendKeyboardUsage(0x29, false);
  ASSERT_EQ(ReadKeys(reader.Fd(), 2).size(), 2u);

  VirtualKeyboardOutput output(vhidev);
  MacroPlayer player(output, platform::SystemClock());
  ASSERT_TRUE(player.PlayMacro(store, id));

  const std::vector<KeyEvent> keys = ReadKeys(reader.Fd(), 4);
  ASSERT_EQ(keys.size(), 4u);
  const int expected[][2] = {{KEY_A, 1}, {KEY_A, 0}, {KEY_B, 1}, {KEY_B, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(keys[i].code, expected[i][0]) << i;
    EXPECT_EQ(keys[i].value, expected[i][1]) << i;
    // The lines keep one time line from the first, and a wait never ends
    // early: no line comes before its deadline. (One late line may make the
    // gap to the next shorter, so gaps are not compared.)
    EXPECT_GE(keys[i].timeUs - keys[0].timeUs, static_cast<int64_t>(i) * (kDelayMs - 1) * 1000) << i;
  }
  device.Close();
}

}  // namespace
