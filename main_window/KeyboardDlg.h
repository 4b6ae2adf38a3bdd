#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MDialog.h"
#include "app/Configuration.h"
#include "app/ConfigurationView.h"
#include "device/DeviceRefresh.h"
#include "device/DeviceStateView.h"
#include "main_window/DeviceWorker.h"
#include "main_window/ExchangeFiles.h"
#include "keyboard_model/KeyboardLayout.h"
#include "keyboard_model/LightPositions.h"
#include "lighting/LightSender.h"
#include "main_window/MusicController.h"
#include "main_window/PageHandler.h"
#include "platform/TrayIcon.h"

class CDeviceCtrl;
class DeviceLink;
class KeyFilterClient;
class KeyPage;
class LiveColourSource;
class LightingPage;
class MacroPage;
class SettingsPage;
class MusicLevelMeter;
class Visualizer;
struct LightSetting;
class KeyRemapper;
class MacroOutput;
class MacroPlayer;
class MTabCtrl;
class MTabLayout;
class UserPrompts;
class VHidev;
class UpdateChannel;
namespace platform {
class AccessSetup;
class AudioLoopback;
class TrayIcon;
class UserEnvironment;
class Clock;
class HotplugMonitor;
class KeyFilterDevice;
class KeyboardRecorder;
class FileDialog;
class Shell;
class SingleInstance;
class VirtualHidDevice;
}  // namespace platform

// What the main window works with; owned by the entry point and alive for
// the window's whole life.
struct MainWindowServices {
  DeviceLink& link;
  platform::HotplugMonitor& hotplug;
  platform::SingleInstance& instance;
  platform::Shell& shell;
  // Remapped keys: the filter that withholds them, the device that performs
  // their functions, and the setup that gives the user access to both.
  platform::KeyFilterDevice& filter;
  platform::VirtualHidDevice& virtualDevice;
  platform::AccessSetup& accessSetup;
  // The keyboards while a macro records.
  platform::KeyboardRecorder& recorder;
  // Choosing files to export to and import from.
  platform::FileDialog& files;
  platform::Clock& clock;
  // False for a still picture: the worker then runs only when asked (Settle).
  bool runWorkerThread = true;
  // Null: the program's own message boxes, menus and dialogs.
  UserPrompts* prompts = nullptr;
  // Demo mode only: keys typed into the window while the key page shows are
  // pressed on the simulated keyboard (its key codes).
  std::function<void(int keyCode, bool pressed)> demoKeyboard = {};
  // What the computer plays, for the music effect; null: the music effect
  // shows nothing.
  platform::AudioLoopback* sound = nullptr;
  // The icon in the desktop's tray; null: none (the close button then
  // minimises rather than hides).
  platform::TrayIcon* tray = nullptr;
  // The user's folders and language (starting with the session, restoring
  // the defaults); null: those settings do nothing.
  platform::UserEnvironment* environment = nullptr;
  // Where update checks and downloads go; null: no update is looked for.
  UpdateChannel* updates = nullptr;
};

// The program's main window: a borderless 1280 × 720 skinned dialog with a
// caption, a tab bar on the left and five pages. It owns the pages'
// controls, routes their notifications to the page that owns them, keeps
// the device list and pages in step with the keyboards that come and go,
// and runs the device worker.
//
// Threads: the window's own thread does everything with controls. The
// device worker, the hot-plug monitor and a second start reach the window
// through RunOnWindowThread; the worker's queues take pushes from any
// thread.
class KeyboardDlg : public MDialog,
                    public DeviceWorkerHost,
                    public ConfigurationView,
                    public DeviceStateView {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  explicit KeyboardDlg(MainWindowServices services);
  ~KeyboardDlg() override;

  // Creates the window, centred, and starts everything it runs. False when
  // no window can be made.
  bool Open();
  // Stops the worker and the hot-plug monitor and lets go of the keyboard;
  // the window can then be destroyed. Safe to call twice.
  void Shutdown();

  // --- The dialog.
  void InitUI(CRect client) override;
  void UISize(CRect client) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnInitDialog() override;

  // Shows the page of tab `index` (its position in the tab bar).
  void SelectTab(int index);
  // The id of the tab shown now (0 home, 1 keys, 2 macros, 3 lighting,
  // 5 settings).
  int CurrentTab() const { return m_currentTab; }
  // Looks every text of the window up again (the language changed).
  void RefreshTexts();

  // The close button: asks what it should do the first time, then hides the
  // window to the tray or ends the program as chosen.
  void OnCloseButton();
  // The tray menu's entries: the close button's settings, and exit.
  static constexpr int kTrayCloseSettings = 200;
  static constexpr int kTrayExit = 100;
  void OnTrayCommand(int command);
  // Ends the program: the icon leaves the tray and the window's modal run
  // ends; Shutdown lets go of the devices.
  void ExitProgram();
  // Shows the window again (a click on the tray icon, a second start).
  void BringBack();
  // Whether the window is hidden in the tray.
  bool IsHiddenToTray() const { return m_hiddenToTray; }
  // The services the window was given.
  const MainWindowServices& Services() const { return m_services; }
  // Deletes the model's database, opens a new one for the same model and
  // loads the model again (restoring the defaults); the pages reload.
  void RecreateModelStore();
  // The settings page's update buttons: the download the user asked for.
  void AskForUpdate(int command);

  // Runs `work` on the window's thread, after what was handed over before.
  void RunOnWindowThread(std::function<void()> work);
  // Runs what other threads handed over; the window's thread calls it when
  // told to, and a still picture calls it to catch up.
  void RunQueuedWork();
  // For a still picture: runs worker steps and handed-over work until both
  // are idle (at most `maxSteps` steps).
  void Settle(int maxSteps = 64);

  DeviceWorker& Worker() { return m_worker; }
  KeyPage& Keys() { return *m_keyPage; }
  LightingPage& Lighting() { return *m_lightPage; }
  MacroPage& Macros() { return *m_macroPage; }
  ExchangeFiles& Exchange() { return m_exchange; }
  LightSender& Lights() { return m_lightSender; }
  // The model's keyboard as the lighting page loaded it, for the worker's
  // sends (light positions, key grid).
  void SetLightLayout(const KeyboardLayout& layout);
  LightIndexMap LightPositions() const;
  std::shared_ptr<const KeyboardLayout> LightLayout() const;
  // Sends a per-key layout choice at once (keyboards that select layouts).
  void SendCustomLayout(const LightSetting& row, int layout);
  KeyRemapper& Remapper() { return *m_remapper; }
  UserPrompts& Prompts();
  platform::KeyboardRecorder& Recorder() { return m_services.recorder; }
  platform::FileDialog& Files() { return m_services.files; }
  // Hands the current profile's assignments to the key filter; a macro that
  // plays stops, and queued ones are dropped (they belong to the old keys).
  void ApplyKeyTable();
  // Whether remapped keys work (the filter and the virtual device are
  // reachable).
  bool IsRemappingAvailable() const { return m_remappingAvailable; }
  Configuration& Config() { return m_configuration; }
  DeviceState& State() { return m_state; }
  // Whether the window's thread has handed-over work waiting.
  bool HasQueuedWork() const;

  // --- DeviceWorkerHost (worker thread).
  bool IsDeviceConnected() override;
  bool IsAnyInterfaceOpen() override;
  void SetWindowEnabled(bool enabled) override;
  void CloseWaitDialog() override;
  void RunCommand(int command) override;
  bool WantsLiveColours() override;
  void StreamLiveColours() override;
  // The live colours of the music (`music`) and screen (`screen`) effects;
  // null: that effect streams nothing. The music effect's are the window's
  // own visualiser unless set here. Set while the worker does not run.
  void SetLiveColourSources(LiveColourSource* music, LiveColourSource* screen);
  // The music effect: the visualiser of keyboards that take colour frames,
  // the loudness meter of keyboards that run their own music effect, and
  // what those are told with each loudness. Null without a sound source.
  Visualizer* MusicVisualizer() { return m_visualizer.get(); }
  MusicLevelMeter* LevelMeter() { return m_levelMeter.get(); }
  MusicLevelChoice& MusicLevels() { return m_musicLevels; }
  void PlayMacro(int macroId) override;
  bool TakeKeyMacro(int& macroId) override;
  // Starts remapping; when the devices are out of reach, offers the setup
  // and otherwise says what is missing. The rest of the program works
  // either way.
  void StartRemapping();
  // Demo mode: shows what the simulated keyboard's last key produced, in the
  // caption bar. Any thread.
  void ShowDemoLine(const std::string& text);

  // --- ConfigurationView (window thread).
  void AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag) override;
  void SetVersionText(const std::string& text) override;
  void SetNoticeText(const std::string& text) override;
  void SetPageTabVisible(int tab, bool visible) override;
  void SetLightSliderMaxima(int brightnessMax, int speedMax) override;
  void SetFirmwareButtonVisible(bool visible) override;
  void RegisterDeviceNotifications() override;

  // --- DeviceStateView (worker thread; carried over to the window's).
  void ResetDeviceStates() override;
  void SetDeviceState(int deviceType, int state) override;
  void SetStatusText(int number) override;
  void SelectPageTab(int tab) override;
  void SetPagesVisible(bool visible) override;
  void SetPageFlags(unsigned flags) override;
  void SetResetButtonVisible(bool visible) override;
  void SetDeviceTitle(int number, const std::string& picture) override;
  void QueueCommand(int command) override { m_worker.PushCommand(command); }

 private:
  void CreateFrame();
  void CreateHomePage();
  // Demo mode: a key typed into the window, pressed on the simulated
  // keyboard. False when the window handles the key as usual.
  bool PressDemoKey(UINT message, WPARAM wParam, LPARAM lParam);
  void PinSettingsTab();
  void ShowTrayIcon();
  std::vector<platform::TrayIcon::MenuEntry> TrayMenu() const;
  void SetCloseTooltip();
  // Which live effect runs: none, the screen's or the music's colours
  // streamed as frames, or the music's loudness sent to the keyboard.
  enum class LiveEffect { kNone, kScreen, kMusicFrames, kMusicLevels };
  LiveEffect WantedLiveEffect();
  // Starts what the wanted effect needs and stops what the last one needed.
  // Worker thread (or with the worker stopped).
  void FollowLiveEffect(LiveEffect wanted);
  // The update checks and downloads (worker thread).
  void CheckSoftwareVersion();
  void CheckFirmwareVersion(int deviceVersion);
  // Downloads, unpacks and starts the package of `software` (or of the
  // firmware tool) and ends the program; says why not when the user asked.
  void InstallUpdate(bool software);
  // A loudness measured on the "Capture" thread, sent to the keyboard.
  void SendMusicLevel(int level);
  void OnTabChosen(int index);
  LRESULT OnDeviceSelected();
  void SwitchModel(int deviceType);
  void ReloadPages();
  MTabCtrl* TabBar();
  CDeviceCtrl* DeviceList();
  int TabIndexOfId(int tabId);

  MainWindowServices m_services;
  Configuration m_configuration;
  DeviceState m_state;
  std::unique_ptr<DeviceRefresh> m_refresh;
  DeviceWorker m_worker;
  std::unique_ptr<VHidev> m_vhidev;
  std::unique_ptr<KeyFilterClient> m_filterClient;
  std::unique_ptr<KeyRemapper> m_remapper;
  std::unique_ptr<MacroOutput> m_macroOutput;
  std::unique_ptr<MacroPlayer> m_macroPlayer;
  bool m_remappingAvailable = false;
  std::unique_ptr<KeyPage> m_keyPage;
  std::unique_ptr<LightingPage> m_lightPage;
  std::unique_ptr<MacroPage> m_macroPage;
  std::unique_ptr<SettingsPage> m_settingsPage;
  LightSender m_lightSender;
  ExchangeFiles m_exchange{*this};
  mutable std::mutex m_positionsLock;
  std::shared_ptr<const KeyboardLayout> m_lightLayout;  // replaced whole, never changed
  MTabLayout* m_pages[5] = {};
  std::atomic<int> m_currentTab{0};
  std::unique_ptr<Visualizer> m_visualizer;
  std::unique_ptr<MusicLevelMeter> m_levelMeter;
  MusicLevelChoice m_musicLevels;
  LiveColourSource* m_musicSource = nullptr;
  LiveColourSource* m_screenSource = nullptr;
  LiveEffect m_liveEffect = LiveEffect::kNone;  // the worker's
  std::string m_liveProblem;                     // the worker's: what the page was told last
  std::vector<KeyColour> m_lastLiveKeys;         // the worker's: the frame the picture shows
  std::atomic<bool> m_sendLevels{false};
  std::atomic<bool> m_hiddenToTray{false};
  // The versions the update server offers (worker thread), and whether the
  // user asked for the download that runs (a failure is then told).
  std::string m_offeredSoftware;
  std::string m_offeredFirmware;
  std::atomic<bool> m_updateAsked{false};
  std::atomic<bool> m_updatesRun{true};  // cleared at shutdown: a download stops
  std::atomic<bool> m_levelPictureShown{false};
  int m_statusText = 61;
  bool m_pagesVisible = false;
  unsigned m_pageFlags = 0x7F;
  bool m_shutDown = false;
  std::atomic<int> m_firmwareVersion{-1};

  const std::thread::id m_windowThread = std::this_thread::get_id();  // the window is made on its own thread
  mutable std::mutex m_workLock;
  std::vector<std::function<void()>> m_work;
};
