/*
 * Tests KeyRemapper against a simulated keyboard filter, virtual input device and clock, plus a
 * shell that only logs. Rig builds all of these and routes every effect into one ordered log:
 * device inputs, shell actions, profile switches and, when TakeLog is called, queued macros. Each
 * test applies a table of KeyAssignment rows, plays keys through SimKeyFilter, and compares the
 * log, the filter's requests or the held state with what it expects. Rig::Key waits for the filter
 * to drain a withheld key, so the log is complete when it is read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/KeyFunction.h"
#include "keys/KeyRemapper.h"
#include "keys/KeyTable.h"
#include "platform/Shell.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimVirtualDevice.h"
#include "tests/keys/InputLines.h"

using platform::sim::SimKeyFilter;
using platform::sim::SimVirtualDevice;

namespace {

// A shell that writes what it was asked to do into a log.
class LoggingShell : public platform::Shell {
 public:
  explicit LoggingShell(std::function<void(const std::string&)> log) : m_log(std::move(log)) {}
  bool Open(const std::string& address) override {
    m_log("open " + address);
    return true;
  }
  bool Start(const std::string& program) override {
    m_log("start " + program);
    return true;
  }

 private:
  std::function<void(const std::string&)> m_log;
};

// The filter as the client sees it. `beforeCancel` runs once, when the
// client begins to stop its monitor and before the monitor's read ends: a
// key pressed there is one the old table still performs.
class HookedFilter : public platform::KeyFilterDevice {
 public:
  explicit HookedFilter(SimKeyFilter& filter) : m_filter(filter) {}
  bool Open() override { return m_filter.Open(); }
  void Close() override { m_filter.Close(); }
  bool IsOpen() const override { return m_filter.IsOpen(); }
  std::string LastError() const override { return m_filter.LastError(); }
  bool Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) override {
    return m_filter.Request(code, input, output);
  }
  void CancelReads(bool cancelled) override {
    // The hook is swapped out for an empty function before it is called, so it runs at most once
    // even if it triggers another cancel. It also runs before the cancel is forwarded, while the
    // monitor's read is still pending.
    if (cancelled && beforeCancel) std::exchange(beforeCancel, {})();
    m_filter.CancelReads(cancelled);
  }

  std::function<void()> beforeCancel;

 private:
  SimKeyFilter& m_filter;
};

// Everything the remapper touches, simulated, writing what it sees into one
// ordered log: "key 05 down" (with "+10ms " when virtual time passed since
// the line before), "start <path>", "open <address>", "profile <id>",
// "macro <id>".
struct Rig {
  Rig() {
    // Device inputs can arrive on the remapper's monitor thread, which is why Log takes logLock.
    device.SetObserver([this](const platform::sim::SimInput& input) { Log(InputLine(input)); });
    remapper.SetProfileSwitchHandler([this](int id) { Log("profile " + std::to_string(id)); });
  }

  // Applies `rows`, answering KeyOtherData look-ups from `other` by id.
  void Apply(const std::vector<KeyAssignment>& rows, std::map<int, KeyOtherData> other = {}) {
    // The lambda captures `other` by value, so its look-ups do not depend on the caller's map
    // staying alive. An id that is not in the map answers false.
    remapper.ApplyKeyTable(rows, [other](int id, KeyOtherData& out) {
      const auto found = other.find(id);
      if (found == other.end()) return false;
      out = found->second;
      return true;
    });
  }

  // Plays a key on the keyboard and waits until the remapper is done with
  // it. True when the filter held the key back.
  bool Key(int keyCode, bool pressed) {
    // Only a withheld key is handed to the remapper, so a key that passed to the system has
    // nothing to wait for.
    const bool withheld = filter.PressKey(keyCode, pressed);
    if (withheld) {
      EXPECT_TRUE(filter.WaitUntilDrained());
    }
    return withheld;
  }

  void Log(const std::string& line) {
    std::lock_guard<std::mutex> guard(logLock);
    const int64_t now = clock.NowMicroseconds();
    // Integer division drops anything under a millisecond. For example, lastLogUs 20000 and now
    // 30000 give stepMs 10 and "+10ms key 2C down". A gap of 999 µs gives no prefix.
    const int64_t stepMs = (now - lastLogUs) / 1000;
    lastLogUs = now;
    log.push_back(stepMs > 0 ? "+" + std::to_string(stepMs) + "ms " + line : line);
  }

  // The log since the last call, with the macros queued meanwhile.
  std::vector<std::string> TakeLog() {
    // Macros are drained before the guard is taken because Log locks the same non-recursive
    // std::mutex, so calling it under the guard would deadlock.
    int macro = 0;
    while (remapper.TakeQueuedMacro(macro)) Log("macro " + std::to_string(macro));
    std::lock_guard<std::mutex> guard(logLock);
    return std::exchange(log, {});
  }

  bool HoldsNothing() const {
    // Keys, mouse buttons and the consumer usage are separate channels, and all three must be
    // empty.
    return device.HeldKeys().empty() && device.HeldButtons().empty() && device.HeldConsumer() == 0;
  }

  std::mutex logLock;
  std::vector<std::string> log;
  int64_t lastLogUs = 0;

  // Members are built in declaration order. The clock, filter and device therefore exist before
  // the shell, hooked filter, client and remapper that refer to them. The log fields come earlier
  // still, so the callbacks can log at once.
  platform::sim::SimClock clock;
  SimKeyFilter filter;
  SimVirtualDevice device;
  LoggingShell shell{[this](const std::string& line) { Log(line); }};
  HookedFilter hooked{filter};
  KeyFilterClient client{hooked, clock};
  VHidev vhidev{device};
  KeyRemapper remapper{client, vhidev, shell, clock};
};

// Every row is in profile 1. Fields not passed keep KeyAssignment's defaults.
KeyAssignment Row(int keyCode, int type, int value, int value2 = 0) {
  KeyAssignment row;
  row.profile = 1;
  row.key_code = keyCode;
  row.macro_type = type;
  row.macro_value = value;
  row.macro_value2 = value2;
  return row;
}

using Lines = std::vector<std::string>;

}  // namespace

// Each case is played on its own key, and the log is compared after the press and again after the
// release. A case whose function does nothing still expects the key to be withheld, because it is
// in the table.
TEST(KeyRemapper, PerformsEveryFunctionTypeOfTheTable) {
  const struct {
    const char* name;
    KeyAssignment row;
    Lines press, release;
  } cases[] = {
      {"disabled key", Row(0, kFunctionDisabled, 1), {}, {}},
      {"key with a modifier mask sends only the key", Row(0, kFunctionKey, 0x05, kModifierCtrl | kModifierShift),
       {"key 05 down"}, {"key 05 up"}},
      {"media code 238", Row(0, kFunctionKey, 238), {"consumer 00CD down"}, {"consumer 00CD up"}},
      {"key value outside the tables", Row(0, kFunctionKey, 250), {}, {}},
      {"mouse value 3 is the secondary button", Row(0, kFunctionMouse, 3), {"button 1 down"}, {"button 1 up"}},
      {"macro, queued on press only", Row(0, kFunctionMacro, 17), {"macro 17"}, {}},
      {"multimedia value", Row(0, kFunctionMultimedia, 1), {}, {}},
      {"shortcut 13",
       Row(0, kFunctionShortcut, 13),
       {"key E2 down", "+10ms key 2C down", "+10ms key 1B down", "+10ms key 1B up", "+10ms key 2C up",
        "+10ms key E2 up"},
       {}},
      {"unknown shortcut", Row(0, kFunctionShortcut, 16), {}, {}},
      {"consumer chooser item", Row(0, kFunctionConsumer, 500), {}, {}},
      {"launch program", Row(0, kFunctionLaunch, 101), {"start /usr/bin/editor"}, {}},
      {"open web page", Row(0, kFunctionWebPage, 102), {"open https://example.com/"}, {}},
      {"type text",
       Row(0, kFunctionText, 103),
       {"key 04 down", "key 04 up", "key 2C down", "key 2C up", "key E1 down", "key 05 down", "key 05 up",
        "key E1 up"},
       {}},
      {"switch profile", Row(0, kFunctionProfile, 104), {"profile 3"}, {}},
      {"switch profile without a decimal id", Row(0, kFunctionProfile, 105), {}, {}},
      {"launch naming another function's row", Row(0, kFunctionLaunch, 103), {}, {}},
      {"launch naming no row", Row(0, kFunctionLaunch, 999), {}, {}},
  };
  // Rows look up KeyOtherData by their macro_value. Id 105 holds "3x", which is not a decimal
  // profile id. Id 103 is a text row, so a launch row that names it performs nothing.
  const std::map<int, KeyOtherData> other = {
      {101, {101, "Editor", "/usr/bin/editor", kFunctionLaunch}},
      {102, {102, "https://example.com/", "", kFunctionWebPage}},
      {103, {103, "a B", "", kFunctionText}},
      {104, {104, "Gaming", "3", kFunctionProfile}},
      {105, {105, "Broken", "3x", kFunctionProfile}},
  };

  // One profile holding every case, each on a key of its own.
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  std::vector<KeyAssignment> rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    rows.push_back(cases[i].row);
    // With 17 cases this uses keys 30 to 46, so no two rows share a key.
    rows.back().key_code = static_cast<int>(30 + i);
  }
  rig.Apply(rows, other);
  // Discards whatever applying the table logged, so the first case sees only its own press.
  rig.TakeLog();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const int key = rows[i].key_code;
    EXPECT_TRUE(rig.Key(key, true)) << "withheld";
    EXPECT_EQ(rig.TakeLog(), cases[i].press);
    EXPECT_TRUE(rig.Key(key, false)) << "withheld";
    EXPECT_EQ(rig.TakeLog(), cases[i].release);
    EXPECT_TRUE(rig.HoldsNothing());
  }
  // No key reached the system: every case's key was withheld, including keys whose function
  // performed nothing.
  EXPECT_TRUE(rig.filter.PassedKeys().empty());
}

TEST(KeyRemapper, AMacroKeyQueuesOncePerPressUpToTheQueuesBound) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  rig.Apply({Row(30, kFunctionMacro, 7), Row(31, kFunctionMacro, 8)});
  for (int key : {30, 31, 30}) {
    rig.Key(key, true);
    rig.Key(key, false);
  }
  EXPECT_EQ(rig.TakeLog(), (Lines{"macro 7", "macro 8", "macro 7"}));

  // These calls go straight to ExecuteKeyFunction with profile 1 and key 31, without the filter.
  // The last ten exceed the queue's bound.
  for (size_t i = 0; i < KeyRemapper::kMacroQueueLimit + 10; ++i) rig.remapper.ExecuteKeyFunction(1, 31, true);
  int macro = 0, taken = 0;
  while (rig.remapper.TakeQueuedMacro(macro)) ++taken;
  // Only kMacroQueueLimit entries come out, so presses beyond the bound are not queued.
  EXPECT_EQ(taken, static_cast<int>(KeyRemapper::kMacroQueueLimit));
}

TEST(KeyRemapper, KeysOutsideTheTablePassToTheSystem) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  rig.Apply({Row(30, kFunctionKey, 0x05)});
  EXPECT_FALSE(rig.Key(31, true));
  EXPECT_FALSE(rig.Key(31, false));
  EXPECT_EQ(rig.filter.PassedKeys(), (std::vector<SimKeyFilter::PassedKey>{{31, true}, {31, false}}));
  EXPECT_TRUE(rig.TakeLog().empty());
  // A return of 0 means the event was not taken for a key outside the table.
  EXPECT_EQ(rig.remapper.ExecuteKeyFunction(1, 31, true), 0) << "an event of a key not in the table is not taken";
  EXPECT_TRUE(rig.remapper.IsInTable(30));
  EXPECT_FALSE(rig.remapper.IsInTable(31));
}

TEST(KeyRemapper, ApplyingLoadsTheFilterAndStartsTheMonitorOnlyForAProfileWithAssignments) {
  const std::vector<KeyAssignment> rows = {Row(30, kFunctionKey, 0x05), Row(4, kFunctionDisabled, 1)};
  const auto table = BuildKeyTable(rows);
  // Requests are compared by code and payload. `clear` is a 256-byte all-zero payload sent with
  // the same code as the built table.
  const SimKeyFilter::SentRequest clear{0x22A000, std::vector<uint8_t>(256, 0)};
  const SimKeyFilter::SentRequest load{0x22A000, {table.begin(), table.end()}};
  const SimKeyFilter::SentRequest first{0x226008, {}}, second{0x22600C, {}};

  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  rig.Apply(rows);
  ASSERT_TRUE(rig.filter.WaitUntilDrained());
  auto requests = rig.filter.Requests();
  // Four setup requests plus at least one read, because the monitor has started and is waiting.
  ASSERT_GE(requests.size(), 5u);
  EXPECT_EQ(std::vector(requests.begin(), requests.begin() + 4),
            (std::vector<SimKeyFilter::SentRequest>{clear, load, first, second}));
  for (size_t i = 4; i < requests.size(); ++i) EXPECT_EQ(requests[i].code, 0x226044u) << "then only reads";
  EXPECT_TRUE(rig.client.IsMonitorRunning());

  // An empty profile: the table is cleared and stays so, nothing reads.
  rig.filter.ClearRequests();
  // Applying no rows sends the clear and stops the monitor, so the filter sees exactly one
  // request.
  rig.Apply({});
  EXPECT_EQ(rig.filter.Requests(), std::vector<SimKeyFilter::SentRequest>{clear});
  EXPECT_FALSE(rig.client.IsMonitorRunning());
  EXPECT_FALSE(rig.Key(30, true)) << "the key is the system's again";
  EXPECT_FALSE(rig.Key(30, false));
  // Still only the clear request: with no monitor running, playing a key causes no read.
  EXPECT_EQ(rig.filter.Requests().size(), 1u) << "no read";
  EXPECT_TRUE(rig.TakeLog().empty());
}

TEST(KeyRemapper, AProfileTooLargeForTheFilterKeepsTheFirst256Assignments) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  std::vector<KeyAssignment> rows;
  for (int code = 1; code <= 300; ++code) rows.push_back(Row(code, kFunctionKey, 0x05));
  rig.Apply(rows);
  // 300 rows, of which the first 256 fit, so 300 − 256 = 44 are left out.
  EXPECT_EQ(rig.remapper.LeftOutAssignments(), 44);
  EXPECT_EQ(rig.filter.TableCodes().size(), 256u);
  EXPECT_TRUE(rig.remapper.IsInTable(256));
  EXPECT_FALSE(rig.remapper.IsInTable(257)) << "a left-out key is not the remapper's";

  rig.Apply({Row(4, kFunctionKey, 0x05)});
  // The count comes from the latest table only, not a running total.
  EXPECT_EQ(rig.remapper.LeftOutAssignments(), 0);
}

TEST(KeyRemapper, SwitchingProfilesWhileRemappedKeysAreHeldLeavesNothingHeldAndLosesNoKey) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  // Key 32 maps to mouse value 1, which shows up as button 0. Key 31 switches to the profile whose
  // KeyOtherData holds "2".
  rig.Apply({Row(30, kFunctionKey, 0x05), Row(31, kFunctionProfile, 201), Row(32, kFunctionMouse, 1)},
            {{201, {201, "Second", "2", kFunctionProfile}}});
  rig.Key(30, true);
  rig.Key(32, true);
  rig.Key(31, true);
  rig.Key(31, false);
  // The profile handler only reports the id; the table stays unchanged until Apply is called.
  EXPECT_EQ(rig.TakeLog(), (Lines{"key 05 down", "button 0 down", "profile 2"}));

  // The window thread applies the profile it was asked for; only key 30
  // stays remapped, to another key.
  rig.Apply({Row(30, kFunctionKey, 0x06)});
  // Applying the new table releases what the old one still held: key 05 and button 0.
  EXPECT_EQ(rig.TakeLog(), (Lines{"key 05 up", "button 0 up"}));
  EXPECT_TRUE(rig.HoldsNothing());

  // The releases of keys pressed under the old profile stay with the
  // program, which never gave their presses to the system.
  EXPECT_TRUE(rig.Key(30, false));
  EXPECT_TRUE(rig.Key(32, false));
  EXPECT_TRUE(rig.filter.PassedKeys().empty());
  EXPECT_TRUE(rig.HoldsNothing());

  rig.TakeLog();
  rig.Key(30, true);
  rig.Key(32, true);
  EXPECT_EQ(rig.TakeLog(), (Lines{"key 06 down"}));
  // Key 32 is not in the new table, so its press now passes to the system.
  EXPECT_EQ(rig.filter.PassedKeys(), (std::vector<SimKeyFilter::PassedKey>{{32, true}}));
}

TEST(KeyRemapper, AKeyPerformedWhileTheTableChangesIsReleasedWithTheOldTable) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  rig.Apply({Row(30, kFunctionKey, 0x05), Row(32, kFunctionKey, 0x07)});
  ASSERT_TRUE(rig.filter.WaitUntilDrained()) << "the monitor waits in a read";
  // The monitor takes the key before its read is ended, so it performs it
  // with the old table while the new one is on its way.
  rig.hooked.beforeCancel = [&] {
    // This press arrives while the monitor still reads under the old table, where key 32 maps to
    // 07. WaitUntilRead makes sure the monitor took it before the cancel goes on.
    rig.filter.PressKey(32, true);
    EXPECT_TRUE(rig.filter.WaitUntilRead());
  };
  rig.Apply({Row(30, kFunctionKey, 0x06)});
  // No release of key 32 has been played yet, so the "key 07 up" comes from the remapper releasing
  // the old table's keys during the change.
  EXPECT_EQ(rig.TakeLog(), (Lines{"key 07 down", "key 07 up"}));
  EXPECT_TRUE(rig.HoldsNothing());
  // Its release means nothing in the new table; nothing was left to release.
  EXPECT_TRUE(rig.Key(32, false));
  EXPECT_TRUE(rig.TakeLog().empty());
}

TEST(KeyRemapper, ShutdownReleasesEverythingAndClearsTheFiltersTableOnce) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  // This holds a keyboard key, a mouse button and a consumer usage (238), one on each channel.
  rig.Apply({Row(30, kFunctionKey, 0x05), Row(31, kFunctionMouse, 2), Row(32, kFunctionKey, 238)});
  for (int key : {30, 31, 32}) rig.Key(key, true);
  ASSERT_FALSE(rig.HoldsNothing());

  rig.remapper.Shutdown();
  EXPECT_TRUE(rig.HoldsNothing());
  EXPECT_FALSE(rig.client.IsMonitorRunning());
  EXPECT_TRUE(rig.filter.TableCodes().empty());
  EXPECT_FALSE(rig.remapper.IsInTable(30));
  // The last request sent is the same all-zero 256-byte clear that an empty profile sends.
  EXPECT_EQ(rig.filter.Requests().back(), (SimKeyFilter::SentRequest{0x22A000, std::vector<uint8_t>(256, 0)}));

  const size_t requests = rig.filter.Requests().size();
  const size_t reports = rig.device.Reports().size();
  // A second Shutdown sends no filter request and no device report, so the table is cleared only
  // once.
  rig.remapper.Shutdown();
  EXPECT_EQ(rig.filter.Requests().size(), requests);
  EXPECT_EQ(rig.device.Reports().size(), reports);
  // Key 33 was never in the table, so this shows only that it passes once the monitor has stopped.
  EXPECT_FALSE(rig.Key(33, true)) << "every key reaches the system again";
}

TEST(KeyRemapper, OpenNamesEveryDeviceItCannotReach) {
  const struct {
    const char* deviceError;
    const char* filterError;
    bool opened;
    std::string missing;
  } cases[] = {
      {"", "", true, ""},
      {"Cannot create the virtual input device: /dev/uinput is not writable.", "", false,
       "Cannot create the virtual input device: /dev/uinput is not writable."},
      {"", "Cannot read the keyboard: no access to /dev/input/event3.", false,
       "Cannot read the keyboard: no access to /dev/input/event3."},
      {"device text", "filter text", false, "device text\nfilter text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    Rig rig;
    rig.device.SetOpenError(c.deviceError);
    rig.filter.SetOpenError(c.filterError);
    // Open fails when either device reports an error. When both fail, the expected text is the
    // device's message, a newline, then the filter's message.
    EXPECT_EQ(rig.remapper.Open(), c.opened);
    EXPECT_EQ(rig.remapper.MissingAccess(), c.missing);
  }
}

TEST(KeyRemapper, AnEventWhoseVirtualDeviceIsGoneIsDroppedAndTheNextOneCreatesItAgain) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  rig.Apply({Row(30, kFunctionKey, 0x05)});
  rig.device.Close();
  // The device is closed and cannot reopen, so both events of key 30 are dropped and nothing is
  // logged.
  rig.device.SetOpenError("gone");
  rig.Key(30, true);
  rig.Key(30, false);
  EXPECT_TRUE(rig.TakeLog().empty());

  rig.device.SetOpenError("");
  rig.Key(30, true);
  EXPECT_EQ(rig.TakeLog(), (Lines{"key 05 down"}));
  // One creation comes from Open and the second from the first event after the open error is
  // cleared.
  EXPECT_EQ(rig.device.Creations(), 2);
}

TEST(KeyRemapper, TablesAppliedFromAnotherThreadWhileKeysArePlayedNeverLeaveAKeyHeld) {
  Rig rig;
  ASSERT_TRUE(rig.remapper.Open());
  const std::vector<KeyAssignment> profiles[] = {
      {Row(30, kFunctionKey, 0x05), Row(31, kFunctionMouse, 1), Row(32, kFunctionKey, 0x07)},
      {Row(30, kFunctionKey, 0x06), Row(31, kFunctionShortcut, 2)},
  };
  // 40 applies alternate between the two tables while the main thread plays keys. Key 32 is
  // missing from the second table, and key 31 changes from a mouse button to a shortcut.
  std::thread worker([&] {
    for (int round = 0; round < 40; ++round) rig.Apply(profiles[round % 2]);
  });
  for (int round = 0; round < 200; ++round) {
    // PressKey is called without waiting for the drain, so presses and releases race with the
    // table changes. Releases come in a different order from presses.
    for (int key : {30, 31, 32}) rig.filter.PressKey(key, true);
    for (int key : {32, 30, 31}) rig.filter.PressKey(key, false);
  }
  worker.join();
  // Every key is up again; once the last events are performed nothing may
  // be held, whichever table each press and release met.
  ASSERT_TRUE(rig.filter.WaitUntilDrained());
  EXPECT_TRUE(rig.HoldsNothing());
}
