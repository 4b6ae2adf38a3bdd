// The session core on the simulated devices, with no window: what a running
// Clavio does when it starts in the background.

#include "session/Session.h"

#include <gtest/gtest.h>

#include "tests/session/SimSessionTest.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "lighting/LightSettings.h"
#include "macros/MacroRecorder.h"
#include "platform/Clock.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimKeyboard.h"
#include "platform/sim/SimKeyboardRecorder.h"
#include "platform/sim/SimLoopback.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimVirtualDevice.h"
#include "storage/DataStore.h"
#include "support/TempDir.h"
#include "support/Tone.h"

namespace {

using platform::sim::SimInput;

constexpr uint16_t kK7 = 0x0201, kK5 = 0x0100;
constexpr int kKeyA = 0x04, kKeyB = 0x05;
constexpr int kMusicEffect = 10;

// Remembers what the session told.
class Heard : public SessionObserver {
 public:
  void DeviceListReset() override {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& entry : states) entry.second = 0;
  }
  void DeviceStateChanged(int deviceType, int state) override {
    std::lock_guard<std::mutex> guard(m_lock);
    states[deviceType] = state;
  }
  void LiveFrameShown(const std::vector<KeyColour>& keys) override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++liveFrames;
    lastFrameKeys = keys.size();
  }
  void KeyboardArrivedOrLeft() override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++arrivedOrLeft;
  }
  void ProfileChanged(int id) override {
    std::lock_guard<std::mutex> guard(m_lock);
    profiles.push_back(id);
  }
  int StateOf(int deviceType) {
    std::lock_guard<std::mutex> guard(m_lock);
    return states.count(deviceType) ? states[deviceType] : -1;
  }
  int LiveFrames() {
    std::lock_guard<std::mutex> guard(m_lock);
    return liveFrames;
  }

  std::mutex m_lock;
  std::map<int, int> states;
  int liveFrames = 0;
  int arrivedOrLeft = 0;
  size_t lastFrameKeys = 0;
  std::vector<int> profiles;
};

// The session of a background start: the worker stepped by the test.
class HeadlessSession : public SimSessionTest {
 protected:
  void SetUp() override {
    SimSessionTest::SetUp();
    MakeSession(m_clock, false);
    m_session->Subscribe(&m_heard);
    m_session->Start();
    m_session->Settle();
  }
  void TearDown() override {
    m_session.reset();
    SimSessionTest::TearDown();
  }
  void Plug(uint16_t product) {
    PlugIn(product);
    m_session->Settle();
  }
  void Unplug(uint16_t product) {
    PullOut(product);
    m_session->Settle();
  }
  // A key whose function is key B, in profile `profile`.
  void AssignAToB(int profile) {
    KeyAssignment row;
    row.profile = profile;
    row.key_code = kKeyA;
    row.macro_type = 2;
    row.macro_value = kKeyB;
    ASSERT_GT(GetDataStore().SaveKeyAssignment(row), 0);
  }

  Heard m_heard;
};

TEST_F(HeadlessSession, PlugsRemapsLightsFollowsTheMusicSwitchesAndEnds_WithNoWindow) {
  // A keyboard arrives and is found.
  EXPECT_FALSE(m_session->IsDeviceConnected());
  Plug(kK7);
  EXPECT_TRUE(m_session->IsDeviceConnected());
  EXPECT_EQ(m_heard.StateOf(201), 1);
  EXPECT_FALSE(m_session->Layout()->keys.empty()) << "the model's keyboard was read without any page";

  // The profile in force remaps A to B.
  const int first = m_session->Profile();
  ASSERT_GT(first, 0);
  AssignAToB(first);
  m_session->ApplyKeyTable();
  EXPECT_TRUE(m_filter.PressKey(kKeyA, true)) << "the filter withholds the remapped key";
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(m_device.HeldKeys(), std::vector<int>{kKeyB});

  // A profile switch while A is held: nothing stays held, and the other
  // profile's keys are in force.
  std::vector<Profile> profiles;
  GetDataStore().GetProfiles(profiles);
  ASSERT_GE(profiles.size(), 2u);
  const int second = profiles[1].id == first ? profiles[0].id : profiles[1].id;
  KeyAssignment other;  // the second profile remaps another key
  other.profile = second;
  other.key_code = 0x06;
  other.macro_type = 2;
  other.macro_value = kKeyB;
  ASSERT_GT(GetDataStore().SaveKeyAssignment(other), 0);
  m_session->SetProfile(second);
  EXPECT_TRUE(m_device.HeldKeys().empty());
  m_filter.PressKey(kKeyA, false);
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_TRUE(m_device.HeldKeys().empty());
  EXPECT_FALSE(m_filter.PressKey(kKeyA, true)) << "A is the keyboard's own in the second profile";
  m_filter.PressKey(kKeyA, false);
  ASSERT_TRUE(m_filter.WaitUntilDrained());
  EXPECT_EQ(m_heard.profiles.back(), second);

  // An effect chosen goes to the keyboard.
  const int effectsBefore = m_keyboard.GetState(kVendor, kK7).effect;
  std::vector<LightSetting> rows;
  GetDataStore().GetLightSettings(kLightProfile, rows);
  int plain = 0;
  for (const LightSetting& row : rows) {
    if (!(row.config_func & (kLightMusic | kLightScreen)) && row.mode != m_session->Effect()) plain = row.mode;
  }
  ASSERT_GT(plain, 0);
  ASSERT_TRUE(m_session->ChooseEffect(plain));
  m_session->Settle();
  EXPECT_EQ(m_keyboard.GetState(kVendor, kK7).effect, plain - 1) << "was " << effectsBefore;

  // The music effect of a keyboard that takes colour frames streams them.
  Plug(kK5);
  m_session->SwitchModel(100);
  m_session->Settle();
  ASSERT_TRUE(m_session->ChooseEffect(kMusicEffect));
  const std::vector<float> tone = StereoTone(400, 0.5f, 960);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (m_heard.LiveFrames() == 0 || m_keyboard.GetState(kVendor, kK5).colourFramesCompleted == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no live frame";
    m_sound.Play(tone);
    m_session->Worker().Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(DeviceWorker::kStepMs));
  }
  EXPECT_TRUE(m_sound.IsStarted());

  // Unplugged, plugged again: the stored lighting goes back to it.
  Unplug(kK5);
  Unplug(kK7);
  EXPECT_FALSE(m_session->IsDeviceConnected());
  EXPECT_EQ(m_heard.StateOf(201), 0);
  m_session->SwitchModel(201);
  Plug(kK7);
  EXPECT_TRUE(m_session->IsDeviceConnected());
  EXPECT_EQ(m_keyboard.GetState(kVendor, kK7).effect, plain - 1) << "the keyboard shows the stored effect again";

  // The end lets go of everything.
  m_session->Shutdown();
  EXPECT_FALSE(m_sound.IsStarted());
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_TRUE(m_device.HeldKeys().empty());
}

TEST_F(HeadlessSession, AnotherDeviceComingOrGoing_ChangesNothing_OnlyTheKeyboardsCount) {
  // A mouse: its dialogs stay open, a macro plays on, nothing is refreshed.
  for (const auto event : {platform::HotplugMonitor::Event::kArrival, platform::HotplugMonitor::Event::kRemoval}) {
    m_hotplug.Deliver(event, "HID#VID_046D&PID_C52B&MI_00#7&1A2B3C4D&0&0000");
  }
  EXPECT_EQ(m_heard.arrivedOrLeft, 0);
  EXPECT_TRUE(m_session->Worker().QueuedCommands().empty());
  Plug(kK7);
  EXPECT_GT(m_heard.arrivedOrLeft, 0) << "a catalogued keyboard counts";
}

// The session with its worker on its own thread and the real clock, as the
// program runs.
class RunningSession : public SimSessionTest {
 protected:
  void SetUp() override {
    SimSessionTest::SetUp();
    MakeSession(platform::SystemClock(), true);
    m_session->Start();
  }
  // A macro of one key: pressed, held for `holdMs`, released.
  int Macro(int virtualKey, int holdMs) {
    const int id = GetDataStore().AddMacro("m" + std::to_string(virtualKey));
    MacroRecord press, release;
    press.macro_id = release.macro_id = id;
    press.type = MacroRecorder::kPressType;
    release.type = MacroRecorder::kReleaseType;
    press.value = release.value = virtualKey;
    press.delay_time = holdMs;
    release.delay_time = 5;
    release.record_index = 1;
    EXPECT_TRUE(GetDataStore().AddMacroRecords({press, release}));
    return id;
  }
};

TEST_F(RunningSession, ClosingWhileAMacroPlays_EndsItAndTheQueuedOnesNeverPlay_WithNothingHeld) {
  PlugIn(kK7);
  const int tenSeconds = Macro('A', 10000);
  const int second = Macro('B', 5), third = Macro('C', 5);
  m_session->QueueMacro(tenSeconds);
  m_session->QueueMacro(second);
  m_session->QueueMacro(third);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (m_device.HeldKeys().empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the macro never started";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(m_device.HeldKeys(), std::vector<int>{kKeyA});

  m_session->Shutdown();
  // Shutdown returned before the first macro's release was due: what came
  // out is A pressed and released by the stop, and nothing of the others.
  EXPECT_TRUE(m_device.HeldKeys().empty());
  for (const SimInput& input : m_device.Inputs()) {
    EXPECT_EQ(input.code, kKeyA) << "a queued macro played after the close";
  }
  EXPECT_FALSE(m_session->Worker().IsRunning());
}

}  // namespace
