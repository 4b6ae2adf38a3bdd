// The session with its worker on its own thread and everything at once:
// keyboards plugged and unplugged hundreds of times while the profile and
// the effect change, remapped keys switch profiles, the music plays into a
// live effect and macros are queued and stopped, then the session ends; and
// the profile switched from the front end and from a key at the same time.
// Built with -DCLAVIO_SANITIZE=thread this is where ThreadSanitizer sees the
// session's threads meet.

#include <gtest/gtest.h>

#include "tests/session/SimSessionTest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "keyboard_model/KeyFunction.h"
#include "lighting/LightSettings.h"
#include "lighting/LiveColourSource.h"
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
#include "session/Session.h"
#include "storage/DataStore.h"
#include "storage/StoreLock.h"
#include "support/TempDir.h"
#include "support/Tone.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::HotplugMonitor;

constexpr uint16_t kK7 = 0x0201, kK5 = 0x0100;
constexpr int kK7Type = 201, kK5Type = 100;
constexpr int kKeyA = 0x04, kKeyB = 0x05, kKeyC = 0x06, kKeyD = 0x07;
constexpr int kPlainEffect = 1, kPerKeyEffect = 8, kMusicEffect = 10, kScreenEffect = 11;
constexpr int kKeyM = 0x10;  // the key the macro presses
constexpr int kPlugCycles = 500;
// Every so many cycles the plugging waits until the session saw the keyboard
// come and go, so it is heard however the threads are scheduled.
constexpr int kCheckpointEvery = 50;
// Everything ends well within this, or the run is a hang.
constexpr auto kWholeRunLimit = std::chrono::seconds(120);
// A wait inside the run gives up before the whole run's limit, so it fails
// with its own message rather than the watchdog's.
constexpr auto kWaitLimit = std::chrono::seconds(90);

// What the session told, under the observer's own lock. A device refresh
// starts with DeviceListReset and, with keyboards on their cables, ends
// with DeviceTitleChanged; in between it names each model present.
class StressObserver : public SessionObserver {
 public:
  void KeyboardArrivedOrLeft() override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_arrivedOrLeft;
  }
  void DeviceListReset() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_found.clear();
  }
  void DeviceStateChanged(int deviceType, int state) override {
    std::lock_guard<std::mutex> guard(m_lock);
    if (state == 1) m_found.insert(deviceType);
  }
  void DeviceTitleChanged(int, const std::string&) override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      const bool shown = m_found.count(kK7Type) != 0;
      if (shown && !m_k7Shown) ++m_plugsHeard;
      if (!shown && m_k7Shown) ++m_unplugsHeard;
      m_k7Shown = shown;
    }
    m_changed.notify_all();
  }
  void LiveFrameShown(const std::vector<KeyColour>&) override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      ++m_liveFrames;
    }
    m_changed.notify_all();
  }
  void ProfileChanged(int profileId) override {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_profiles.push_back(profileId);
    }
    m_changed.notify_all();
  }

  // Waits until the last finished refresh showed the K7 (or did not).
  bool WaitForK7Shown(bool shown, std::stop_token stop, Clock::time_point deadline) {
    return WaitFor(stop, deadline, [&] { return m_k7Shown == shown; });
  }
  bool WaitForLiveFrame(Clock::time_point deadline) {
    return WaitFor({}, deadline, [&] { return m_liveFrames > 0; });
  }
  bool WaitForProfile(int profileId, Clock::time_point deadline) {
    return WaitFor({}, deadline, [&] { return !m_profiles.empty() && m_profiles.back() == profileId; });
  }

  int LastProfile() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_profiles.empty() ? 0 : m_profiles.back();
  }
  int ArrivedOrLeft() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_arrivedOrLeft;
  }
  int PlugsHeard() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_plugsHeard;
  }
  int UnplugsHeard() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_unplugsHeard;
  }

 private:
  template <typename Predicate>
  bool WaitFor(std::stop_token stop, Clock::time_point deadline, Predicate predicate) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_until(lock, stop, deadline, predicate);
  }

  std::mutex m_lock;
  std::condition_variable_any m_changed;
  int m_arrivedOrLeft = 0;
  std::set<int> m_found;  // the models the refresh in progress found
  bool m_k7Shown = false;  // by the last finished refresh
  int m_plugsHeard = 0;
  int m_unplugsHeard = 0;
  int m_liveFrames = 0;
  std::vector<int> m_profiles;
};

// A screen whose cells change colour with every frame.
class MovingScreen : public LiveColourSource {
 public:
  void BeginFrame(int, int) override { ++m_frame; }
  uint32_t CellColour(int row, int column) override {
    return static_cast<uint32_t>((m_frame * 7 + row * 31 + column) & 0xFFFFFF);
  }

 private:
  uint32_t m_frame = 0;  // the worker's
};

class SessionStress : public SimSessionTest {
 protected:
  void SetUp() override {
    SimSessionTest::SetUp();
    // Hundreds of refreshes: only the newest frames are kept.
    m_keyboard.SetFrameLimit(1000);
    // The protocol's pauses on virtual time, the session on the real clock.
    MakeSession(platform::SystemClock(), true);
    m_session->SetLiveColourSources(nullptr, &m_screen);
    m_session->Subscribe(&m_heard);
  }
  void TearDown() override {
    m_session.reset();
    SimSessionTest::TearDown();
  }

  // Runs `body` on a thread of its own. A body still running at `limit`
  // fails the test and ends the program: a hung thread can neither be
  // joined nor left running over a fixture that is being destroyed.
  void RunWithin(std::chrono::seconds limit, const std::function<void()>& body) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread runner([&] {
      body();
      done.set_value();
    });
    if (finished.wait_for(limit) == std::future_status::timeout) {
      std::fprintf(stderr, "The session did not finish within %lld s; it hung while: %s\n",
                   static_cast<long long>(limit.count()), m_phase.load());
      std::fflush(stderr);
      std::abort();
    }
    runner.join();
  }

  int Plug(uint16_t product) { return PlugIn(product); }
  int Unplug(uint16_t product) { return PullOut(product); }

  // A key of `profile` with the function `type`/`value`.
  static bool Assign(int profile, int keyCode, int type, int value) {
    KeyAssignment row;
    row.profile = profile;
    row.key_code = keyCode;
    row.macro_type = type;
    row.macro_value = value;
    return GetDataStore().SaveKeyAssignment(row) > 0;
  }
  // The stored row a switch-profile key names: `otherDataId` switches to
  // `profile`.
  static bool StoreProfileSwitch(int otherDataId, int profile) {
    StoreLock lock(&GetDataStore().Mutex());
    const std::string sql = "INSERT INTO t_key_otherdata (macro_value, macro_desc, param, type) VALUES (" +
                            std::to_string(otherDataId) + ", 'Switch', '" + std::to_string(profile) + "', " +
                            std::to_string(kFunctionProfile) + ")";
    return GetDataStore().Execute(sql.c_str(), nullptr, nullptr) == kSQLiteOk;
  }
  // A macro that presses and releases one key, 5 ms apart.
  static int ShortMacro(int virtualKey) {
    const int id = GetDataStore().AddMacro("stress");
    MacroRecord press, release;
    press.macro_id = release.macro_id = id;
    press.type = MacroRecorder::kPressType;
    release.type = MacroRecorder::kReleaseType;
    press.value = release.value = virtualKey;
    press.delay_time = release.delay_time = 5;
    release.record_index = 1;
    EXPECT_TRUE(GetDataStore().AddMacroRecords({press, release}));
    return id;
  }

  // Whether the virtual device has pressed `usage` at least once.
  bool PressedOnce(int usage) const {
    for (const platform::sim::SimInput& input : m_device.Inputs()) {
      if (input.kind == platform::sim::SimInput::kKey && input.code == usage && input.pressed) return true;
    }
    return false;
  }

  void EverythingAtOnce();

  std::atomic<const char*> m_phase{"starting"};
  StressObserver m_heard;
  MovingScreen m_screen;
};

void SessionStress::EverythingAtOnce() {
  const Clock::time_point deadline = Clock::now() + kWaitLimit;
  m_phase = "starting the session with the K5 shown";
  m_session->Start();
  m_session->SwitchModel(kK5Type);
  int delivered = Plug(kK5);

  // Two profiles whose A switches to the other, B queues a macro and C is B.
  std::vector<Profile> profiles;
  GetDataStore().GetProfiles(profiles);
  ASSERT_GE(profiles.size(), 2u);
  const int first = profiles[0].id, second = profiles[1].id;
  const int macro = ShortMacro('M');
  ASSERT_TRUE(StoreProfileSwitch(101, second));
  ASSERT_TRUE(StoreProfileSwitch(102, first));
  for (const auto& [profile, switchTo] : {std::pair{first, 101}, std::pair{second, 102}}) {
    ASSERT_TRUE(Assign(profile, kKeyA, kFunctionProfile, switchTo));
    ASSERT_TRUE(Assign(profile, kKeyB, kFunctionMacro, macro));
    ASSERT_TRUE(Assign(profile, kKeyC, kFunctionKey, kKeyB));
  }
  m_session->SetProfile(first);
  ASSERT_TRUE(m_session->IsRemappingAvailable());

  // Before the storm: each path it stresses works on its own.
  m_phase = "waiting for the first music frame";
  ASSERT_TRUE(m_session->ChooseEffect(kMusicEffect));
  const std::vector<float> tone = StereoTone(440, 0.5f, 480);
  while (!m_heard.WaitForLiveFrame(Clock::now() + std::chrono::milliseconds(10))) {
    ASSERT_LT(Clock::now(), deadline) << "the music effect never streamed";
    m_sound.Play(tone);
  }
  m_phase = "waiting for a switch-profile key";
  ASSERT_TRUE(m_filter.PressKey(kKeyA, true)) << "the switch-profile key is withheld";
  m_filter.PressKey(kKeyA, false);
  ASSERT_TRUE(m_heard.WaitForProfile(second, deadline)) << "the key switched no profile";
  m_phase = "waiting for a macro to play";
  m_session->QueueMacro(macro);
  while (!PressedOnce(kKeyM)) {
    ASSERT_LT(Clock::now(), deadline) << "the macro never played";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  m_phase = "plugging, switching, streaming and playing at once";
  std::atomic<bool> plugged{false};
  std::atomic<int> deliveredMeanwhile{0};
  {
    std::jthread plugging([&](std::stop_token stop) {
      int events = 0;
      for (int cycle = 0; cycle < kPlugCycles && !stop.stop_requested(); ++cycle) {
        const bool checkpoint = cycle % kCheckpointEvery == 0;
        events += Plug(kK7);
        if (checkpoint && !m_heard.WaitForK7Shown(true, stop, deadline)) {
          ADD_FAILURE() << "cycle " << cycle << ": the session never saw the K7 arrive";
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        events += Unplug(kK7);
        if (checkpoint && !m_heard.WaitForK7Shown(false, stop, deadline)) {
          ADD_FAILURE() << "cycle " << cycle << ": the session never saw the K7 leave";
          break;
        }
        // The K5 goes too now and then, taking its live effect with it.
        if (cycle % 40 == 20) {
          events += Unplug(kK5);
          events += Plug(kK5);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      deliveredMeanwhile = events;
      plugged = true;
    });
    std::jthread music([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        m_sound.Play(tone);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    std::jthread keys([&](std::stop_token stop) {
      while (!stop.stop_requested()) {
        for (int key : {kKeyA, kKeyB, kKeyC}) m_filter.PressKey(key, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (int key : {kKeyC, kKeyB, kKeyA}) m_filter.PressKey(key, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });

    // The driving thread, as a front end would: profiles, effects, macros.
    const int effects[] = {kPlainEffect, kMusicEffect, kPerKeyEffect, kScreenEffect};
    for (int i = 0; !plugged; ++i) {
      ASSERT_LT(Clock::now(), deadline) << "the plugging never ended";
      m_session->SetProfile(i % 2 ? second : first);
      ASSERT_TRUE(m_session->ChooseEffect(effects[i % 4]));
      LightSetting row;
      const int effect = effects[(i + 1) % 4];
      ASSERT_TRUE(GetDataStore().GetLightSetting(kLightProfile, effect, row));
      m_session->SetEffect(effect, row.config_func);
      m_session->QueueMacro(macro);
      m_session->QueueMacro(macro);
      if (i % 3 == 2) m_session->StopMacros();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    plugging.join();

    // The program closes while keys are still pressed and the music plays.
    m_phase = "shutting down amid keys and music";
    m_session->Shutdown();
  }
  delivered += deliveredMeanwhile;

  EXPECT_FALSE(m_session->Worker().IsRunning());
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_TRUE(m_device.HeldKeys().empty());
  EXPECT_TRUE(m_device.HeldButtons().empty());
  EXPECT_EQ(m_device.HeldConsumer(), 0);
  EXPECT_FALSE(m_filter.IsOpen()) << "the keyboard stays grabbed";
  EXPECT_FALSE(m_sound.IsStarted()) << "the music is still captured";
  EXPECT_EQ(m_keyboard.OpenInterfaces(), 0);
  // Every event of a keyboard's command interface reached the session (its
  // other interfaces, and a removal of a keyboard already gone, change
  // nothing); the refreshes saw the K7 come and go at least at every
  // checkpoint.
  EXPECT_GE(m_heard.ArrivedOrLeft(), kPlugCycles) << "every arrival of the K7";
  EXPECT_LE(m_heard.ArrivedOrLeft(), delivered);
  const int checkpoints = (kPlugCycles + kCheckpointEvery - 1) / kCheckpointEvery;
  EXPECT_GE(m_heard.PlugsHeard(), checkpoints);
  EXPECT_GE(m_heard.UnplugsHeard(), checkpoints);
}

TEST_F(SessionStress, PlugsSwitchesStreamsAndPlaysAtOnce_ThenEndsWithNothingHeld) {
  RunWithin(kWholeRunLimit, [this] { EverythingAtOnce(); });
}

// The front end switches the profile while a switch-profile key switches
// it on the worker, both reaching the store at once (the test holds the
// store meanwhile): whichever switch comes last, the keys in force are those
// of the profile the session says is in force, and that profile was the
// last one told.
TEST_F(SessionStress, AProfileSwitchMeetingOneOfAKey_LeavesTheKeysOfTheProfileInForce) {
  RunWithin(kWholeRunLimit, [this] {
    const Clock::time_point deadline = Clock::now() + kWaitLimit;
    m_session->Start();
    std::vector<Profile> profiles;
    GetDataStore().GetProfiles(profiles);
    ASSERT_GE(profiles.size(), 3u);
    const int first = profiles[0].id, second = profiles[1].id, third = profiles[2].id;
    // A switches from the first profile to the second and back to the first
    // from the others; only the second has C, only the third D.
    ASSERT_TRUE(StoreProfileSwitch(101, second));
    ASSERT_TRUE(StoreProfileSwitch(102, first));
    ASSERT_TRUE(Assign(first, kKeyA, kFunctionProfile, 101));
    ASSERT_TRUE(Assign(second, kKeyA, kFunctionProfile, 102));
    ASSERT_TRUE(Assign(third, kKeyA, kFunctionProfile, 102));
    ASSERT_TRUE(Assign(second, kKeyC, kFunctionKey, kKeyB));
    ASSERT_TRUE(Assign(third, kKeyD, kFunctionKey, kKeyB));
    const auto keysOf = [&](int profile) {
      return profile == second ? std::vector<int>{kKeyA, kKeyC}
             : profile == third ? std::vector<int>{kKeyA, kKeyD}
                                : std::vector<int>{kKeyA};
    };

    m_phase = "switching from a key and the front end at once";
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(round);
      m_session->SetProfile(first);
      std::jthread frontEnd;
      {
        StoreLock store(&GetDataStore().Mutex());
        frontEnd = std::jthread([&] { m_session->SetProfile(third); });
        while (m_session->Profile() != third) {
          ASSERT_LT(Clock::now(), deadline) << "the front end's switch never began";
          std::this_thread::yield();
        }
        ASSERT_TRUE(m_filter.PressKey(kKeyA, true));
        m_filter.PressKey(kKeyA, false);
        ASSERT_TRUE(m_filter.WaitUntilDrained());
        // The key's switch gets as far as it can before the store is let go:
        // to the store, or to the front end's switch it must wait for. Only
        // how often the two meet depends on this wait, not the outcome.
        const Clock::time_point keyDeadline = Clock::now() + std::chrono::milliseconds(100);
        while (m_session->Profile() != second && Clock::now() < keyDeadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      frontEnd.join();
      // The key's switch was handed to the worker before this task.
      std::promise<void> switched;
      m_session->Worker().PushTask([&] { switched.set_value(); });
      ASSERT_EQ(switched.get_future().wait_until(deadline), std::future_status::ready);

      const int inForce = m_session->Profile();
      std::vector<int> loaded = m_filter.TableCodes();
      std::sort(loaded.begin(), loaded.end());
      EXPECT_EQ(loaded, keysOf(inForce)) << "another profile's keys are in force";
      EXPECT_EQ(m_heard.LastProfile(), inForce);
    }
    m_session->Shutdown();
  });
}

}  // namespace
