#include "main_window/KeyboardDlg.h"

#include "CArea.h"
#include "CDeviceCtrl.h"
#include "CImageButton.h"
#include "MPicture.h"
#include "MRender.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MSkinCache.h"
#include "app/StoredSettings.h"
#include "MText.h"
#include "Manager.h"
#include "app/ProgramFolders.h"
#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/OutputReportProtocol.h"
#include "lighting/LightSettings.h"
#include "lighting/LiveColourSource.h"
#include "lighting/LiveFrame.h"
#include "lighting/MusicLevelMeter.h"
#include "lighting/Visualizer.h"
#include "device/FeatureReportProtocol.h"
#include "MSlider.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "keyboard_model/ModelState.h"
#include "main_window/ControlIds.h"
#include "main_window/Dispatch.h"
#include "main_window/KeyPage.h"
#include "main_window/LightingPage.h"
#include "main_window/MacroPage.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/SettingsPage.h"
#include "main_window/UserPrompts.h"
#include "main_window/VirtualKeyboardOutput.h"
#include "main_window/WindowCloser.h"
#include "keys/KeyFilterClient.h"
#include "keys/KeyRemapper.h"
#include "keys/VHidev.h"
#include "update/UpdateChannel.h"
#include "update/VersionRules.h"
#include "macros/MacroPlayer.h"
#include "platform/AccessSetup.h"
#include "platform/HotplugMonitor.h"
#include "platform/KeyFilterDevice.h"
#include "platform/KeyboardRecorder.h"
#include "platform/VirtualHidDevice.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "storage/DataStore.h"

namespace {

constexpr COLORREF kBorderColour = 0x555028;

// The messages about remapping when its devices are out of reach.
constexpr int kRemapTitleText = 1101;
constexpr int kAskSetupText = 1102;
constexpr int kRemapOffText = 1103;
constexpr int kTabBarWidth = 78;

// The tabs in bar order: id, caption text, icon, page control id, page title
// text and page icon.
struct TabInfo {
  int id;
  int caption;
  const char* icon;
  UINT page;
  const char* pageIcon;
};
constexpr TabInfo kTabs[] = {
    {kTabHome, 50, "icon\\tab_home.png", kIdHomePage, nullptr},
    {kTabKeys, 51, "icon\\tab_customkey.png", kIdKeyPage, "icon\\icon_keyboard.png"},
    {kTabMacros, 52, "icon\\tab_macro.png", kIdMacroPage, "icon\\icon_macro.png"},
    {kTabLighting, 53, "icon\\tab_light.png", kIdLightPage, "icon\\icon_lightmode.png"},
    {kTabSettings, 56, "icon\\tab_config.png", kIdSettingsPage, "icon\\icon_config.png"},
};
constexpr int kTabCount = static_cast<int>(sizeof(kTabs) / sizeof(kTabs[0]));

// The page title of a tab id; tab 4 has a title but no tab.
int PageTitleOf(int tabId) {
  switch (tabId) {
    case kTabKeys: return 51;
    case kTabMacros: return 52;
    case kTabLighting: return 53;
    case kTabAdvanced: return 55;
    case kTabSettings: return 56;
    default: return 0;
  }
}

// Whether a tab may show with these page flags (the model file's pages).
bool FlagsAllow(unsigned flags, int tabId) {
  switch (tabId) {
    case kTabKeys: return flags & kKeyPage;
    case kTabMacros: return flags & kMacroPage;
    case kTabLighting: return flags & kLightPage;
    default: return true;
  }
}

}  // namespace

KeyboardDlg::KeyboardDlg(MainWindowServices services)
    : m_services(services),
      m_configuration(GetProgramFolder(), *this, services.link.Catalogue(),
                      [](const std::string& model) { return GetDataStore().OpenStore(GetDataFolder(), model); }),
      m_worker(*this),
      m_lightSender(services.link) {
  m_vhidev = std::make_unique<VHidev>(services.virtualDevice);
  m_filterClient = std::make_unique<KeyFilterClient>(services.filter, services.clock);
  m_remapper = std::make_unique<KeyRemapper>(*m_filterClient, *m_vhidev, services.shell, services.clock);
  m_macroOutput = std::make_unique<VirtualKeyboardOutput>(*m_vhidev);
  m_macroPlayer = std::make_unique<MacroPlayer>(*m_macroOutput, services.clock);
  // A switch-profile key is heard on the filter's thread; the switch itself
  // is the window's.
  m_remapper->SetProfileSwitchHandler([this](int profile) {
    RunOnWindowThread([this, profile] { m_keyPage->SwitchToProfile(profile); });
  });
  m_keyPage = std::make_unique<KeyPage>(*this);
  m_macroPage = std::make_unique<MacroPage>(*this);
  m_lightPage = std::make_unique<LightingPage>(*this);
  m_settingsPage = std::make_unique<SettingsPage>(*this);
  if (services.sound) {
    m_visualizer = std::make_unique<Visualizer>(*services.sound);
    m_levelMeter = std::make_unique<MusicLevelMeter>(*services.sound, [this](int level) { SendMusicLevel(level); });
    m_musicSource = m_visualizer.get();
  }
}

KeyboardDlg::~KeyboardDlg() { Shutdown(); }

bool KeyboardDlg::Open() {
  if (!Create(nullptr, Manager::GetDeviceName(), WS_POPUP | WS_VISIBLE | 0x06000000, 0,
              CRect(0, 0, kWidth, kHeight))) {
    return false;
  }
  CenterWindow();
  return true;
}

int KeyboardDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  EnableWndDrag(1);
  // A second start asks this window to come to the front.
  m_services.instance.SetActivateHandler([this] { RunOnWindowThread([this] { BringBack(); }); });
  ShowTrayIcon();
  SetMTimer(10);
  // Asking about access waits for the window to be on the screen.
  if (!m_remappingAvailable && m_services.runWorkerThread) RunOnWindowThread([this] { StartRemapping(); });
  // The keyboards first: the update check may wait for the network.
  m_worker.PushCommand(kFirstRefreshCommand);
  m_worker.PushCommand(kStartupCommand);
  if (m_services.runWorkerThread) m_worker.Start();
  return 1;
}

void KeyboardDlg::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  m_services.instance.SetActivateHandler(nullptr);
  m_updatesRun = false;
  // No click on the icon may reach a window that is going.
  if (m_services.tray) m_services.tray->Remove();
  m_services.hotplug.Stop();
  // A recording gives the keyboards back before anything else goes.
  m_macroPage->Editor().StopRecording();
  // A macro that plays would hold the worker; it stops within its next step.
  m_macroPlayer->Stop();
  m_worker.Stop();
  // The music and screen effects' threads end with the worker that ran them.
  FollowLiveEffect(LiveEffect::kNone);
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    m_work.clear();
  }
  // Nothing stays held and no keyboard stays grabbed once the window goes.
  m_remapper->Shutdown();
  m_filterClient->CloseFilter();
  m_services.filter.Close();
  m_services.virtualDevice.Close();
  m_services.link.CloseAll();
}

// ---------------------------------------------------------------- remapping

bool KeyboardDlg::TakeKeyMacro(int& macroId) { return m_remapper->TakeQueuedMacro(macroId); }

void KeyboardDlg::PlayMacro(int macroId) { m_macroPlayer->PlayMacro(GetDataStore(), macroId); }

UserPrompts& KeyboardDlg::Prompts() { return m_services.prompts ? *m_services.prompts : WindowPrompts(); }

void KeyboardDlg::ApplyKeyTable() {
  m_worker.ClearMacros();
  m_macroPlayer->Stop();
  std::vector<KeyAssignment> rows;
  GetDataStore().GetKeyAssignments(m_keyPage->CurrentProfile(), 0, rows);
  m_remapper->ApplyKeyTable(rows, [](int id, KeyOtherData& out) {
    int type = -1;
    GetDataStore().GetKeyOtherData(id, out.macro_desc, out.param, type);
    if (type < 0) return false;
    out.macro_value = id;
    out.type = type;
    return true;
  });
}

bool KeyboardDlg::PressDemoKey(UINT message, WPARAM wParam, LPARAM lParam) {
  // The key page tries remapped keys; the macro page records them.
  const bool recording = m_currentTab == kTabMacros &&
                         (m_macroPage->Editor().IsRecording() || m_macroPage->Editor().IsCapturingKey());
  if (!m_services.demoKeyboard || (m_currentTab != kTabKeys && !recording)) return false;
  const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // The simulated keyboard repeats nothing; a held key is one press.
  if (pressed && (lParam & (LPARAM{1} << 30))) return true;
  const int keyCode = LinuxToKeyCode(VirtualKeyToLinux(static_cast<int>(wParam)));
  if (keyCode <= 0) return false;
  m_services.demoKeyboard(keyCode, pressed);
  return true;
}

void KeyboardDlg::ShowDemoLine(const std::string& text) {
  RunOnWindowThread([this, text] {
    if (auto* line = static_cast<MText*>(GetControl(kIdDemoLine))) {
      line->SetTitle(text);
      line->UpdateControl(1, 0);
    }
  });
}

void KeyboardDlg::StartRemapping() {
  if (m_remappingAvailable) return;
  if (m_remapper->Open()) {
    m_remappingAvailable = true;
    ApplyKeyTable();
    return;
  }
  const std::string title = DialogText(kRemapTitleText);
  if (Prompts().Message(GetSafeHwnd(), title, DialogText(kAskSetupText), CUIMessageBox::kOkCancel) != 1) return;
  const bool setUp = m_services.accessSetup.Run();
  if (setUp && m_remapper->Open()) {
    m_remappingAvailable = true;
    ApplyKeyTable();
    return;
  }
  const std::string detail = setUp ? m_remapper->MissingAccess() : m_services.accessSetup.LastError();
  Prompts().Message(GetSafeHwnd(), title, DialogText(kRemapOffText) + "\n" + detail, CUIMessageBox::kOk);
}

// ---------------------------------------------------------------- building

void KeyboardDlg::InitUI(CRect client) {
  CreateFrame();
  CreateHomePage();
  m_keyPage->Build(*m_pages[1]);
  m_macroPage->Build(*m_pages[2]);
  m_lightPage->Build(*m_pages[3]);
  m_settingsPage->Build(*m_pages[4]);

  m_configuration.ReadConfiguration();
  m_state.deviceType = m_configuration.Model().deviceType;
  // The filter looks for the catalogued keyboards, so it opens once the
  // configuration is read, and before the pages load the profile and apply
  // its keys. When it cannot open, the user is asked once the window shows.
  platform::KeyFilterDevice::DeviceIds keyboards;
  for (const CatalogueEntry& entry : m_services.link.Catalogue().Entries()) {
    keyboards.emplace_back(static_cast<uint16_t>(entry.vendorId), static_cast<uint16_t>(entry.productId));
  }
  m_services.filter.SetKeyboards(keyboards);
  m_remappingAvailable = m_remapper->Open();
  m_refresh = std::make_unique<DeviceRefresh>(m_services.link, m_configuration.Modes(), m_state, *this);
  // The pages show the model's stored data and keyboard from the start,
  // before any keyboard is found.
  ReloadPages();
  RefreshTexts();
  UISize(client);
}

void KeyboardDlg::CreateFrame() {
  auto* background = static_cast<MPicture*>(CreateArea("MPicture", kIdBackground, CRect(), "", 1, 1));
  if (background) background->SetImage("main_bkg.png", 1);
  for (UINT id : {kIdBorderLeft, kIdBorderTop, kIdBorderRight, kIdBorderBottom}) {
    if (auto* border = static_cast<CArea*>(CreateArea("CArea", id, CRect(), "", 1, 1))) {
      border->SetTransparent(100, 100, kBorderColour);
    }
  }
  CreateArea("CArea", kIdFrameArea, CRect(), "", 1, 1);
  if (auto* caption = static_cast<MPicture*>(CreateArea("MPicture", kIdCaption, CRect(), "", 1, 1))) {
    caption->SetImage("pic_caption.png", 1);
  }
  if (auto* logo = static_cast<MPicture*>(CreateArea("MPicture", kIdLogo, CRect(), "", 1, 1))) {
    logo->SetImage("logo\\logo.png", 1);
  }
  if (auto* title = static_cast<MText*>(CreateArea("MText", kIdTitle, CRect(), Manager::GetDeviceName(), 1, 1))) {
    title->SetFont("", 13, 1);
    title->SetAlignment(kTextCenter, kTextVCenter);
  }
  if (auto* pageTitle = static_cast<MText*>(CreateArea("MText", kIdPageTitle, CRect(), "", 1, 1))) {
    pageTitle->SetFont("", 22, 0);
    pageTitle->SetAlignment(kTextLeft, kTextVCenter);
  }
  if (auto* demo = static_cast<MText*>(CreateArea("MText", kIdDemoLine, CRect(), "", 1, 1))) {
    demo->SetFont("", 13, 0);
    demo->SetAlignment(kTextRight, kTextVCenter);
    demo->SetTextColor(0xFFE0C060);
  }
  if (auto* pageIcon = static_cast<MPicture*>(CreateArea("MPicture", kIdPageIcon, CRect(), "", 1, 1))) {
    pageIcon->SetImage("logo\\logo.png", 1);
    pageIcon->SetVisible(0);
  }
  CreateArea("BatteryCtrl", kIdBattery, CRect(), "", 0, 1);
  if (auto* mode = static_cast<MPicture*>(CreateArea("MPicture", kIdConnectionMode, CRect(), "", 0, 1))) {
    mode->SetImage("icon\\mode_usb.png", 1);
  }
  const struct {
    UINT id;
    const char* image;
  } buttons[] = {{kIdClose, "main_sysbtn_close.png"}, {kIdMinimise, "main_sysbtn_min.png"}, {kIdWeb, "main_sysbtn_website.png"}};
  for (const auto& b : buttons) {
    if (auto* button = static_cast<CImageButton*>(CreateControl("CImageButton", b.id, CRect(), "", 1, 1))) {
      button->SetImage(b.image, 4);
    }
  }
  if (auto* tabArea = static_cast<CArea*>(CreateArea("CArea", kIdTabArea, CRect(), "", 0, 1))) {
    tabArea->SetTransparent(100, 100, kBorderColour);
  }

  for (int i = 0; i < kTabCount; ++i) {
    m_pages[i] = static_cast<MTabLayout*>(CreateControl("MTabLayout", kTabs[i].page, CRect(), "", i == 0, 1));
  }
  auto* tabs = static_cast<MTabCtrl*>(CreateControl("MTabCtrl", kIdTabBar, CRect(), "", 1, 1));
  if (!tabs) return;
  tabs->SetTabType(TAB_VERTICAL);
  tabs->SetTabCtrlWidth(80);
  tabs->SetTabCtrlHeight(80);
  tabs->SetLeftRightPading(0, 80);
  tabs->SetTopBottomPading(0, 400);
  tabs->SetItemWidth(80);
  tabs->SetItemHeight(80);
  for (int i = 0; i < kTabCount; ++i) {
    tabs->InsertItem(static_cast<UINT>(kTabs[i].id), DialogText(kTabs[i].caption), kTabs[i].icon, m_pages[i], 3,
                     kTabBarWidth);
  }
  tabs->SetSelectItem(0);
}

void KeyboardDlg::CreateHomePage() {
  MTabLayout& home = *m_pages[0];
  if (auto* text = MakeControl<MText>(home, "MText", kIdHomeText)) text->SetAlignment(kTextCenter, kTextVCenter);
  if (auto* devices = MakeControl<CDeviceCtrl>(home, "CDeviceCtrl", kIdDeviceList)) {
    devices->SetImage("img_device_state.png", 2);
  }
  if (auto* version = MakeControl<MText>(home, "MText", kIdStatusLeft)) {
    version->SetTextColor(0xFF808080);
    version->SetAlignment(kTextLeft, kTextVCenter);
  }
  if (auto* notice = MakeControl<MText>(home, "MText", kIdStatusLine)) {
    notice->SetTextColor(0xFF808080);
    notice->SetAlignment(kTextCenter, kTextVCenter);
  }
}

// ---------------------------------------------------------------- layout

void KeyboardDlg::UISize(CRect client) {
  const int W = client.Width();
  const int H = client.Height();
  if (!GetControl(kIdClose)) return;  // nothing is laid out before the frame exists
  auto place = [this](UINT id, CRect rect) {
    if (MControl* control = GetControl(id)) control->SetControlRect(rect);
  };
  place(kIdBackground, CRect(0, 0, W, H));
  place(kIdBorderLeft, CRect(0, 0, 1, H));
  place(kIdBorderRight, CRect(W - 1, 0, W, H));
  place(kIdBorderTop, CRect(0, 0, W, 1));
  place(kIdBorderBottom, CRect(0, H - 1, W, H));
  place(kIdCaption, CRect(1, 1, W - 1, 50));
  place(kIdLogo, CRect(22, 9, 54, 41));
  place(kIdTitle, CRect(W / 2 - 170, 10, W / 2 + 170, 40));
  place(kIdPageIcon, CRect(96, 9, 128, 41));
  place(kIdPageTitle, CRect(138, 5, 438, 45));
  place(kIdDemoLine, CRect(W / 2 + 60, 10, W - 250, 40));
  place(kIdClose, CRect(W - 50, 20, W - 20, 50));
  place(kIdMinimise, CRect(W - 100, 20, W - 70, 50));
  place(kIdWeb, CRect(W - 150, 20, W - 120, 50));
  place(kIdConnectionMode, CRect(W - 196, 23, W - 172, 47));
  place(kIdBattery, CRect(W - 240, 27, W - 208, 43));
  place(kIdTabArea, CRect(1, 50, 76, H - 1));
  place(kIdTabBar, CRect(1, 60, 79, H - 10));
  const CRect pageRect(80, 50, W - 1, H - 1);
  for (MTabLayout* page : m_pages) {
    if (page) page->SetControlRect(pageRect);
  }
  PinSettingsTab();

  const int x = (W - 360) / 2;
  place(kIdHomeText, CRect(x, 280, x + 372, 318));
  place(kIdDeviceList, CRect(x, 318, x + 372, 580));
  place(kIdStatusLeft, CRect(10, H - 40, 170, H - 5));
  place(kIdStatusLine, CRect(W / 2 - 350, H - 40, W / 2 + 350, H - 5));

  m_keyPage->Layout(pageRect);
  m_macroPage->Layout(pageRect);
  m_lightPage->Layout(pageRect);
  m_settingsPage->Layout(pageRect);
}

void KeyboardDlg::PinSettingsTab() {
  MTabCtrl* tabs = TabBar();
  if (!tabs) return;
  // The settings tab sits at the bottom of the bar, apart from the others;
  // the bar lays its tabs out again whenever one shows or hides.
  if (TabItemInfo* settings = tabs->GetItemInfo(TabIndexOfId(kTabSettings))) {
    const CRect bar = tabs->GetRect();
    settings->rect = CRect(bar.left, bar.bottom - 106, bar.right, bar.bottom - 36);
  }
  tabs->UpdateControl(1, 0);
}

// ---------------------------------------------------------------- texts

void KeyboardDlg::RefreshTexts() {
  if (auto* pageTitle = static_cast<MText*>(GetControl(kIdPageTitle))) {
    const int number = PageTitleOf(m_currentTab);
    pageTitle->SetTitle(number ? DialogText(number) : "");
  }
  SetCloseTooltip();
  if (m_services.tray) m_services.tray->SetMenu(TrayMenu());
  if (auto* minimise = GetControl(kIdMinimise)) minimise->SetTooltip(DialogText(2));
  if (auto* web = GetControl(kIdWeb)) web->SetTooltip(DialogText(5));
  if (MTabCtrl* tabs = TabBar()) {
    for (int i = 0; i < kTabCount; ++i) tabs->SetItemText(i, DialogText(kTabs[i].caption));
  }
  if (auto* home = static_cast<MText*>(m_pages[0] ? m_pages[0]->GetControl(kIdHomeText) : nullptr)) {
    home->SetTitle(DialogText(m_statusText));
  }
  m_keyPage->RefreshTexts();
  m_macroPage->RefreshTexts();
  m_lightPage->RefreshTexts();
  m_settingsPage->RefreshTexts();
  InvalidateRect(nullptr, false);
}

// ---------------------------------------------------------------- tray and closing

std::vector<platform::TrayIcon::MenuEntry> KeyboardDlg::TrayMenu() const {
  return {{kTrayCloseSettings, DialogText(10)}, {kTrayExit, DialogText(11)}};
}

void KeyboardDlg::ShowTrayIcon() {
  if (!m_services.tray) return;
  platform::TrayIcon::Image image;
  // The skin's icon, brought down to a size trays show; a missing file
  // leaves the icon without a picture.
  if (const auto icon = MRender::LoadIconFromFile(MSkinCache::GetSkinFolder() + "Clavio.ico")) {
    const int size = std::min({icon->Width(), icon->Height(), 64});
    image.width = image.height = size;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) image.argb.push_back(icon->PixelAt(x * icon->Width() / size, y * icon->Height() / size));
    }
  }
  platform::TrayIcon::Handlers handlers;
  handlers.activate = [this] { RunOnWindowThread([this] { BringBack(); }); };
  handlers.menu = [this](int command) { RunOnWindowThread([this, command] { OnTrayCommand(command); }); };
  m_services.tray->Show(image, Manager::GetDeviceName(), TrayMenu(), std::move(handlers));
}

void KeyboardDlg::SetCloseTooltip() {
  if (auto* close = GetControl(kIdClose)) close->SetTooltip(DialogText(ReadSetting("exit_mode") == 2 ? 172 : 171));
}

void KeyboardDlg::BringBack() {
  m_hiddenToTray = false;
  ShowWindow(SW_SHOWNORMAL);
  BringToTop();
}

void KeyboardDlg::OnCloseButton() {
  int mode = ReadSetting("exit_mode");
  if (mode == 0) {
    Prompts().CloseSettings(GetSafeHwnd());
    mode = ReadSetting("exit_mode");
    SetCloseTooltip();
    // Dismissed without a choice: the close is cancelled too.
    if (mode == 0) return;
  }
  if (mode != 1) {
    ExitProgram();
    return;
  }
  // Hidden, the window comes back through the tray icon or a second start;
  // with no tray to show the icon it is only minimised, or the user would
  // have nothing to click.
  if (m_services.tray && m_services.tray->HostPresent()) {
    m_hiddenToTray = true;
    ShowWindow(SW_HIDE);
  } else {
    OnMinimize();
  }
}

void KeyboardDlg::OnTrayCommand(int command) {
  if (command == kTrayExit) {
    ExitProgram();
  } else if (command == kTrayCloseSettings) {
    CloseWindowsTitled({"WaitDlg"});
    Prompts().CloseSettings(GetSafeHwnd());
    SetCloseTooltip();
  }
}

void KeyboardDlg::ExitProgram() {
  if (m_services.tray) m_services.tray->Remove();
  DoClose();
}

// ---------------------------------------------------------------- notifications

LRESULT KeyboardDlg::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  const Route route = RouteOf(id, code);
  switch (route) {
    case Route::kNone: return 0;
    case Route::kSwitchPage: OnTabChosen(static_cast<int>(wParam)); return 1;
    case Route::kDeviceSelected: return OnDeviceSelected();
    case Route::kClose: OnCloseButton(); return 1;
    case Route::kMinimise: OnMinimize(); return 1;
    case Route::kWeb: {
      const SoftwareInfo& software = m_configuration.Software();
      const std::string& address = id == kIdWeb ? software.websiteUrl : software.storeUrl;
      return address.empty() ? 0 : m_services.shell.Open(address);
    }
    case Route::kKeyPage: return m_keyPage->OnControl(id, code, wParam, lParam);
    case Route::kMacroPage: return m_macroPage->OnControl(id, code, wParam, lParam);
    case Route::kLightingPage: return m_lightPage->OnControl(id, code, wParam, lParam);
    case Route::kSettingsPage: return m_settingsPage->OnControl(id, code, wParam, lParam);
  }
  return 0;
}

LRESULT KeyboardDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgRunQueuedWork: RunQueuedWork(); return 0;
    case kMsgEndNow:
      if (wParam == kEndNowCode) {
        Shutdown();
        DoClose();
        return 0;
      }
      break;
    case kMsgLanguageChanged: RefreshTexts(); break;
    case kMsgKeyMenuResult: m_keyPage->OnKeyMenuResult(static_cast<UINT>(lParam)); return 0;
    case kMsgMacroMenuResult: m_macroPage->Editor().OnMenuResult(static_cast<UINT>(lParam)); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      if (PressDemoKey(message, wParam, lParam)) return 0;
      break;
    default: break;
  }
  return MDialog::OnWindowMessage(message, wParam, lParam);
}

void KeyboardDlg::SelectTab(int index) {
  if (MTabCtrl* tabs = TabBar()) tabs->SetSelectItem(index);
}

void KeyboardDlg::OnTabChosen(int index) {
  MTabCtrl* tabs = TabBar();
  if (!tabs || index < 0 || index >= tabs->GetItemCount()) return;
  const int id = static_cast<int>(tabs->GetItemID(index));
  // Leaving the macro page ends a recording.
  if (id != kTabMacros) m_macroPage->Editor().StopRecording();
  m_currentTab = id;
  auto* pageTitle = static_cast<MText*>(GetControl(kIdPageTitle));
  auto* pageIcon = static_cast<MPicture*>(GetControl(kIdPageIcon));
  if (MControl* tabArea = GetControl(kIdTabArea)) tabArea->SetVisible(id != kTabHome);
  if (pageTitle) pageTitle->SetTitle(id == kTabHome ? "" : DialogText(PageTitleOf(id)));
  if (pageIcon) {
    pageIcon->SetVisible(id != kTabHome);
    for (const TabInfo& tab : kTabs) {
      if (tab.id == id && tab.pageIcon) pageIcon->SetImage(tab.pageIcon, 1);
    }
  }
  InvalidateRect(nullptr, false);
}

LRESULT KeyboardDlg::OnDeviceSelected() {
  if (MControl* tabArea = GetControl(kIdTabArea)) tabArea->SetVisible(1);
  CDeviceCtrl* devices = DeviceList();
  const int chosen = devices ? devices->GetCurDeviceType() : 0;
  if (chosen == 0) return 0;
  if (FamilyOf(chosen) != CommandFamily::kNone && m_pagesVisible) SelectTab(TabIndexOfId(kTabKeys));
  if (chosen == m_state.deviceType) return 1;
  SwitchModel(chosen);
  return 1;
}

void KeyboardDlg::SwitchModel(int deviceType) {
  // The model file, its layout and database become the chosen model's; the
  // command family follows the device type, and the link sends to that
  // model's interfaces from now on.
  m_configuration.LoadModel(deviceType);
  m_state.deviceType = deviceType;
  m_services.link.SelectDeviceType(deviceType);
  m_worker.PushCommand(kReloadPagesCommand);
}

void KeyboardDlg::RecreateModelStore() {
  const int deviceType = m_configuration.Model().deviceType;
  if (deviceType == 0) return;
  GetDataStore().CloseStore();
  GetDataStore().DeleteStoreFile(GetDataFolder(), m_configuration.Model().modelName);
  SwitchModel(deviceType);
  ApplyKeyTable();
}

void KeyboardDlg::ReloadPages() {
  m_keyPage->Reload();
  m_macroPage->Reload();
  m_lightPage->Reload();
  m_settingsPage->Reload();
}

// ---------------------------------------------------------------- other threads

void KeyboardDlg::RunOnWindowThread(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    if (m_shutDown) return;
    m_work.push_back(std::move(work));
  }
  PostMessageW(kMsgRunQueuedWork, 0, 0);
}

void KeyboardDlg::RunQueuedWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    work.swap(m_work);
  }
  for (auto& item : work) item();
}

bool KeyboardDlg::HasQueuedWork() const {
  std::lock_guard<std::mutex> guard(m_workLock);
  return !m_work.empty();
}

void KeyboardDlg::Settle(int maxSteps) {
  for (int i = 0; i < maxSteps; ++i) {
    RunQueuedWork();
    if (m_worker.QueuedCommands().empty() && !HasQueuedWork()) break;
    m_worker.Step();
  }
  RunQueuedWork();
}

// ---------------------------------------------------------------- worker

bool KeyboardDlg::IsDeviceConnected() { return m_services.link.IsOpen() && m_state.configuredModePresent; }

bool KeyboardDlg::IsAnyInterfaceOpen() { return m_state.anyInterfaceOpen; }

void KeyboardDlg::SetWindowEnabled(bool enabled) {
  RunOnWindowThread([this, enabled] { EnableWindow(enabled); });
}

void KeyboardDlg::CloseWaitDialog() {
  RunOnWindowThread([] { CloseWindowsTitled({"WaitDlg"}); });
}

void KeyboardDlg::RunCommand(int command) {
  switch (command) {
    case kFirstRefreshCommand: m_refresh->FirstRefresh(); break;
    case kArrivalCommand: m_refresh->RefreshDevices(); break;
    case kRemovalCommand:
      // Queued macros were meant for the keyboard that went.
      m_worker.ClearMacros();
      m_refresh->RefreshDevices();
      break;
    case kReloadPagesCommand: RunOnWindowThread([this] { ReloadPages(); }); break;
    case kSendLightCommand:
      m_lightSender.SendLightSettings(GetDataStore(), m_state.deviceType, m_lightPage->Controller().LayoutNumber());
      break;
    case kSendKeyColoursCommand: m_lightSender.SendPerKeyTable(GetDataStore(), LightPositions()); break;
    case kFactoryResetCommand:
      if (m_state.deviceType >= 200) {
        FeatureReportProtocol::RestoreFactoryDefaults(m_services.link, m_state.connectionMode);
      } else {
        OutputReportProtocol::RestoreFactoryDefaults(m_services.link);
      }
      // The macro list, the profile list and the lighting of the new
      // database; loading the profiles writes their first rows.
      RunOnWindowThread([this] { ReloadPages(); });
      break;
    case kFirmwareCheckCommand: {
      uint16_t version = 0;
      if (ReadFirmwareVersion(m_services.link, version)) {
        m_firmwareVersion = version;
        CheckFirmwareVersion(version);
      }
      break;
    }
    case kStartupCommand: CheckSoftwareVersion(); break;
    case kProgramDownloadCommand: InstallUpdate(true); break;
    case kFirmwareDownloadCommand: InstallUpdate(false); break;
    default: break;  // the commands of features still to come
  }
}

// ---------------------------------------------------------------- updates

void KeyboardDlg::CheckSoftwareVersion() {
  if (!m_services.updates) return;
  const std::string offered =
      m_services.updates->OfferedVersion(UpdateKind::kSoftware, m_configuration.Software().upgradeUrl, m_updatesRun);
  if (offered.empty()) return;
  m_offeredSoftware = offered;
  if (!SoftwareUpdateDue(m_configuration.Software().version, offered)) return;
  InstallUpdate(true);
  // Still here: the update did not start; the button offers it.
  RunOnWindowThread([this] { m_settingsPage->SetUpdateStatus(true, 1); });
}

void KeyboardDlg::CheckFirmwareVersion(int deviceVersion) {
  if (!m_services.updates) return;
  const std::string offered =
      m_services.updates->OfferedVersion(UpdateKind::kFirmwareTool, m_configuration.Model().firmwareUrl, m_updatesRun);
  if (offered.empty()) return;
  m_offeredFirmware = offered;
  if (!FirmwareUpdateDue(deviceVersion, offered)) return;
  RunOnWindowThread([this] { m_settingsPage->SetUpdateStatus(false, 1); });
  // One download at a time: a keyboard found twice queues it once.
  const std::vector<int> queued = m_worker.QueuedCommands();
  if (std::count(queued.begin(), queued.end(), kFirmwareDownloadCommand) == 0) {
    m_worker.PushCommand(kFirmwareDownloadCommand);
  }
}

void KeyboardDlg::AskForUpdate(int command) {
  m_updateAsked = true;
  m_worker.PushCommand(command);
}

void KeyboardDlg::InstallUpdate(bool software) {
  const bool asked = m_updateAsked.exchange(false);
  auto tell = [this, asked, software](const std::string& reason) {
    if (!asked) return;
    RunOnWindowThread([this, reason, software] {
      Prompts().Message(GetSafeHwnd(), DialogText(software ? 156 : 157), DialogText(1113) + "\n" + reason,
                        CUIMessageBox::kOk);
    });
  };
  if (!m_services.updates) return;
  const std::string& version = software ? m_offeredSoftware : m_offeredFirmware;
  if (version.empty()) {
    tell("the update server offered no version");
    return;
  }
  const UpdateKind kind = software ? UpdateKind::kSoftware : UpdateKind::kFirmwareTool;
  const std::string& address = software ? m_configuration.Software().upgradeUrl : m_configuration.Model().firmwareUrl;
  // The button shows the download move; the page's title comes back after.
  int shown = -1;
  const FetchProgress progress = [this, software, &shown](int percent) {
    if (percent == shown) return;
    shown = percent;
    RunOnWindowThread([this, software, percent] { m_settingsPage->ShowDownloadProgress(software, percent); });
  };
  const PackageResult package =
      m_services.updates->FetchPackage(kind, address, version, GetDataFolder(), progress, m_updatesRun);
  RunOnWindowThread([this, software] { m_settingsPage->ShowDownloadProgress(software, -1); });
  if (!package.ready) {
    tell(package.error);
    return;
  }
  std::string error;
  if (!m_services.updates->Start(package.program, GetDataFolder(), error)) {
    tell(error);
    return;
  }
  // The installer takes over.
  RunOnWindowThread([this] { ExitProgram(); });
}

// ---------------------------------------------------------------- what the configuration shows

void KeyboardDlg::AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag) {
  if (CDeviceCtrl* devices = DeviceList()) devices->AddDevice(name, value1, value2, deviceType, flag);
}

void KeyboardDlg::SetVersionText(const std::string& text) {
  if (MControl* version = m_pages[0] ? m_pages[0]->GetControl(kIdStatusLeft) : nullptr) {
    static_cast<MText*>(version)->SetTitle(text);
  }
}

void KeyboardDlg::SetNoticeText(const std::string& text) {
  if (MControl* notice = m_pages[0] ? m_pages[0]->GetControl(kIdStatusLine) : nullptr) {
    static_cast<MText*>(notice)->SetTitle(text);
  }
}

void KeyboardDlg::SetPageTabVisible(int tab, bool visible) {
  // A device refresh on the worker asks too; the tab bar is the window's.
  if (std::this_thread::get_id() != m_windowThread) {
    RunOnWindowThread([this, tab, visible] { SetPageTabVisible(tab, visible); });
    return;
  }
  MTabCtrl* tabs = TabBar();
  const int index = TabIndexOfId(tab);
  if (!tabs || index < 0) return;
  tabs->SetItemVisible(index, visible && (tab == kTabSettings || tab == kTabHome || m_pagesVisible) &&
                                      FlagsAllow(m_pageFlags, tab));
  PinSettingsTab();
}

void KeyboardDlg::SetLightSliderMaxima(int brightnessMax, int speedMax) {
  MTabLayout* page = m_pages[3];
  if (!page) return;
  // A model file without maxima keeps the sliders' four steps.
  if (auto* brightness = static_cast<MSlider*>(page->GetControl(75)); brightness && brightnessMax > 0) {
    brightness->SetMaxProgress(brightnessMax);
  }
  if (auto* speed = static_cast<MSlider*>(page->GetControl(77)); speed && speedMax > 0) speed->SetMaxProgress(speedMax);
}

void KeyboardDlg::SetLightLayout(const KeyboardLayout& layout) {
  auto copy = std::make_shared<const KeyboardLayout>(layout);
  std::lock_guard<std::mutex> guard(m_positionsLock);
  m_lightLayout = std::move(copy);
}

std::shared_ptr<const KeyboardLayout> KeyboardDlg::LightLayout() const {
  std::lock_guard<std::mutex> guard(m_positionsLock);
  return m_lightLayout;
}

LightIndexMap KeyboardDlg::LightPositions() const {
  const auto layout = LightLayout();
  return layout ? layout->lightIndexes : LightIndexMap{};
}

void KeyboardDlg::SetLiveColourSources(LiveColourSource* music, LiveColourSource* screen) {
  FollowLiveEffect(LiveEffect::kNone);
  m_musicSource = music ? music : m_visualizer.get();
  m_screenSource = screen;
}

KeyboardDlg::LiveEffect KeyboardDlg::WantedLiveEffect() {
  // Hidden in the tray, nobody sees the picture: the effects rest.
  if (m_currentTab != kTabLighting || m_hiddenToTray) return LiveEffect::kNone;
  const int bits = m_lightPage->Controller().CurrentBits();
  const int type = m_state.deviceType;
  if (type >= 200 && type < 300) {
    // These keyboards light themselves to the music: they get its loudness.
    const bool levels = (bits & kLightMusic) && m_levelMeter && IsDeviceConnected();
    return levels ? LiveEffect::kMusicLevels : LiveEffect::kNone;
  }
  if (type >= 200) return LiveEffect::kNone;
  if (bits & kLightScreen) return m_screenSource ? LiveEffect::kScreen : LiveEffect::kNone;
  if (bits & kLightMusic) return m_musicSource ? LiveEffect::kMusicFrames : LiveEffect::kNone;
  return LiveEffect::kNone;
}

void KeyboardDlg::FollowLiveEffect(LiveEffect wanted) {
  if (wanted == m_liveEffect) return;
  // What the last effect ran stops before the next one starts: both may
  // capture the same sound.
  switch (m_liveEffect) {
    case LiveEffect::kScreen: m_screenSource->SetActive(false); break;
    case LiveEffect::kMusicFrames: m_musicSource->SetActive(false); break;
    case LiveEffect::kMusicLevels:
      m_sendLevels = false;
      m_levelMeter->SetActive(false);
      break;
    case LiveEffect::kNone: break;
  }
  m_liveEffect = wanted;
  m_liveProblem.clear();
  m_lastLiveKeys.clear();
  switch (wanted) {
    case LiveEffect::kScreen: m_screenSource->SetActive(true); break;
    case LiveEffect::kMusicFrames: m_musicSource->SetActive(true); break;
    case LiveEffect::kMusicLevels:
      m_levelPictureShown = false;
      m_sendLevels = true;
      m_levelMeter->SetActive(true);
      break;
    case LiveEffect::kNone: break;
  }
}

bool KeyboardDlg::WantsLiveColours() {
  FollowLiveEffect(WantedLiveEffect());
  return m_liveEffect == LiveEffect::kScreen || m_liveEffect == LiveEffect::kMusicFrames;
}

void KeyboardDlg::StreamLiveColours() {
  LiveColourSource* source = m_liveEffect == LiveEffect::kScreen        ? m_screenSource
                             : m_liveEffect == LiveEffect::kMusicFrames ? m_musicSource
                                                                        : nullptr;
  if (!source) return;
  // The layout loaded now, shared rather than copied every frame.
  const std::shared_ptr<const KeyboardLayout> layout = LightLayout();
  if (!layout) return;
  source->BeginFrame(layout->rowCount, layout->colCount);
  // Without colours to give (no screen to read) the page says why rather
  // than show dark keys.
  if (std::string problem = source->Problem(); problem != m_liveProblem) {
    m_liveProblem = problem;
    RunOnWindowThread([this, problem = std::move(problem)] { m_lightPage->Controller().ShowLiveProblem(problem); });
  }
  if (!m_liveProblem.empty()) return;
  LiveFrame frame = WalkKeyGrid(*layout, [source](int row, int column) { return source->CellColour(row, column); });
  if (frame.keys.empty()) return;
  // The picture shows every frame that differs from the last (a still
  // screen or silence costs no repaint); the keyboard gets every frame worth
  // sending, and only on its cable.
  if (frame.keys != m_lastLiveKeys) {
    m_lastLiveKeys = frame.keys;
    RunOnWindowThread([this, keys = frame.keys] { m_lightPage->ShowLiveColours(keys); });
  }
  if (frame.lit && m_services.link.GetConnectionMode() == 0) {
    m_lightSender.StreamColourFrame(frame.keys, layout->lightIndexes);
  }
}

void KeyboardDlg::SendMusicLevel(int level) {
  if (!m_sendLevels) return;
  if (!m_levelPictureShown.exchange(true)) RunOnWindowThread([this] { m_lightPage->ShowMusicLevel(); });
  FeatureReportProtocol::SetMusicLevel(m_services.link, m_musicLevels.effect, m_musicLevels.colour,
                                       m_musicLevels.Scaled(level));
}

void KeyboardDlg::SendCustomLayout(const LightSetting& row, int layout) {
  if (m_state.deviceType >= 200) return;
  OutputReportProtocol::SelectCustomLightLayout(m_services.link, LightCommandOf(row), layout);
}

void KeyboardDlg::SetFirmwareButtonVisible(bool) {}

void KeyboardDlg::RegisterDeviceNotifications() {
  m_services.hotplug.Start([this](platform::HotplugMonitor::Event event, const std::string& identity) {
    const int code = event == platform::HotplugMonitor::Event::kArrival ? kDeviceArrival : kDeviceRemoveComplete;
    // A macro that plays while a keyboard goes stops at once, with nothing
    // left held; the worker that plays it would reach the removal only after.
    if (code == kDeviceRemoveComplete) m_macroPlayer->Stop();
    RunOnWindowThread([this, code, identity] {
      // Dialogs about the keyboard that was there make no sense any more.
      CloseOtherWindows();
      m_refresh->OnDeviceChange(code, kInterfaceBroadcast, identity);
    });
  });
}

// ---------------------------------------------------------------- what a refresh shows (worker thread)

void KeyboardDlg::ResetDeviceStates() {
  RunOnWindowThread([this] {
    if (CDeviceCtrl* devices = DeviceList()) devices->ResetAllState();
  });
}

void KeyboardDlg::SetDeviceState(int deviceType, int state) {
  RunOnWindowThread([this, deviceType, state] {
    if (CDeviceCtrl* devices = DeviceList()) devices->SetDeviceState(deviceType, state);
    if (MControl* mode = GetControl(kIdConnectionMode)) mode->SetVisible(state != 0);
  });
}

void KeyboardDlg::SetStatusText(int number) {
  RunOnWindowThread([this, number] {
    m_statusText = number;
    if (auto* text = static_cast<MText*>(m_pages[0] ? m_pages[0]->GetControl(kIdHomeText) : nullptr)) {
      text->SetTitle(DialogText(number));
    }
  });
}

void KeyboardDlg::SelectPageTab(int tab) {
  RunOnWindowThread([this, tab] {
    const int index = TabIndexOfId(tab);
    if (index >= 0) SelectTab(index);
  });
}

void KeyboardDlg::SetPagesVisible(bool visible) {
  RunOnWindowThread([this, visible] {
    m_pagesVisible = visible;
    for (int tab : {kTabKeys, kTabMacros, kTabLighting}) SetPageTabVisible(tab, true);
    if (!visible) {
      if (MControl* mode = GetControl(kIdConnectionMode)) mode->SetVisible(0);
    }
  });
}

void KeyboardDlg::SetPageFlags(unsigned flags) {
  RunOnWindowThread([this, flags] {
    m_pageFlags = flags;
    for (int tab : {kTabKeys, kTabMacros, kTabLighting}) SetPageTabVisible(tab, true);
  });
}

void KeyboardDlg::SetResetButtonVisible(bool) {}

void KeyboardDlg::SetDeviceTitle(int number, const std::string& picture) {
  RunOnWindowThread([this, number, picture] {
    if (m_currentTab != kTabHome) return;  // a page's own title stays
    if (auto* title = static_cast<MText*>(GetControl(kIdPageTitle))) title->SetTitle(number ? DialogText(number) : "");
    if (auto* icon = static_cast<MPicture*>(GetControl(kIdPageIcon))) {
      if (!picture.empty()) icon->SetImage(picture, 1);
      icon->SetVisible(number != 0);
    }
  });
}

// ---------------------------------------------------------------- look-ups

MTabCtrl* KeyboardDlg::TabBar() { return static_cast<MTabCtrl*>(GetControl(kIdTabBar)); }

CDeviceCtrl* KeyboardDlg::DeviceList() {
  return m_pages[0] ? static_cast<CDeviceCtrl*>(m_pages[0]->GetControl(kIdDeviceList)) : nullptr;
}

int KeyboardDlg::TabIndexOfId(int tabId) {
  for (int i = 0; i < kTabCount; ++i) {
    if (kTabs[i].id == tabId) return i;
  }
  return -1;
}
