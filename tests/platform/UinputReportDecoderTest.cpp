// The virtual device's reports as the key presses and releases its uinput
// device sends.

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "keyboard_model/LinuxKeyTable.h"
#include "platform/VirtualHidDevice.h"
#include "platform/linux/UinputReportDecoder.h"

namespace {

using platform::KeyChange;
using platform::UinputReportDecoder;
using Report = std::vector<uint8_t>;

// Builds a zeroed report of kVirtualReportBytes with the marker at byte 0 and the channel id at
// byte 1.
Report Empty(uint8_t id) {
  Report report(platform::kVirtualReportBytes, 0);
  report[0] = platform::kVirtualReportMarker;
  report[1] = id;
  return report;
}

// Sets one bit per usage in the bitmap that starts at byte 3: usage u is bit u % 8 of byte 3 + u /
// 8, so kA (0x04) is bit 4 of byte 3 and kLeftCtrl (0xE0) is bit 0 of byte 3 + 28.
Report Keyboard(std::initializer_list<int> usages) {
  Report report = Empty(platform::kKeyboardReportId);
  for (int usage : usages) report[3 + usage / 8] |= 1 << (usage % 8);
  return report;
}

// Mouse buttons are a single bitmap byte at byte 2.
Report Mouse(uint8_t buttons) {
  Report report = Empty(platform::kMouseReportId);
  report[2] = buttons;
  return report;
}

// The consumer usage takes two bytes, low byte first, so 0x18A puts 0x8A in byte 2 and 0x01 in
// byte 3.
Report Consumer(int usage) {
  Report report = Empty(platform::kConsumerReportId);
  report[2] = usage & 0xFF;
  report[3] = usage >> 8;
  return report;
}

// A report with one byte set by hand, to pin the byte layout down.
Report WithByte(Report report, size_t at, uint8_t value) {
  report[at] = value;
  return report;
}

Report Resized(Report report, size_t size) {
  report.resize(size, 0);
  return report;
}

// An empty report stands for "release everything".
const Report kReleaseAll;

// Turns each change into press or release plus the libevdev name of its key code, or ? when
// libevdev knows no name, so the expectations read as key names.
std::vector<std::string> Lines(const std::vector<KeyChange>& changes) {
  std::vector<std::string> lines;
  for (const KeyChange& change : changes) {
    const char* name = libevdev_event_code_get_name(EV_KEY, change.linuxCode);
    lines.push_back((change.pressed ? "press " : "release ") + std::string(name ? name : "?"));
  }
  return lines;
}

struct Case {
  const char* name;
  std::vector<Report> reports;
  std::vector<std::string> changes;
};

// These are HID usages for the keys used below; kBackslash and kNonUsHash both decode to
// KEY_BACKSLASH, as the fifth case expects.
constexpr int kA = 0x04, kB = 0x05, kLeftCtrl = 0xE0, kLeftShift = 0xE1, kBackslash = 0x31, kNonUsHash = 0x32;

// Each case lists, in order, every change its reports produce. A report that repeats the last one
// on its channel adds nothing, and an empty report calls ReleaseAll. The mouse case shows bits 0
// to 4 as left, right, middle, side and extra, with bit 7 ignored.
const std::vector<Case> kCases = {
    {"usages 0xE0 and 0x06 are bit 0 of bitmap byte 28 and bit 6 of byte 0; the modifier goes first",
     {WithByte(WithByte(Empty(platform::kKeyboardReportId), 3 + 28, 0x01), 3 + 0, 0x40)},
     {"press KEY_LEFTCTRL", "press KEY_C"}},
    {"each report presses and releases what differs from the one before",
     {Keyboard({kA}), Keyboard({kA, kB}), Keyboard({kB}), Keyboard({kB}), Keyboard({})},
     {"press KEY_A", "press KEY_B", "release KEY_A", "release KEY_B"}},
    {"releases come before presses, modifiers released after their keys",
     {Keyboard({kLeftShift, kA}), Keyboard({kB}), Keyboard({kLeftCtrl, kLeftShift}), Keyboard({kLeftCtrl})},
     {"press KEY_LEFTSHIFT", "press KEY_A", "release KEY_A", "release KEY_LEFTSHIFT", "press KEY_B", "release KEY_B",
      "press KEY_LEFTCTRL", "press KEY_LEFTSHIFT", "release KEY_LEFTSHIFT"}},
    {"usages with no key are held silently",
     {Keyboard({0x01, 0x66}), Keyboard({0x66, kA}), Keyboard({})},
     {"press KEY_A", "release KEY_A"}},
    {"two usages of one key hold it until neither is held",
     {Keyboard({kBackslash, kNonUsHash}), Keyboard({kNonUsHash}), Keyboard({})},
     {"press KEY_BACKSLASH", "release KEY_BACKSLASH"}},
    {"mouse bits are the five buttons; other bits press nothing",
     {Mouse(0x02), Mouse(0x03), Mouse(0x1C | 0x80), Mouse(0)},
     {"press BTN_RIGHT", "press BTN_LEFT", "release BTN_LEFT", "release BTN_RIGHT", "press BTN_MIDDLE", "press BTN_SIDE",
      "press BTN_EXTRA", "release BTN_MIDDLE", "release BTN_SIDE", "release BTN_EXTRA"}},
    {"a media key is held until the usage changes or becomes 0",
     {Consumer(0xCD), Consumer(0xCD), Consumer(0xE9), Consumer(0x30), Consumer(0x18A), Consumer(0)},
     {"press KEY_PLAYPAUSE", "release KEY_PLAYPAUSE", "press KEY_VOLUMEUP", "release KEY_VOLUMEUP", "press KEY_MAIL",
      "release KEY_MAIL"}},
    {"the channels hold their keys apart",
     {Keyboard({kA}), Mouse(0x01), Consumer(0xE2), Keyboard({}), Empty(platform::kReservedReportId), Mouse(0x01)},
     {"press KEY_A", "press BTN_LEFT", "press KEY_MUTE", "release KEY_A"}},
    {"releasing everything lets go of all channels once",
     {Keyboard({kLeftShift, kA}), Mouse(0x01), Consumer(0xCD), kReleaseAll, kReleaseAll, Keyboard({kA})},
     {"press KEY_LEFTSHIFT", "press KEY_A", "press BTN_LEFT", "press KEY_PLAYPAUSE", "release KEY_A",
      "release KEY_LEFTSHIFT", "release BTN_LEFT", "release KEY_PLAYPAUSE", "press KEY_A"}},
};

TEST(UinputReportDecoder, TurnsEachReportIntoWhatChangedOnItsChannel) {
  const std::vector<platform::InputCode> codes = InputCodesOfKeyTable();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh decoder for each case keeps held keys from leaking between cases.
    UinputReportDecoder decoder(codes);
    std::vector<KeyChange> changes;
    for (const Report& report : c.reports) {
      // kReleaseAll is the only empty report, so emptiness selects ReleaseAll instead of Decode;
      // ReleaseAll returns its changes, so they are appended here.
      if (report.empty()) {
        const std::vector<KeyChange> released = decoder.ReleaseAll();
        changes.insert(changes.end(), released.begin(), released.end());
      } else {
        EXPECT_TRUE(decoder.Decode(report, changes));
      }
    }
    EXPECT_EQ(Lines(changes), c.changes);
  }
}

TEST(UinputReportDecoder, RefusesMalformedReportsAndKeepsItsState) {
  // Each of these is wrong in one way: one byte short or long, marker 4, or id 0 or 5.
  const std::vector<Report> malformed = {
      Resized(Keyboard({kA}), platform::kVirtualReportBytes - 1),
      Resized(Keyboard({kA}), platform::kVirtualReportBytes + 1),
      WithByte(Keyboard({kA}), 0, 4),  // marker
      WithByte(Keyboard({kA}), 1, 0),  // report ids 1–4 only
      WithByte(Keyboard({kA}), 1, 5),
  };
  UinputReportDecoder decoder(InputCodesOfKeyTable());
  std::vector<KeyChange> changes;
  // B is held before the bad reports, so the final empty keyboard report must release it, which
  // shows the refused reports left the state untouched.
  ASSERT_TRUE(decoder.Decode(Keyboard({kB}), changes));
  for (const Report& report : malformed) {
    // IsWellFormed is static and agrees with Decode's refusal.
    EXPECT_FALSE(UinputReportDecoder::IsWellFormed(report));
    EXPECT_FALSE(decoder.Decode(report, changes));
  }
  ASSERT_TRUE(decoder.Decode(Keyboard({}), changes));
  EXPECT_EQ(Lines(changes), (std::vector<std::string>{"press KEY_B", "release KEY_B"}));
}

}  // namespace
