#pragma once

// A session on the simulated devices: the shipped configuration, model and
// language files, a data folder of its own, a simulated keyboard bus whose
// protocol pauses run on virtual time, and hot-plug fed by the test.

#include <gtest/gtest.h>

#include <memory>

#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "platform/HidBackend.h"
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
#include "support/TempDir.h"

class SimSessionTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kVendor = 0xC1A0;

  void SetUp() override {
    SetProgramFolder(CLAVIO_SOURCE_DATA_DIR);
    SetDataFolder(m_data.Path());
    ASSERT_TRUE(EnsureDirectory(m_data.Path() + "/db"));
    SetLanguageId(1033);
    SetSettingsStore(&m_settings);
    m_link.SetBackend(&m_keyboard, &m_clock);
  }
  void TearDown() override {
    m_session.reset();
    GetDataStore().CloseStore();
    m_link.SetBackend(nullptr, nullptr);
    SetSettingsStore(nullptr);
  }

  // The session on these devices; `clock` paces its macros and key
  // functions, and `workerThread` says whether its worker steps by itself.
  void MakeSession(platform::Clock& clock, bool workerThread) {
    SessionServices core{m_link, m_hotplug, m_shell, m_filter, m_device, m_setup, m_recorder, clock, workerThread};
    core.sound = &m_sound;
    m_session = std::make_unique<Session>(core);
  }
  // Tells the session about every interface of keyboard `product`, as the
  // system would; the number of events delivered.
  int Deliver(platform::HotplugMonitor::Event event, const std::vector<platform::HidInterfaceInfo>& interfaces) {
    int delivered = 0;
    for (const auto& info : interfaces) {
      delivered += m_hotplug.Deliver(event, platform::CanonicalInterfaceIdentity(info)) ? 1 : 0;
    }
    return delivered;
  }
  int PlugIn(uint16_t product) {
    m_keyboard.Plug(kVendor, product);
    return Deliver(platform::HotplugMonitor::Event::kArrival, m_keyboard.InterfacesOf(kVendor, product));
  }
  int PullOut(uint16_t product) {
    const auto interfaces = m_keyboard.InterfacesOf(kVendor, product);
    m_keyboard.Unplug(kVendor, product);
    return Deliver(platform::HotplugMonitor::Event::kRemoval, interfaces);
  }

  TempDir m_data;
  platform::sim::SimClock m_clock;
  platform::sim::SimKeyboard m_keyboard{m_clock};
  platform::sim::SimHotplugMonitor m_hotplug;
  platform::sim::SimShell m_shell;
  platform::sim::SimKeyFilter m_filter;
  platform::sim::SimVirtualDevice m_device;
  platform::sim::SimAccessSetup m_setup;
  platform::sim::SimKeyboardRecorder m_recorder;
  platform::sim::SimLoopback m_sound;
  platform::sim::SimSettingsStore m_settings;
  DeviceLink m_link;
  std::unique_ptr<Session> m_session;
};
