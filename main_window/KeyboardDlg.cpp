/*
 * Runs the main window: builds its frame, tab bar and five pages, lays them out, routes control
 * and window messages to the page handlers, and drives the tray icon and the close behaviour.
 * Reports from the session arrive through SessionNews, which queues its answers with
 * RunOnWindowThread; the queue is a locked vector drained by RunQueuedWork when the posted
 * kMsgRunQueuedWork message arrives, and Shutdown empties it and refuses later work. InitUI builds
 * the pages, subscribes, starts the session, and only then reloads pages, refreshes texts and lays
 * out. Which page tabs show follows the session's page flags and its pages-visible switch.
 */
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
#include "app/ProductName.h"
#include "app/ProgramFolders.h"
#include "device/CommandSet.h"
#include "MSlider.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "main_window/ControlIds.h"
#include "main_window/Dispatch.h"
#include "main_window/KeyPage.h"
#include "main_window/LightingPage.h"
#include "main_window/MacroPage.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/SettingsPage.h"
#include "main_window/SkinFolder.h"
#include "main_window/UserPrompts.h"
#include "main_window/WindowCloser.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "session/Session.h"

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
// m_pages is indexed in this order, so index 1 is the key page and index 3 the lighting page; a
// null pageIcon means choosing that tab sets no icon image.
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
  // Zero means no title, which RefreshTexts turns into an empty title.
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
  // Only the key, macro and lighting tabs depend on the flags; home, settings and any other id
  // always pass.
  switch (tabId) {
    case kTabKeys: return flags & kKeyPage;
    case kTabMacros: return flags & kMacroPage;
    case kTabLighting: return flags & kLightPage;
    default: return true;
  }
}

}  // namespace

// ---------------------------------------------------------------- what the session reports

// Every report is carried over to the window's thread, in order; only what
// the configuration shows as it is read on the window's thread itself is
// shown at once.
class KeyboardDlg::SessionNews : public SessionObserver {
 public:
  explicit SessionNews(KeyboardDlg& window) : m_window(window) {}

  // Sent through ShowNow so that, while Start runs on the window thread, the list holds each model
  // before ReloadPages runs.
  void ModelAdded(const std::string& name, int deviceType) override {
    ShowNow([this, name, deviceType] {
      if (CDeviceCtrl* devices = m_window.DeviceList()) devices->AddDevice(name, 0, 0, deviceType, false);
    });
  }
  void VersionText(const std::string& text) override { ShowNow([this, text] { SetHomeText(kIdStatusLeft, text); }); }
  void NoticeText(const std::string& text) override { ShowNow([this, text] { SetHomeText(kIdStatusLine, text); }); }
  void LightSliderMaxima(int brightnessMax, int speedMax) override {
    ShowNow([this, brightnessMax, speedMax] { m_window.SetLightSliderMaxima(brightnessMax, speedMax); });
  }
  void FirmwareUpdateOffered(bool offered) override {
    ShowNow([this, offered] { m_window.Settings().ShowFirmwareUpdate(offered); });
  }
  void DeviceListReset() override {
    Show([this] {
      if (CDeviceCtrl* devices = m_window.DeviceList()) devices->ResetAllState();
    });
  }
  void DeviceStateChanged(int deviceType, int state) override {
    Show([this, deviceType, state] {
      if (CDeviceCtrl* devices = m_window.DeviceList()) devices->SetDeviceState(deviceType, state);
      // The connection-mode picture shows only while the device's state is non-zero.
      if (MControl* mode = m_window.GetControl(kIdConnectionMode)) mode->SetVisible(state != 0);
    });
  }
  void StatusTextChanged(int number) override {
    Show([this, number] {
      // Kept so RefreshTexts can show the same text again after a language change.
      m_window.m_statusText = number;
      SetHomeText(kIdHomeText, DialogText(number));
    });
  }
  void PageTabChanged(int tab, bool visible) override {
    ShowNow([this, tab, visible] { m_window.SetPageTabVisible(tab, visible); });
  }
  void PageTabSelected(int tab) override {
    Show([this, tab] {
      const int index = m_window.TabIndexOfId(tab);
      // A tab id missing from kTabs gives -1 and selects nothing.
      if (index >= 0) m_window.SelectTab(index);
    });
  }
  void PagesVisibleChanged(bool visible) override {
    Show([this, visible] {
      m_window.m_pagesVisible = visible;
      // Each page tab is re-evaluated rather than shown outright: SetPageTabVisible hides it again
      // unless pages are visible and the flags allow it.
      for (int tab : {kTabKeys, kTabMacros, kTabLighting}) m_window.SetPageTabVisible(tab, true);
      if (!visible) {
        if (MControl* mode = m_window.GetControl(kIdConnectionMode)) mode->SetVisible(0);
      }
    });
  }
  void PageFlagsChanged(unsigned flags) override {
    Show([this, flags] {
      // Stored before the tabs are re-evaluated, since SetPageTabVisible reads m_pageFlags.
      m_window.m_pageFlags = flags;
      for (int tab : {kTabKeys, kTabMacros, kTabLighting}) m_window.SetPageTabVisible(tab, true);
    });
  }
  void DeviceTitleChanged(int number, const std::string& picture) override {
    Show([this, number, picture] {
      if (m_window.m_currentTab != kTabHome) return;  // a page's own title stays
      if (auto* title = static_cast<MText*>(m_window.GetControl(kIdPageTitle))) {
        // A number of 0 clears the title and hides the icon; an empty picture leaves the icon's
        // previous image in place.
        title->SetTitle(number ? DialogText(number) : "");
      }
      if (auto* icon = static_cast<MPicture*>(m_window.GetControl(kIdPageIcon))) {
        if (!picture.empty()) icon->SetImage(picture, 1);
        icon->SetVisible(number != 0);
      }
    });
  }
  void KeyboardArrivedOrLeft() override {
    // Dialogs about the keyboard that was there make no sense any more.
    Show([] { CloseOtherWindows(); });
  }
  void ModelLoaded(int) override {
    Show([this] { m_window.ReloadPages(); });
  }
  void ProfileChanged(int profileId) override {
    Show([this, profileId] { m_window.Keys().ShowProfile(profileId); });
  }
  void DeviceCommandBusy(bool busy, int command) override {
    Show([this, busy, command] {
      m_window.EnableWindow(!busy);
      // The wait dialog closes only when the command is no longer busy, and only for commands that
      // show one.
      if (!busy && ShowsWaitDialog(command)) CloseWindowsTitled({"WaitDlg"});
    });
  }
  void DeviceCommandDropped(int command) override {
    // Commands that show no wait dialog queue nothing at all.
    if (ShowsWaitDialog(command)) Show([] { CloseWindowsTitled({"WaitDlg"}); });
  }
  void LiveFrameShown(const std::vector<KeyColour>& keys) override {
    Show([this, keys] { m_window.Lighting().ShowLiveColours(keys); });
  }
  void LiveProblem(const std::string& problem) override {
    Show([this, problem] { m_window.Lighting().Controller().ShowLiveProblem(problem); });
  }
  void MusicLevelShown() override {
    Show([this] { m_window.Lighting().ShowMusicLevel(); });
  }
  void UpdateOffered(bool software, int status) override {
    Show([this, software, status] { m_window.Settings().SetUpdateStatus(software, status); });
  }
  void UpdateProgress(bool software, int percent) override {
    Show([this, software, percent] { m_window.Settings().ShowDownloadProgress(software, percent); });
  }
  void UpdateFailed(bool software, const std::string& reason) override {
    Show([this, software, reason] {
      // The title text is picked by the software flag, and the reason follows the fixed failure
      // text on its own line.
      m_window.Prompts().Message(m_window.GetSafeHwnd(), DialogText(software ? 156 : 157),
                                 DialogText(1113) + "\n" + reason, CUIMessageBox::kOk);
    });
  }
  void ExitRequested() override {
    // The installer takes over.
    Show([this] { m_window.ExitProgram(); });
  }
  void RemappingAvailability(bool available, const std::string& detail) override {
    Show([this, available, detail] { m_window.ShowRemappingAvailability(available, detail); });
  }

 private:
  // A report is heard while the session holds its observers' lock, so what
  // answers it, and may call the session again, runs later, on the window's
  // thread.
  void Show(std::function<void()> work) { m_window.RunOnWindowThread(std::move(work)); }
  // What the configuration shows as it is read on the window's own thread
  // (the session starting, a model switch) touches only controls and shows
  // at once, so the pages built next find it in place.
  void ShowNow(std::function<void()> work) {
    // Compares with the stored window thread id; called from any other thread, the work is queued
    // the same way Show queues it.
    if (std::this_thread::get_id() == m_window.m_windowThread) {
      work();
    } else {
      m_window.RunOnWindowThread(std::move(work));
    }
  }
  void SetHomeText(UINT id, const std::string& text) {
    // m_pages[0] is the home page; before the frame exists it is null and the text is dropped.
    MTabLayout* home = m_window.m_pages[0];
    if (auto* label = static_cast<MText*>(home ? home->GetControl(id) : nullptr)) label->SetTitle(text);
  }

  KeyboardDlg& m_window;
};

// ---------------------------------------------------------------- start and end

KeyboardDlg::KeyboardDlg(MainWindowServices services)
    : m_services(services), m_session(services.session), m_news(std::make_unique<SessionNews>(*this)) {
  // Set before anything reads the device name: Open uses it as the window caption and CreateFrame
  // as the title text.
  Manager::SetDeviceName(ProductName());
  UseProgramFolderSkin();
  // The pages are only constructed here; their controls are built in InitUI, once the tab layouts
  // exist.
  m_keyPage = std::make_unique<KeyPage>(*this, m_session);
  m_macroPage = std::make_unique<MacroPage>(*this, m_session);
  m_lightPage = std::make_unique<LightingPage>(*this, m_session);
  m_settingsPage = std::make_unique<SettingsPage>(*this, m_session);
}

// Shutdown returns at once if it has already run, so an earlier kMsgEndNow shutdown and this one
// do not clash.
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
  if (m_services.offerAccessSetup && !m_session.IsRemappingAvailable()) RunOnWindowThread([this] { OfferRemappingSetup(); });
  return 1;
}

void KeyboardDlg::Shutdown() {
  {
    // The flag and the queue change under the same lock that RunOnWindowThread takes, so nothing
    // is queued after this point and work already queued is discarded without running.
    std::lock_guard<std::mutex> guard(m_workLock);
    if (m_shutDown) return;
    m_shutDown = true;
    m_work.clear();
  }
  m_services.instance.SetActivateHandler(nullptr);
  // No click on the icon may reach a window that is going.
  if (m_services.tray) m_services.tray->Remove();
  // A recording gives the keyboards back before anything else goes.
  m_macroPage->Editor().StopRecording();
  m_session.Unsubscribe(m_news.get());
  m_session.Shutdown();
}

// Falls back to WindowPrompts when the services carry no prompts.
UserPrompts& KeyboardDlg::Prompts() { return m_services.prompts ? *m_services.prompts : WindowPrompts(); }

bool KeyboardDlg::PressDemoKey(UINT message, WPARAM wParam, LPARAM lParam) {
  // The key page tries remapped keys; the macro page records them.
  const bool recording = m_currentTab == kTabMacros &&
                         (m_macroPage->Editor().IsRecording() || m_macroPage->Editor().IsCapturingKey());
  // Only with a demo keyboard present, and only on the key page or while the macro page records or
  // captures; otherwise the key goes on to MDialog.
  if (!m_services.demoKeyboard || (m_currentTab != kTabKeys && !recording)) return false;
  const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  // The simulated keyboard repeats nothing; a held key is one press.
  if (pressed && (lParam & (LPARAM{1} << 30))) return true;
  const int keyCode = LinuxToKeyCode(VirtualKeyToLinux(static_cast<int>(wParam)));
  // Keys with no mapping give a code of zero or less and go on unhandled.
  if (keyCode <= 0) return false;
  m_services.demoKeyboard(keyCode, pressed);
  return true;
}

void KeyboardDlg::ShowDemoLine(const std::string& text) {
  // Queued, so it may be called from any thread.
  RunOnWindowThread([this, text] {
    if (auto* line = static_cast<MText*>(GetControl(kIdDemoLine))) {
      line->SetTitle(text);
      line->UpdateControl(1, 0);
    }
  });
}

void KeyboardDlg::OfferRemappingSetup() {
  if (m_session.IsRemappingAvailable()) return;
  // Any answer other than 1 leaves access unrequested and m_askedAboutAccess unchanged.
  if (Prompts().Message(GetSafeHwnd(), DialogText(kRemapTitleText), DialogText(kAskSetupText),
                        CUIMessageBox::kOkCancel) != 1) {
    return;
  }
  // The setup runs without holding the window; its outcome comes back as a
  // report.
  m_askedAboutAccess = true;
  m_session.SetUpAccess();
}

void KeyboardDlg::ShowRemappingAvailability(bool available, const std::string& detail) {
  // Speaks only when access is still unavailable after the user agreed to setup; clearing the flag
  // means one setup gives at most one message.
  if (available || !m_askedAboutAccess) return;
  m_askedAboutAccess = false;
  Prompts().Message(GetSafeHwnd(), DialogText(kRemapTitleText), DialogText(kRemapOffText) + "\n" + detail,
                    CUIMessageBox::kOk);
}

void KeyboardDlg::FollowLiveEffects() {
  // Hidden in the tray, or on another page, nobody sees the picture: the
  // effects rest.
  m_session.SetLiveEffectsShown(m_currentTab == kTabLighting && !m_hiddenToTray);
}

// ---------------------------------------------------------------- building

void KeyboardDlg::InitUI(CRect client) {
  // The frame and home page come first because CreateFrame fills m_pages, which each page's Build
  // uses.
  CreateFrame();
  CreateHomePage();
  m_keyPage->Build(*m_pages[1]);
  m_macroPage->Build(*m_pages[2]);
  m_lightPage->Build(*m_pages[3]);
  m_settingsPage->Build(*m_pages[4]);

  FollowLiveEffects();
  // Subscribed before Start so that the reports Start makes are heard.
  m_session.Subscribe(m_news.get());
  // The configuration's models fill the device list as it is read; the
  // pages show the model's stored data and keyboard from the start, before
  // any keyboard is found.
  m_session.Start();
  ReloadPages();
  RefreshTexts();
  // Layout comes last, once every page has its controls and texts.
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

  // One tab layout per kTabs entry, so m_pages[i] matches kTabs[i] everywhere below.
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
  // Items are keyed by their kTabs ids, which TabIndexOfId maps back to bar indices.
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
  // The window title is 340 wide, centred on the window's middle.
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
  // Every page shares one rectangle, right of the tab bar and below the 50-high caption.
  for (MTabLayout* page : m_pages) {
    if (page) page->SetControlRect(pageRect);
  }
  // Pinned after the bar gets its new rectangle, because the settings tab's place is measured from
  // the bar's bottom.
  PinSettingsTab();

  // Centres the home text and device list: with W = 1200, x = 420 and both run to 792.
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
    // The settings tab is 70 high and ends 36 above the bar's bottom: a bar ending at 790 puts it
    // from 684 to 754.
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
    // Captions are set by bar index, which matches kTabs order.
    for (int i = 0; i < kTabCount; ++i) tabs->SetItemText(i, DialogText(kTabs[i].caption));
  }
  // Shows the last status text from StatusTextChanged again in the new language.
  if (auto* home = static_cast<MText*>(m_pages[0] ? m_pages[0]->GetControl(kIdHomeText) : nullptr)) {
    home->SetTitle(DialogText(m_statusText));
  }
  m_keyPage->RefreshTexts();
  m_macroPage->RefreshTexts();
  m_lightPage->RefreshTexts();
  m_settingsPage->RefreshTexts();
  // One redraw of the whole window after all texts have changed.
  InvalidateRect(nullptr, false);
}

// ---------------------------------------------------------------- tray and closing

std::vector<platform::TrayIcon::MenuEntry> KeyboardDlg::TrayMenu() const {
  // RefreshTexts sets this menu again, so the tray menu follows a language change.
  return {{kTrayCloseSettings, DialogText(10)}, {kTrayExit, DialogText(11)}};
}

void KeyboardDlg::ShowTrayIcon() {
  if (!m_services.tray) return;
  platform::TrayIcon::Image image;
  // The skin's icon, brought down to a size trays show; a missing file
  // leaves the icon without a picture.
  if (const auto icon = MRender::LoadIconFromFile(MSkinCache::GetSkinFolder() + "Clavio.ico")) {
    // The square side is the smaller of the icon's sides, capped at 64; a 256 by 256 icon gives
    // 64, sampled every fourth pixel since x * 256 / 64 = 4x.
    const int size = std::min({icon->Width(), icon->Height(), 64});
    image.width = image.height = size;
    for (int y = 0; y < size; ++y) {
      // Nearest-pixel sampling; a non-square icon is squeezed into the square, because x and y
      // scale by different ratios.
      for (int x = 0; x < size; ++x) image.argb.push_back(icon->PixelAt(x * icon->Width() / size, y * icon->Height() / size));
    }
  }
  platform::TrayIcon::Handlers handlers;
  // Both handlers only queue work, so tray callbacks reach the window only through RunQueuedWork.
  handlers.activate = [this] { RunOnWindowThread([this] { BringBack(); }); };
  handlers.menu = [this](int command) { RunOnWindowThread([this, command] { OnTrayCommand(command); }); };
  m_services.tray->Show(image, Manager::GetDeviceName(), TrayMenu(), std::move(handlers));
}

void KeyboardDlg::SetCloseTooltip() {
  // An exit_mode of 2 picks one tooltip; any other value picks the other.
  if (auto* close = GetControl(kIdClose)) close->SetTooltip(DialogText(ReadSetting("exit_mode") == 2 ? 172 : 171));
}

void KeyboardDlg::BringBack() {
  // Cleared before FollowLiveEffects, so live effects resume when the lighting page is current.
  m_hiddenToTray = false;
  FollowLiveEffects();
  ShowWindow(SW_SHOWNORMAL);
  BringToTop();
}

void KeyboardDlg::OnCloseButton() {
  // An exit_mode of 0 asks first, 1 hides to the tray or minimises, and any other value exits.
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
    FollowLiveEffects();
    ShowWindow(SW_HIDE);
  } else {
    OnMinimize();
  }
}

void KeyboardDlg::OnTrayCommand(int command) {
  if (command == kTrayExit) {
    ExitProgram();
  } else if (command == kTrayCloseSettings) {
    // Wait dialogs are closed before the close-settings prompt opens.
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
    // wParam carries the chosen tab's index in the bar.
    case Route::kSwitchPage: OnTabChosen(static_cast<int>(wParam)); return 1;
    case Route::kDeviceSelected: return OnDeviceSelected();
    case Route::kClose: OnCloseButton(); return 1;
    case Route::kMinimise: OnMinimize(); return 1;
    case Route::kWeb: {
      const SoftwareInfo& software = m_session.Config().Software();
      // kIdWeb opens the website and any other id routed here opens the store address; an empty
      // address returns 0 without opening anything.
      const std::string& address = id == kIdWeb ? software.websiteUrl : software.storeUrl;
      return address.empty() ? 0 : m_services.shell.Open(address);
    }
    // Page routes pass the notification on unchanged, and the page's return value becomes the
    // result.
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
      // Only the matching code ends the program; any other value falls through to MDialog.
      if (wParam == kEndNowCode) {
        Shutdown();
        DoClose();
        return 0;
      }
      break;
    // After refreshing, the message still goes on to MDialog.
    case kMsgLanguageChanged: RefreshTexts(); break;
    case kMsgKeyMenuResult: m_keyPage->OnKeyMenuResult(static_cast<UINT>(lParam)); return 0;
    case kMsgMacroMenuResult: m_macroPage->Editor().OnMenuResult(static_cast<UINT>(lParam)); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Keys the demo keyboard does not take go on to MDialog.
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
  // An index outside the bar is ignored, so nothing changes.
  if (!tabs || index < 0 || index >= tabs->GetItemCount()) return;
  const int id = static_cast<int>(tabs->GetItemID(index));
  // Leaving the macro page ends a recording.
  if (id != kTabMacros) m_macroPage->Editor().StopRecording();
  // Set before FollowLiveEffects, which reads it.
  m_currentTab = id;
  FollowLiveEffects();
  auto* pageTitle = static_cast<MText*>(GetControl(kIdPageTitle));
  auto* pageIcon = static_cast<MPicture*>(GetControl(kIdPageIcon));
  // The tab area is hidden on the home page and shown on every other.
  if (MControl* tabArea = GetControl(kIdTabArea)) tabArea->SetVisible(id != kTabHome);
  if (pageTitle) pageTitle->SetTitle(id == kTabHome ? "" : DialogText(PageTitleOf(id)));
  if (pageIcon) {
    pageIcon->SetVisible(id != kTabHome);
    // The home entry has no pageIcon, so its image is never set here; the icon is hidden for home
    // anyway.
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
  // With no device chosen the tab area stays shown and 0 reports the message unhandled.
  if (chosen == 0) return 0;
  // Devices with a command family jump to the key tab, but only while pages are visible.
  if (FamilyOf(chosen) != CommandFamily::kNone && m_pagesVisible) SelectTab(TabIndexOfId(kTabKeys));
  // Choosing the model already in use does nothing more; a different one is handed to the session
  // to switch.
  if (chosen == m_session.Model().deviceType) return 1;
  m_session.SwitchModel(chosen);
  return 1;
}


void KeyboardDlg::ReloadPages() {
  m_keyPage->Reload();
  m_macroPage->Reload();
  m_lightPage->Reload();
  m_settingsPage->Reload();
}

void KeyboardDlg::SetPageTabVisible(int tab, bool visible) {
  MTabCtrl* tabs = TabBar();
  const int index = TabIndexOfId(tab);
  if (!tabs || index < 0) return;
  // Shown only when asked, when the tab is home or settings or pages are visible, and when the
  // flags allow it: with m_pagesVisible false only home and settings can show.
  tabs->SetItemVisible(index, visible && (tab == kTabSettings || tab == kTabHome || m_pagesVisible) &&
                                      FlagsAllow(m_pageFlags, tab));
  // Re-pinned because the bar lays its tabs out again after a visibility change.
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

// ---------------------------------------------------------------- other threads

void KeyboardDlg::RunOnWindowThread(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    // After Shutdown the work is dropped and no message is posted.
    if (m_shutDown) return;
    m_work.push_back(std::move(work));
  }
  // Posted outside the lock; a message that finds the queue already drained by an earlier one
  // simply runs nothing.
  PostMessageW(kMsgRunQueuedWork, 0, 0);
}

void KeyboardDlg::RunQueuedWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> guard(m_workLock);
    // Swapped out under the lock and run outside it, so other threads are never blocked by a
    // running item, and work queued by an item waits for the next message.
    work.swap(m_work);
  }
  for (auto& item : work) item();
}

bool KeyboardDlg::HasQueuedWork() const {
  std::lock_guard<std::mutex> guard(m_workLock);
  return !m_work.empty();
}

void KeyboardDlg::Settle(int maxSteps) {
  // Alternates draining this window's queue with one session worker step, stopping early once both
  // queues are empty; the final drain runs answers to the last step, with at most maxSteps worker
  // steps in all.
  for (int i = 0; i < maxSteps; ++i) {
    RunQueuedWork();
    if (!m_session.Worker().HasQueuedWork() && !HasQueuedWork()) break;
    m_session.Worker().Step();
  }
  RunQueuedWork();
}

// ---------------------------------------------------------------- look-ups

MTabCtrl* KeyboardDlg::TabBar() { return static_cast<MTabCtrl*>(GetControl(kIdTabBar)); }

CDeviceCtrl* KeyboardDlg::DeviceList() {
  // Null until the frame has created the home page.
  return m_pages[0] ? static_cast<CDeviceCtrl*>(m_pages[0]->GetControl(kIdDeviceList)) : nullptr;
}

// Returns the index of a tab id in kTabs, or -1 for an id without a tab, such as kTabAdvanced.
int KeyboardDlg::TabIndexOfId(int tabId) {
  for (int i = 0; i < kTabCount; ++i) {
    if (kTabs[i].id == tabId) return i;
  }
  return -1;
}
