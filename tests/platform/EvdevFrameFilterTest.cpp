// The key filter's decisions for one grabbed keyboard, event by event: what
// its clone sends and which presses and releases the program is told of.

#include <gtest/gtest.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "keyboard_model/LinuxKeyTable.h"
#include "platform/linux/EvdevFrameFilter.h"

namespace {

using platform::EvdevEvent;
using platform::EvdevFrameFilter;
using platform::FilterKeyEvent;

// One step of a case: an event from the keyboard, or a new table.
struct Step {
  // The event is used only when newTable is false; otherwise table holds the program key codes
  // that are given to SetTable.
  EvdevEvent event;
  bool newTable = false;
  std::vector<int> table;
};

Step Event(uint16_t type, uint16_t code, int value) {
  Step step;
  step.event = {type, code, value};
  return step;
}
Step Key(uint16_t code, int value) { return Event(EV_KEY, code, value); }
// The usage goes out as the event value, and the expected lines print it in decimal, so kScanA
// 0x70004 (7 × 65536 + 4) appears as 458756.
Step Scan(int usage) { return Event(EV_MSC, MSC_SCAN, usage); }
Step Syn() { return Event(EV_SYN, SYN_REPORT, 0); }
Step Dropped() { return Event(EV_SYN, SYN_DROPPED, 0); }
Step Table(std::vector<int> keyCodes) {
  Step step;
  step.newTable = true;
  step.table = std::move(keyCodes);
  return step;
}

// Key codes of the program (HID keyboard usages and its media codes).
constexpr int kA = 4, kB = 5, kBackslash = 49, kNonUsHash = 50, kPlayPause = 238;
// The scan codes the HID driver sends: page 7 usages.
constexpr int kScanA = 0x70004, kScanB = 0x70005;

// cloneRepeats goes to the filter's constructor. clone lists, in order, every event expected to
// reach the clone across all steps, and keys lists every press and release the program should be
// told of.
struct Case {
  const char* name;
  bool cloneRepeats;
  std::vector<Step> steps;
  // "KEY_A 1", "MSC_SCAN 458756", "SYN_REPORT"
  std::vector<std::string> clone;
  // "press 5", "release 5"
  std::vector<std::string> keys;
};

// Uses libevdev's name for the code and falls back to "type:code" when it has none. EV_SYN events
// are printed without a value, so SYN_REPORT matches on its name alone.
std::string Line(const EvdevEvent& event) {
  const char* name = libevdev_event_code_get_name(event.type, event.code);
  std::string line = name ? name : std::to_string(event.type) + ":" + std::to_string(event.code);
  if (event.type != EV_SYN) line += " " + std::to_string(event.value);
  return line;
}

// Every reported event must be of the key kind; a wrong kind records a failure but still yields
// its text, so the list comparison goes on.
std::string Line(const FilterKeyEvent& key) {
  EXPECT_EQ(key.kind, platform::kKeyEventKind);
  return (key.pressed ? "press " : "release ") + std::to_string(key.keyCode);
}

// As an example, in the case with both keys the table lists B (5), and one frame carries scan B,
// KEY_B 1, scan A and KEY_A 1. The clone gets only scan A, KEY_A 1 and SYN_REPORT, while the
// program is told "press 5". In the drop case, the KEY_A 1 and KEY_B 1 before SYN_DROPPED produce
// nothing, and only the KEY_A 1 after it is sent.
const std::vector<Case> kCases = {
    {"an unlisted key passes with its scan code",
     true,
     {Table({kB}), Scan(kScanA), Key(KEY_A, 1), Syn(), Scan(kScanA), Key(KEY_A, 0), Syn()},
     {"MSC_SCAN 458756", "KEY_A 1", "SYN_REPORT", "MSC_SCAN 458756", "KEY_A 0", "SYN_REPORT"},
     {}},
    {"a listed key is reported and its frames send nothing",
     true,
     {Table({kB}), Scan(kScanB), Key(KEY_B, 1), Syn(), Scan(kScanB), Key(KEY_B, 0), Syn()},
     {},
     {"press 5", "release 5"}},
    {"a frame with both keeps only the unlisted key and its own scan code",
     true,
     {Table({kB}), Scan(kScanB), Key(KEY_B, 1), Scan(kScanA), Key(KEY_A, 1), Syn()},
     {"MSC_SCAN 458756", "KEY_A 1", "SYN_REPORT"},
     {"press 5"}},
    {"repeats of a listed key are not reported; a repeating clone makes its own",
     true,
     {Table({kB}), Key(KEY_B, 1), Key(KEY_A, 1), Syn(), Key(KEY_B, 2), Syn(), Key(KEY_A, 2), Syn(), Key(KEY_B, 0),
      Key(KEY_A, 0), Syn()},
     {"KEY_A 1", "SYN_REPORT", "KEY_A 0", "SYN_REPORT"},
     {"press 5", "release 5"}},
    {"a clone that does not repeat gets the keyboard's repeats",
     false,
     {Table({kB}), Key(KEY_A, 1), Syn(), Key(KEY_A, 2), Syn(), Key(KEY_B, 1), Syn(), Key(KEY_B, 2), Syn()},
     {"KEY_A 1", "SYN_REPORT", "KEY_A 2", "SYN_REPORT"},
     {"press 5"}},
    {"a key held while the table starts listing it is released on the clone",
     true,
     {Table({}), Key(KEY_A, 1), Syn(), Table({kA}), Key(KEY_A, 0), Syn(), Key(KEY_A, 1), Syn()},
     {"KEY_A 1", "SYN_REPORT", "KEY_A 0", "SYN_REPORT"},
     {"press 4"}},
    {"a key held while the table stops listing it is reported released",
     true,
     {Table({kA}), Key(KEY_A, 1), Syn(), Table({}), Key(KEY_A, 2), Syn(), Key(KEY_A, 0), Syn(), Key(KEY_A, 1), Syn()},
     {"KEY_A 1", "SYN_REPORT"},
     {"press 4", "release 4"}},
    {"a second press without a release keeps the first press's way",
     true,
     {Table({kA}), Key(KEY_A, 1), Syn(), Table({}), Key(KEY_A, 1), Syn(), Key(KEY_A, 0), Syn()},
     {},
     {"press 4", "press 4", "release 4"}},
    {"a release with no press seen passes",
     true,
     {Table({kA}), Key(KEY_A, 0), Syn()},
     {"KEY_A 0", "SYN_REPORT"},
     {}},
    {"media keys are listed by the program's media code",
     true,
     {Table({kPlayPause}), Scan(0xC00CD), Key(KEY_PLAYPAUSE, 1), Syn(), Key(KEY_VOLUMEUP, 1), Syn()},
     {"KEY_VOLUMEUP 1", "SYN_REPORT"},
     {"press 238"}},
    {"a Linux code of two key codes stands for the first",
     true,
     {Table({kNonUsHash}), Key(KEY_BACKSLASH, 1), Syn(), Table({kBackslash}), Key(KEY_BACKSLASH, 0), Syn(),
      Key(KEY_BACKSLASH, 1), Syn()},
     {"KEY_BACKSLASH 1", "SYN_REPORT", "KEY_BACKSLASH 0", "SYN_REPORT"},
     {"press 49"}},
    {"other events pass in order, and an empty frame sends nothing",
     true,
     {Table({kB}), Syn(), Event(EV_MSC, MSC_TIMESTAMP, 8), Key(KEY_B, 1), Event(EV_REL, REL_X, -3), Syn()},
     {"MSC_TIMESTAMP 8", "REL_X -3", "SYN_REPORT"},
     {"press 5"}},
    {"the keyboard's lights are not sent back to the clone they came from",
     true,
     {Table({}), Event(EV_LED, LED_CAPSL, 1), Syn(), Event(EV_LED, LED_NUML, 0), Key(KEY_A, 1), Syn()},
     {"KEY_A 1", "SYN_REPORT"},
     {}},
    {"events before a drop are thrown away and the resynchronised state follows",
     true,
     {Table({kB}), Key(KEY_A, 1), Key(KEY_B, 1), Dropped(), Key(KEY_A, 1), Syn()},
     {"KEY_A 1", "SYN_REPORT"},
     {}},
    {"nothing leaves before the frame ends",
     true,
     {Table({kB}), Scan(kScanA), Key(KEY_A, 1), Key(KEY_B, 1)},
     {},
     {}},
};

TEST(EvdevFrameFilter, DecidesEachFrameByTheTableAndEachKeyByItsPress) {
  // The input codes are built once from the key table and shared by every case.
  const std::vector<platform::InputCode> codes = InputCodesOfKeyTable();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new filter, so no held key or table carries over from an earlier case.
    EvdevFrameFilter filter(codes, c.cloneRepeats);
    std::vector<EvdevEvent> toClone;
    std::vector<FilterKeyEvent> keys;
    for (const Step& step : c.steps) {
      if (step.newTable) {
        // A table change arrives between Feed calls, which is how a key can be held down while its
        // listing changes.
        filter.SetTable(step.table);
      } else {
        // Feed only appends to the two vectors, and nothing clears them between steps. The
        // expected lists therefore cover the whole case, and a frame left unfinished must add
        // nothing.
        filter.Feed(step.event, toClone, keys);
      }
    }
    std::vector<std::string> cloneLines, keyLines;
    for (const EvdevEvent& event : toClone) cloneLines.push_back(Line(event));
    for (const FilterKeyEvent& key : keys) keyLines.push_back(Line(key));
    // Comparing text lines makes a failure print readable event names rather than raw numbers.
    EXPECT_EQ(cloneLines, c.clone);
    EXPECT_EQ(keyLines, c.keys);
  }
}

}  // namespace
