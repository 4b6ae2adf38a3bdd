/*
 * Builds a real main window over simulated devices and services so that a test can drive it from
 * one thread. SetUp points the program folder at the shipped data and the data folder at a fresh
 * temporary folder, installs the simulated settings store and keyboard backend, then builds the
 * Session from those services and the KeyboardDlg on top of it. TearDown undoes these steps in
 * reverse, so no global is left pointing at a destroyed member. ScriptedPrompts stands in for the
 * window's questions, recording each one and answering as the test set. Plug and Unplug change the
 * simulated keyboard and then hand the hot-plug monitor one event per interface.
 */
#pragma once

// The main window on simulated devices: the shipped configuration, model
// and language files, a simulated keyboard bus with virtual time, hand-fed
// hot-plug, and a worker that steps only when the test settles the window.

#include <gtest/gtest.h>

#include "Manager.h"
#include "app/LanguageText.h"
#include "app/StoredSettings.h"
#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "main_window/KeyboardDlg.h"
#include "session/Session.h"
#include "main_window/UserPrompts.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimFileDialog.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimKeyboardRecorder.h"
#include "platform/sim/SimKeyboard.h"
#include "platform/sim/SimLoopback.h"
#include "platform/sim/SimUserEnvironment.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SimTrayIcon.h"
#include "update/UpdateChannel.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSingleInstance.h"
#include "platform/sim/SimVirtualDevice.h"
#include "storage/DataStore.h"
#include "support/TempDir.h"

// Answers the window's questions as the test says, and remembers them.
class ScriptedPrompts : public UserPrompts {
 public:
  struct Asked {
    std::string title, message;
    int mode;
  };
  int Message(HWND, const std::string& title, const std::string& message, int mode) override {
    messages.push_back({title, message, mode});
    // Every call gets the same scripted answer. Tests set it to 2 to decline and keep the default
    // 1 to accept.
    return messageAnswer;
  }
  void Menu(HWND, CPoint, UINT, const std::vector<MenuEntry>& entries) override { menus.push_back(entries); }
  int CustomKey(HWND, int key, int profile, int mode) override {
    customKeys.push_back({key, profile, mode});
    // When no script is set, every custom-key question is answered with 2.
    return customKeyAnswer ? customKeyAnswer(key, profile, mode) : 2;
  }

  // Only counts the call and does not block, so the test goes on and settles the window itself.
  void WaitForDevice(MWindow&) override { ++waits; }
  // Answers as a user would: picks `closeChoice` and confirms.
  void CloseSettings(HWND) override {
    ++closeSettings;
    // The setting is written only for a nonzero choice, so a closed dialog leaves the stored
    // exit_mode as it was.
    if (closeChoice) WriteSetting("exit_mode", std::to_string(closeChoice));
  }

  int messageAnswer = 1;
  int waits = 0;
  int closeSettings = 0;
  int closeChoice = 0;  // 0: the dialog is closed without a choice
  std::function<int(int key, int profile, int mode)> customKeyAnswer;
  std::vector<Asked> messages;
  std::vector<std::vector<MenuEntry>> menus;
  // Each entry holds key, profile and mode, in the order CustomKey received them.
  std::vector<std::array<int, 3>> customKeys;
};

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr uint16_t kVendor = 0xC1A0;
  static constexpr uint16_t kCable201 = 0x0201;

  void SetUp() override {
    // The configuration, model and language files are read from the source tree, not from an
    // installed copy.
    SetProgramFolder(CLAVIO_SOURCE_DATA_DIR);
    SetDataFolder(m_data.Path());
    // The store's folder must exist before the session opens the database, and a failed ASSERT
    // here stops the test before any window is built.
    ASSERT_TRUE(EnsureDirectory(m_data.Path() + "/db"));
    SetLanguageId(1033);
    SetSettingsStore(&m_settings);
    // The link needs its backend before the Session is built over it.
    m_link.SetBackend(&m_keyboard, &m_clock);
    SessionServices core{m_link, m_hotplug, m_shell, m_filter, m_device, m_setup, m_recorder, m_clock, false};
    core.sound = &m_sound;
    // This is null unless a derived fixture set m_updates in its constructor, which runs before
    // SetUp.
    core.updates = m_updates;
    m_session = std::make_unique<Session>(core);
    MainWindowServices services{*m_session, m_instance, m_shell, m_files, &m_prompts};
    services.offerAccessSetup = false;
    m_environment.configHome = m_data.Path() + "/config";
    // The space in the path lets the autostart test check that the Exec line is quoted.
    m_environment.programFile = "/opt/clavio dir/Clavio";
    services.environment = &m_environment;
    services.tray = &m_tray;
    m_window = std::make_unique<KeyboardDlg>(services);
    // TearDown still runs after a skip and cleans up the window that failed to open.
    if (!m_window->Open()) GTEST_SKIP() << "no video driver";
  }
  void TearDown() override {
    if (m_window) {
      // The window is shut down before its native window is destroyed. The session goes after the
      // window because the window was built over it.
      m_window->Shutdown();
      m_window->DestroyWindow();
      m_window.reset();
    }
    m_session.reset();
    // The store is closed only once the session is gone, and the globals that point at members are
    // cleared last.
    GetDataStore().CloseStore();
    m_link.SetBackend(nullptr, nullptr);
    SetSettingsStore(nullptr);
  }

  // Plugs or unplugs a keyboard and tells the window, as the system would.
  void Plug(uint16_t product) {
    m_keyboard.Plug(kVendor, product);
    // Deliver looks up the interfaces of the plugged keyboard, so it has to run after Plug.
    Deliver(platform::HotplugMonitor::Event::kArrival, product);
  }
  void Unplug(uint16_t product) {
    // The interfaces are read before unplugging, while the keyboard still lists them, because each
    // removal event needs their identities.
    const auto interfaces = m_keyboard.InterfacesOf(kVendor, product);
    m_keyboard.Unplug(kVendor, product);
    for (const auto& info : interfaces) {
      m_hotplug.Deliver(platform::HotplugMonitor::Event::kRemoval, platform::CanonicalInterfaceIdentity(info));
    }
  }
  void Deliver(platform::HotplugMonitor::Event event, uint16_t product) {
    for (const auto& info : m_keyboard.InterfacesOf(kVendor, product)) {
      m_hotplug.Deliver(event, platform::CanonicalInterfaceIdentity(info));
    }
  }

  // Members are destroyed in reverse order, so the window and the session, declared last, go
  // before the simulated services they refer to.
  TempDir m_data;
  platform::sim::SimClock m_clock;
  platform::sim::SimKeyboard m_keyboard{m_clock};
  platform::sim::SimHotplugMonitor m_hotplug;
  platform::sim::SimSingleInstance m_instance{platform::sim::SimSingleInstance::NewRegistry()};
  platform::sim::SimShell m_shell;
  platform::sim::SimKeyFilter m_filter;
  platform::sim::SimVirtualDevice m_device;
  platform::sim::SimAccessSetup m_setup;
  platform::sim::SimKeyboardRecorder m_recorder;
  platform::sim::SimFileDialog m_files;
  platform::sim::SimLoopback m_sound;
  platform::sim::SimUserEnvironment m_environment;
  platform::sim::SimSettingsStore m_settings;
  platform::sim::SimTrayIcon m_tray;
  UpdateChannel* m_updates = nullptr;  // set before SetUp to look for updates
  ScriptedPrompts m_prompts;
  DeviceLink m_link;
  std::unique_ptr<Session> m_session;
  std::unique_ptr<KeyboardDlg> m_window;
};
