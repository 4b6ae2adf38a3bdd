/*
 * Drives DeviceWorker through a RecordingHost that logs each call the worker makes as a line, so
 * every Step can be compared with an exact sequence. A step runs pending tasks, then at most one
 * queued command, then at most one macro; when no command is queued and live colours are wanted, a
 * live frame goes out instead. Device commands need a connected keyboard and run between disable
 * and enable, while link commands do not. Other tests cover macros held while no interface is
 * open, macro-key macros, unplug and replug, the worker's own thread, Stop, and the ticket a macro
 * carries.
 */
#include "session/DeviceWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Records what the worker asks of the session as readable lines.
class RecordingHost : public DeviceWorkerHost {
 public:
  // The comma operator records the question before returning the flag.
  bool IsDeviceConnected() override { return Record("connected?"), connected; }
  bool IsAnyInterfaceOpen() override { return interfaceOpen; }
  void DeviceCommandBusy(bool busy, int) override { Record(busy ? "disable" : "enable"); }
  void DeviceCommandDropped(int command) override { Record("dropped " + std::to_string(command)); }
  void RunCommand(int command) override {
    Record("run " + std::to_string(command));
    // A device arrival connects, a removal disconnects, as the link would.
    if (command == kArrivalCommand) connected = true;
    if (command == kRemovalCommand) connected = false;
  }
  bool WantsLiveColours() override { return liveColours; }
  void StreamLiveColours() override { Record("live frame"); }
  unsigned MacroTicket() override { return ticket; }
  void PlayMacro(int macroId, unsigned taken) override {
    Record("macro " + std::to_string(macroId) + (taken == ticket ? "" : " (stopped)"));
  }
  // PlayMacro marks a macro stopped when the ticket it was taken with differs from the current
  // one.
  unsigned ticket = 0;  // a stop changes it
  // Hands out macro-key macros oldest first, one per call, until the list is empty.
  bool TakeKeyMacro(int& macroId) override {
    std::lock_guard<std::mutex> guard(m_lock);
    if (keyMacros.empty()) return false;
    macroId = keyMacros.front();
    keyMacros.erase(keyMacros.begin());
    return true;
  }
  std::vector<int> keyMacros;  // queued by macro keys

  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::string> out;
    out.swap(m_calls);
    return out;
  }
  // Waits up to ten seconds for at least count lines; Record appends and notifies under the same
  // mutex, so no line is missed.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
  }

  bool connected = true;
  bool interfaceOpen = true;
  bool liveColours = false;

 private:
  void Record(std::string line) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back(std::move(line));
    m_changed.notify_all();
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_calls;
};

using Lines = std::vector<std::string>;

}  // namespace

// Only the first Step of each case is logged. After a link command the worker asks again whether a
// keyboard is connected and plays a macro only on yes: macro 7 is not played after the first
// refresh, while macro 4 is played after the arrival connects.
TEST(DeviceWorker, EachStepRunsOneCommandThenOneMacro) {
  const struct {
    const char* name;
    bool connected;
    bool liveColours;
    std::vector<int> commands;
    std::vector<int> macros;
    Lines firstStep;
  } cases[] = {
      {"a device command runs with the window disabled", true, false, {kReloadPagesCommand}, {},
       {"connected?", "disable", "run 5", "enable"}},
      {"light, colours and reset too", true, false, {kSendLightCommand}, {},
       {"connected?", "disable", "run 7", "enable"}},
      {"a link command runs even without a keyboard", false, false, {kFirstRefreshCommand}, {7},
       {"run 1", "connected?"}},
      {"without a keyboard a device command is dropped", false, false, {kFirmwareCheckCommand}, {7},
       {"connected?", "dropped 13"}},
      {"a dropped command is told, so its wait dialog closes", false, false, {kFactoryResetCommand}, {},
       {"connected?", "dropped 10"}},
      {"an arrival connects and the step goes on to a macro", false, false, {kArrivalCommand}, {4},
       {"run 2", "connected?", "macro 4"}},
      {"one macro per step, after the command", true, false, {kSendKeyColoursCommand}, {4, 9},
       {"connected?", "disable", "run 8", "enable", "macro 4"}},
      {"with nothing queued a live frame goes out", true, true, {}, {4}, {"live frame", "macro 4"}},
      {"with nothing to do nothing happens", true, false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.connected = c.connected;
    host.liveColours = c.liveColours;
    DeviceWorker worker(host);
    for (int command : c.commands) worker.PushCommand(command);
    for (int macro : c.macros) worker.PushMacro(macro);
    worker.Step();
    EXPECT_EQ(host.Take(), c.firstStep);
    // Whether it runs or is dropped, a command leaves the queue in the step that takes it.
    if (!c.commands.empty()) {
      EXPECT_TRUE(worker.QueuedCommands().empty()) << "the command left the queue";
    }
  }
}

TEST(DeviceWorker, WithoutAnyOpenInterfaceIdleStepsLeaveMacrosQueued) {
  RecordingHost host;
  host.interfaceOpen = false;
  DeviceWorker worker(host);
  worker.PushMacro(4);
  worker.Step();
  // With no interface open, the idle step neither plays nor asks anything, and the macro stays
  // queued.
  EXPECT_TRUE(host.Take().empty());
  EXPECT_EQ(worker.QueuedMacros(), std::vector<int>{4});
  host.interfaceOpen = true;
  worker.Step();
  EXPECT_EQ(host.Take(), Lines{"macro 4"});
}

TEST(DeviceWorker, MacrosOfMacroKeysJoinTheQueueInTheirOrder) {
  RecordingHost host;
  DeviceWorker worker(host);
  worker.PushMacro(1);
  host.keyMacros = {7, 8};
  // The step plays the pushed macro and moves the macro-key macros into the queue behind it, in
  // the order TakeKeyMacro gave them.
  worker.Step();
  EXPECT_EQ(host.Take(), Lines{"macro 1"});
  EXPECT_EQ(worker.QueuedMacros(), (std::vector<int>{7, 8}));
}

TEST(DeviceWorker, UnplugDropsWhatWasQueuedBehindItAndReplugConnectsAgain) {
  RecordingHost host;
  DeviceWorker worker(host);
  worker.PushCommand(kRemovalCommand);
  worker.PushCommand(kSendLightCommand);
  worker.PushCommand(kArrivalCommand);
  worker.PushCommand(kReloadPagesCommand);
  // Four steps, one command each: the removal disconnects the host, so the light command after it
  // is dropped; the arrival connects again, and the reload runs between disable and enable.
  for (int i = 0; i < 4; ++i) worker.Step();
  EXPECT_EQ(host.Take(), (Lines{"run 3", "connected?",                                  // unplugged
                                "connected?", "dropped 7",                              // light dropped
                                "run 2", "connected?",                                  // plugged again
                                "connected?", "disable", "run 5", "enable"}));          // pages reloaded
  worker.Step();
  EXPECT_TRUE(host.Take().empty());
}

TEST(DeviceWorker, TheThreadStepsUntilStoppedAndTakesWhatOtherThreadsPush) {
  RecordingHost host;
  DeviceWorker worker(host);
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start()) << "one thread only";
  // Macros pushed from another thread are taken by the worker's thread; the test waits for twenty
  // lines rather than counting steps.
  std::thread pages([&] {
    for (int i = 0; i < 20; ++i) worker.PushMacro(i);
  });
  pages.join();
  ASSERT_TRUE(host.WaitFor(20));
  worker.Stop();
  EXPECT_FALSE(worker.IsRunning());
  // A second Stop on a stopped worker is allowed.
  worker.Stop();
  Lines expected;
  for (int i = 0; i < 20; ++i) expected.push_back("macro " + std::to_string(i));
  EXPECT_EQ(host.Take(), expected) << "every macro once, in order";
}

TEST(DeviceWorker, TasksRunFirstInTheNextStep_AndStopDropsWhatWaits) {
  RecordingHost host;
  host.interfaceOpen = true;
  DeviceWorker worker(host);
  std::vector<std::string> order;
  worker.PushMacro(4);
  worker.PushTask([&] { order.push_back("task"); });
  worker.Step();
  EXPECT_EQ(order, std::vector<std::string>{"task"});
  EXPECT_EQ(host.Take(), (Lines{"macro 4"})) << "the task ran before the step's macro";

  // Closing while macros wait: they never play.
  worker.PushMacro(5);
  worker.PushMacro(6);
  worker.PushTask([&] { order.push_back("late task"); });
  // After Stop, the next Step plays none of the waiting macros and leaves the macro queue empty.
  worker.Stop();
  worker.Step();
  EXPECT_TRUE(worker.QueuedMacros().empty());
  for (const std::string& line : host.Take()) EXPECT_NE(line.rfind("macro", 0), 0u) << line;
}

TEST(DeviceWorker, AMacroCarriesTheStopTicketOfTheMomentItLeftTheQueue) {
  RecordingHost host;
  DeviceWorker worker(host);
  worker.PushMacro(4);
  worker.Step();
  EXPECT_EQ(host.Take(), Lines{"macro 4"});
  // The host's player is stopped after the worker took the macro but before
  // it plays: the macro carries the ticket it was taken with.
  struct StopOnTake : RecordingHost {
    // Returns the ticket as it was and then advances it, so PlayMacro sees a changed ticket, as if
    // a stop came between taking the macro and playing it.
    unsigned MacroTicket() override {
      const unsigned taken = ticket;
      ++ticket;  // a stop lands right after
      return taken;
    }
  } racing;
  DeviceWorker second(racing);
  second.PushMacro(5);
  second.Step();
  EXPECT_EQ(racing.Take(), Lines{"macro 5 (stopped)"});
}
