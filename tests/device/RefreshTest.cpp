/*
 * Tests that a device refresh tells the view its findings in a fixed order, queues commands,
 * updates the shared DeviceState and marks mode records present, and that hot-plug notices queue
 * commands only for matching interfaces. RecordingView turns each view call into a log line and
 * each queued command into a number, so a test compares whole sequences. The Refresh fixture
 * builds a DeviceRefresh over the fixture's simulated link, four sample mode records, a
 * DeviceState and that view. Tests plug keyboards first, then call FirstRefresh, RefreshDevices or
 * OnDeviceChange, and read PresentMarks for one mark per mode record.
 */
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "device/DeviceRefresh.h"
#include "device/DeviceStateView.h"
#include "platform/HidBackend.h"
#include "tests/device/SimLinkFixture.h"

namespace {

// The main window as a refresh sees it: every change as a line.
struct RecordingView : DeviceStateView {
  // One line per view call, in call order; tests compare the whole vector, so an extra, missing or
  // reordered call fails.
  std::vector<std::string> log;
  // Kept apart from the log, so what was queued is checked independently of the display calls.
  std::vector<int> queued;
  void ResetDeviceStates() override { log.push_back("reset states"); }
  void SetDeviceState(int type, int state) override {
    log.push_back("state " + std::to_string(type) + "=" + std::to_string(state));
  }
  void SetStatusText(int number) override { log.push_back("status " + std::to_string(number)); }
  void SetPageTabVisible(int tab, bool visible) override {
    log.push_back("tab " + std::to_string(tab) + (visible ? " shown" : " hidden"));
  }
  void SelectPageTab(int tab) override { log.push_back("select tab " + std::to_string(tab)); }
  void SetPagesVisible(bool visible) override { log.push_back(visible ? "pages shown" : "pages hidden"); }
  void SetPageFlags(unsigned flags) override { log.push_back("page flags " + std::to_string(flags)); }
  void SetResetButtonVisible(bool visible) override { log.push_back(visible ? "reset button" : "no reset button"); }
  void SetDeviceTitle(int number, const std::string& picture) override {
    log.push_back("title " + std::to_string(number) + " " + picture);
  }
  void QueueCommand(int command) override { queued.push_back(command); }
};

// One record per catalogue entry of the fixture, in the same order; PresentMarks gives one mark
// per record in this order, so index 0 is cable 0201. Only the last record has a product name.
std::vector<ModeRecord> SampleModes() {
  const struct {
    uint16_t pid;
    int type, mode;
    const char* text;
    const char* name;
  } rows[] = {
      {0x0201, 201, 0, "VID_C1A0&PID_0201&MI_02", ""},
      {0x0211, 201, 1, "VID_C1A0&PID_0211&MI_02", ""},
      {0x0212, 201, 2, "VID_C1A0&PID_0212&MI_02", ""},
      {0x0100, 100, 0, "VID_C1A0&PID_0100&MI_02", "Named"},
  };
  std::vector<ModeRecord> modes;
  for (const auto& r : rows) {
    ModeRecord m;
    m.vendorId = 0xC1A0;
    m.productId = r.pid;
    m.deviceType = r.type;
    m.connectionMode = r.mode;
    m.interfaceText = r.text;
    m.productName = r.name;
    modes.push_back(m);
  }
  return modes;
}

class Refresh : public SimLinkFixture {
 protected:
  std::vector<ModeRecord> m_modes = SampleModes();
  DeviceState m_state;
  RecordingView m_view;
  // Declared last: members are built in declaration order, so the references it takes bind to
  // modes, state and view that already exist.
  DeviceRefresh m_refresh{m_link, m_modes, m_state, m_view};
};

}  // namespace

// Cable 0201 is mode 0 of model 201: the whole view sequence, two queued commands and a mark on
// record 0 are expected.
TEST_F(Refresh, AKeyboardOnTheCableIsMarkedShownAndItsPagesLoaded) {
  m_keyboard.Plug(kVendor, 0x0201);
  ASSERT_TRUE(m_refresh.FirstRefresh());
  EXPECT_EQ(m_view.log, (std::vector<std::string>{"reset states", "state 201=1", "status 60", "tab 1 shown", "tab 2 shown",
                                                  "tab 3 shown", "tab 4 shown", "page flags 71", "select tab 1",
                                                  "reset button", "pages shown", "title 51 icon/icon_keyboard.png"}));
  EXPECT_EQ(m_view.queued, (std::vector<int>{13, 5}));
  EXPECT_TRUE(m_state.anyInterfaceOpen);
  EXPECT_TRUE(m_state.configuredModePresent);
  EXPECT_EQ(m_state.connectionMode, 0);
  EXPECT_EQ(m_refresh.PresentMarks(), (std::vector<int>{1, 0, 0, 0}));
  // FirstRefresh acts only once per DeviceRefresh; a second call returns false.
  EXPECT_FALSE(m_refresh.FirstRefresh()) << "command 1 refreshes once per run";
}

// With nothing plugged the link still ends up open, but no interface is, the pages are hidden and
// nothing is queued.
TEST_F(Refresh, NoKeyboardHidesThePages) {
  m_refresh.RefreshDevices();
  EXPECT_EQ(m_view.log,
            (std::vector<std::string>{"reset states", "status 61", "pages hidden", "select tab 0", "title 0 "}));
  EXPECT_TRUE(m_view.queued.empty());
  EXPECT_FALSE(m_state.anyInterfaceOpen);
  EXPECT_TRUE(m_link.IsOpen());
}

TEST_F(Refresh, AReceiverKeyboardSelectsTheFirstTabAndAnOutputModelShowsItsTabs) {
  m_keyboard.Plug(kVendor, 0x0212);
  m_refresh.RefreshDevices();
  EXPECT_EQ(m_state.connectionMode, 2);
  EXPECT_NE(std::find(m_view.log.begin(), m_view.log.end(), "select tab 0"), m_view.log.end());
  EXPECT_EQ(m_view.queued, (std::vector<int>{13, 5}));

  m_keyboard.Unplug(kVendor, 0x0212);
  m_keyboard.Plug(kVendor, 0x0100);
  // The shown model is set by hand, so this refresh reads the connection mode for model 100, whose
  // cable entry is mode 0.
  m_state.deviceType = 100;
  m_view.log.clear();
  m_view.queued.clear();
  m_refresh.RefreshDevices();
  // Model 100's mode has a product name, so it is never marked present;
  // the refresh still opens the keyboard, which is on the cable.
  EXPECT_FALSE(m_state.configuredModePresent);
  EXPECT_EQ(m_state.connectionMode, 0) << "the connection mode is read for the model shown";
  EXPECT_NE(std::find(m_view.log.begin(), m_view.log.end(), "select tab 1"), m_view.log.end());
  EXPECT_EQ(std::find(m_view.log.begin(), m_view.log.end(), "reset button"), m_view.log.end());
}

// Only kDeviceArrival and kDeviceRemoveComplete with kInterfaceBroadcast act: an arrival matching
// a mode queues 2, and a removal queues 3 only while a mode is marked present.
TEST_F(Refresh, HotPlugQueuesRefreshesForConfiguredInterfacesOnly) {
  const auto arrival = [&](const std::string& identity) {
    m_refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, identity);
  };
  const auto removal = [&](const std::string& identity) {
    m_refresh.OnDeviceChange(kDeviceRemoveComplete, kInterfaceBroadcast, identity);
  };
  m_keyboard.Plug(kVendor, 0x0201);
  const std::string cable = platform::CanonicalInterfaceIdentity(m_keyboard.InterfacesOf(kVendor, 0x0201)[3]);

  // A foreign vendor, a Bluetooth LE HID identity, another event code and another broadcast type
  // all queue nothing.
  arrival("HID#VID_1234&PID_0001&MI_00#/DEV/HIDRAW9");
  arrival(cable + "#{" + platform::kBluetoothLeHidService + "}");
  m_refresh.OnDeviceChange(0x8001, kInterfaceBroadcast, cable);  // another event
  m_refresh.OnDeviceChange(kDeviceArrival, 3, cable);            // another broadcast
  EXPECT_TRUE(m_view.queued.empty());

  arrival(cable);
  // No refresh has run, so no mark is set and only the arrival's command stays queued.
  removal(cable);  // not marked present yet: nothing to remove
  EXPECT_EQ(m_view.queued, (std::vector<int>{2}));

  // The refresh marks record 0; its own commands are cleared so only the removal's command is
  // checked.
  m_refresh.RefreshDevices();
  m_view.queued.clear();
  removal("hid#vid_c1a0&pid_0201&mi_02#/sim/c1a0-0201/mi2");  // identities are compared upper-cased
  EXPECT_EQ(m_view.queued, (std::vector<int>{3}));
  EXPECT_EQ(m_refresh.PresentMarks(), (std::vector<int>{0, 0, 0, 0}));
}

// The single 2 comes from the first arrival; the Bluetooth LE identity matches even an empty text
// not.
TEST_F(Refresh, AnEmptyInterfaceTextMatchesEveryInterfaceExceptBluetoothLe) {
  m_modes[0].interfaceText = "";
  m_refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, "HID#VID_0001&PID_0001&MI_00#/DEV/HIDRAW0");
  m_refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast,
                           std::string("X#{") + platform::kBluetoothLeHidService + "}");
  EXPECT_EQ(m_view.queued, (std::vector<int>{2}));
}

// Identities are upper-cased before matching but the mode's text is not, so a lower-case text
// matches neither spelling.
TEST_F(Refresh, LowerCaseInterfaceTextsNeverMatch) {
  m_modes[0].interfaceText = "vid_c1a0&pid_0201";
  m_refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, "HID#VID_C1A0&PID_0201&MI_02#/DEV/HIDRAW0");
  m_refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, "hid#vid_c1a0&pid_0201&mi_02#/dev/hidraw0");
  EXPECT_TRUE(m_view.queued.empty());
}

namespace {

// A view that hands every call to another thread and waits for it there,
// as a view that posts to a window whose thread uses the link would.
struct HandingOnView : RecordingView {
  DeviceLink* link = nullptr;
  DeviceRefresh* refresh = nullptr;
  // Checks whose other thread did not finish within two seconds, meaning a lock it needs was held
  // during the view call.
  int blocked = 0;
  std::vector<std::thread> others;  // joined once the refresh returned
  // The thread takes the link's lock and then calls PresentMarks, which needs the refresh's lock;
  // if the refresh holds either while calling the view, the wait times out. The promise is shared
  // so the thread can still set it after a timed-out wait has returned.
  void Check() {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    others.emplace_back([this, done] {
      auto lock = link->Lock();
      refresh->PresentMarks();
      done->set_value();
    });
    // Generous: the other thread needs only the two locks.
    if (ready.wait_for(std::chrono::seconds(2)) != std::future_status::ready) ++blocked;
  }
  void SetDeviceState(int type, int state) override {
    Check();
    RecordingView::SetDeviceState(type, state);
  }
  void QueueCommand(int command) override {
    Check();
    RecordingView::QueueCommand(command);
  }
};

}  // namespace

// The arrival queues one command and FirstRefresh two more; every queued command and every
// SetDeviceState runs Check.
TEST_F(Refresh, TheViewIsToldWithNoLockOfTheLinkOrTheRefreshHeld) {
  HandingOnView view;
  DeviceRefresh refresh{m_link, m_modes, m_state, view};
  view.link = &m_link;
  view.refresh = &refresh;
  m_keyboard.Plug(kVendor, 0x0201);
  refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, "HID#VID_C1A0&PID_0201&MI_02#x");
  ASSERT_TRUE(refresh.FirstRefresh());
  // A thread stalled on a lock finishes once the refresh returned, so joining here cannot hang.
  for (std::thread& other : view.others) other.join();
  EXPECT_EQ(view.blocked, 0);
  EXPECT_EQ(view.queued, (std::vector<int>{kArrivalCommand, kFirmwareCheckCommand, kReloadPagesCommand}));
}
