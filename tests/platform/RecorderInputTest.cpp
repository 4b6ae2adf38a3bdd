#include "platform/linux/RecorderInput.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <map>
#include <string>
#include <vector>

namespace {

using platform::RecordedKey;

TEST(RecorderInput, TakesKeyboardsButNotPointersOrTheProgramsVirtualDevice) {
  struct Case {
    std::map<std::string, std::string> properties;
    std::string name;
    bool recorded;
  };
  const Case cases[] = {
      {{{"ID_INPUT", "1"}, {"ID_INPUT_KEY", "1"}, {"ID_INPUT_KEYBOARD", "1"}}, "USB Keyboard", true},
      // The key filter's copy of a keyboard carries the keyboard's name.
      {{{"ID_INPUT_KEYBOARD", "1"}}, "Clavio K2 Keyboard", true},
      {{{"ID_INPUT_KEY", "1"}}, "Power Button", false},
      {{{"ID_INPUT_KEYBOARD", "0"}}, "USB Keyboard", false},
      {{{"ID_INPUT_KEYBOARD", "1"}, {"ID_INPUT_MOUSE", "1"}}, "Gaming Keyboard Mouse", false},
      {{{"ID_INPUT_KEYBOARD", "1"}, {"ID_INPUT_TOUCHPAD", "1"}}, "Keyboard With Touchpad", false},
      {{{"ID_INPUT_KEYBOARD", "1"}}, "Clavio virtual input", false},
  };
  for (const Case& c : cases) {
    const auto property = [&](const char* key) {
      const auto found = c.properties.find(key);
      return found == c.properties.end() ? std::string() : found->second;
    };
    EXPECT_EQ(platform::IsRecordedKeyboard(property, c.name), c.recorded) << c.name;
  }
}

struct Event {
  unsigned type, code;
  int value;
  int64_t seconds, microseconds;
};

std::vector<RecordedKey> Decode(const std::vector<Event>& events) {
  platform::RecorderEventDecoder decoder;
  std::vector<RecordedKey> keys;
  for (const Event& e : events) {
    if (auto key = decoder.Feed(e.type, e.code, e.value, e.seconds, e.microseconds)) keys.push_back(*key);
  }
  return keys;
}

TEST(RecorderInput, DecodesPressesAndReleasesWithTheirScanCodesAndLeavesOutRepeats) {
  const std::vector<Event> events = {
      {EV_MSC, MSC_SCAN, 0x70004, 5, 250000}, {EV_KEY, KEY_A, 1, 5, 250000}, {EV_SYN, SYN_REPORT, 0, 5, 250000},
      {EV_KEY, KEY_A, 2, 5, 750000},          {EV_SYN, SYN_REPORT, 0, 5, 750000},
      // Two keys in one frame, the second without a scan code of its own.
      {EV_MSC, MSC_SCAN, 0x70004, 6, 1},      {EV_KEY, KEY_A, 0, 6, 1},        {EV_KEY, KEY_B, 1, 6, 1},
      {EV_SYN, SYN_REPORT, 0, 6, 1},
      // A scan code left over from a frame whose key the kernel dropped.
      {EV_MSC, MSC_SCAN, 0x70006, 7, 0},      {EV_SYN, SYN_REPORT, 0, 7, 0},   {EV_LED, LED_CAPSL, 1, 7, 5},
      {EV_KEY, KEY_B, 0, 7, 10},
  };
  EXPECT_EQ(Decode(events), (std::vector<RecordedKey>{{KEY_A, 0x70004, true, 5250000},
                                                      {KEY_A, 0x70004, false, 6000001},
                                                      {KEY_B, 0, true, 6000001},
                                                      {KEY_B, 0, false, 7000010}}));
}

}  // namespace
