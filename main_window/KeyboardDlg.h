#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MDialog.h"
#include "main_window/ExchangeFiles.h"
#include "main_window/PageHost.h"
#include "platform/TrayIcon.h"
#include "session/SessionObserver.h"

class CDeviceCtrl;
class KeyPage;
class LightingPage;
class MacroPage;
class MTabCtrl;
class MTabLayout;
class Session;
class SettingsPage;
class UserPrompts;
namespace platform {
class FileDialog;
class Shell;
class SingleInstance;
class UserEnvironment;
}  // namespace platform

// What the window works with besides the session; owned by the entry point
// and alive for the window's whole life.
struct MainWindowServices {
  Session& session;
  platform::SingleInstance& instance;
  platform::Shell& shell;
  // Choosing files to export to and import from.
  platform::FileDialog& files;
  // Null: the program's own message boxes, menus and dialogs.
  UserPrompts* prompts = nullptr;
  // Demo mode only: keys typed into the window while the key page shows are
  // pressed on the simulated keyboard (its key codes).
  std::function<void(int keyCode, bool pressed)> demoKeyboard = {};
  // The icon in the desktop's tray; null: none (the close button then
  // minimises rather than hides).
  platform::TrayIcon* tray = nullptr;
  // The user's folders and language (starting with the session, restoring
  // the defaults); null: those settings do nothing.
  platform::UserEnvironment* environment = nullptr;
  // Whether the window offers the access setup when remapping is out of
  // reach (not for a still picture).
  bool offerAccessSetup = true;
};

// The program's main window, a view of the session: a borderless 1280 × 720
// skinned dialog with a caption, a tab bar on the left and five pages. It
// owns the pages' controls, routes their notifications to the page that
// owns them, and shows what the session reports.
//
// Threads: the window's own thread does everything with controls. The
// session's threads and a second start reach the window through
// RunOnWindowThread.
class KeyboardDlg : public MDialog, public PageHost {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  explicit KeyboardDlg(MainWindowServices services);
  ~KeyboardDlg() override;

  // Creates the window, centred, and starts the session. False when no
  // window can be made.
  bool Open();
  // Stops the session and lets go of the keyboard; the window can then be
  // destroyed. Safe to call twice.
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
  Session& GetSession() { return m_session; }

  // Runs what other threads handed over; the window's thread calls it when
  // told to, and a still picture calls it to catch up.
  void RunQueuedWork();
  // For a still picture: runs worker steps and handed-over work until both
  // are idle (at most `maxSteps` steps).
  void Settle(int maxSteps = 64);
  // Whether the window's thread has handed-over work waiting.
  bool HasQueuedWork() const;
  // When remapping is out of reach: offers the setup and otherwise says
  // what is missing. The rest of the program works either way.
  void OfferRemappingSetup();
  // Demo mode: shows what the simulated keyboard's last key produced, in the
  // caption bar. Any thread.
  void ShowDemoLine(const std::string& text);

  // --- PageHost.
  UserPrompts& Prompts() override;
  HWND Hwnd() override { return GetSafeHwnd(); }
  MWindow& Window() override { return *this; }
  void ToScreen(CPoint& point) override { ClientToScreen(point); }
  void RunOnWindowThread(std::function<void()> work) override;
  void RefreshTexts() override;
  ExchangeFiles& Exchange() override { return m_exchange; }
  platform::FileDialog& Files() override { return m_services.files; }
  platform::UserEnvironment* Environment() override { return m_services.environment; }
  KeyPage& Keys() override { return *m_keyPage; }
  LightingPage& Lighting() override { return *m_lightPage; }
  MacroPage& Macros() override { return *m_macroPage; }
  SettingsPage& Settings() { return *m_settingsPage; }

 private:
  // What the session reports, carried over to the window's thread.
  class SessionNews;

  void CreateFrame();
  void CreateHomePage();
  // Demo mode: a key typed into the window, pressed on the simulated
  // keyboard. False when the window handles the key as usual.
  bool PressDemoKey(UINT message, WPARAM wParam, LPARAM lParam);
  void PinSettingsTab();
  void ShowTrayIcon();
  std::vector<platform::TrayIcon::MenuEntry> TrayMenu() const;
  void SetCloseTooltip();
  // Tells the session whether the live effects show (the lighting page on
  // the screen).
  void FollowLiveEffects();
  void OnTabChosen(int index);
  LRESULT OnDeviceSelected();
  void ReloadPages();
  void SetPageTabVisible(int tab, bool visible);
  void SetLightSliderMaxima(int brightnessMax, int speedMax);
  void ShowRemappingAvailability(bool available, const std::string& detail);
  MTabCtrl* TabBar();
  CDeviceCtrl* DeviceList();
  int TabIndexOfId(int tabId);

  MainWindowServices m_services;
  Session& m_session;
  std::unique_ptr<SessionNews> m_news;
  std::unique_ptr<KeyPage> m_keyPage;
  std::unique_ptr<LightingPage> m_lightPage;
  std::unique_ptr<MacroPage> m_macroPage;
  std::unique_ptr<SettingsPage> m_settingsPage;
  MTabLayout* m_pages[5] = {};
  std::atomic<int> m_currentTab{0};
  std::atomic<bool> m_hiddenToTray{false};
  bool m_askedAboutAccess = false;
  int m_statusText = 61;
  bool m_pagesVisible = false;
  unsigned m_pageFlags = 0x7F;

  const std::thread::id m_windowThread = std::this_thread::get_id();  // the window is made on its own thread
  mutable std::mutex m_workLock;
  bool m_shutDown = false;  // under m_workLock: no work is handed over after it
  std::vector<std::function<void()>> m_work;
  // Last, so it goes first: an answer of an open file dialog may still hand
  // work over to the window while the window is destroyed.
  ExchangeFiles m_exchange{*this};
};
