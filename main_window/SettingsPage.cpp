/*
 * Builds and runs the settings page: a language list, an autostart box, four action buttons in a
 * row and a preview picture of the current model's keyboard. Build creates the controls and keeps
 * the page pointer. Layout, Reload, RefreshTexts and the handlers all find controls again by id
 * through that pointer, and they skip controls that were never created. Reload reads what to show
 * from the model, the autostart entry on disk and the session, and Layout calls it again when the
 * model's device type has changed. The actions reach the data store, the session and the other
 * pages through the window host.
 */
#include "main_window/SettingsPage.h"

#include <algorithm>

#include "CArea.h"
#include "CCheckButton.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MText.h"
#include "Manager.h"
#include "UpgradeButton.h"
#include "app/LanguageText.h"
#include "app/StoredSettings.h"
#include "device/WorkerCommand.h"
#include "main_window/KeyPage.h"
#include "main_window/LightingPage.h"
#include "main_window/MessageBox.h"
#include "main_window/UserPrompts.h"
#include "main_window/WindowCloser.h"
#include "platform/UserEnvironment.h"
#include "storage/DataStore.h"
#include "main_window/ModelKeyboard.h"
#include "main_window/PageHost.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"
#include "main_window/PageBuilder.h"

namespace {

// Control ids of this page. The four button ids reappear as literals in kButtons and must stay
// equal to these, or OnControl will not route those clicks.
constexpr UINT kIdArea = 244;
constexpr UINT kIdTitle = 245;
constexpr UINT kIdLanguage = 246;
constexpr UINT kIdAutostart = 247;
constexpr UINT kIdResetKeys = 248;
constexpr UINT kIdRestoreDefaults = 249;
constexpr UINT kIdSoftwareUpdate = 250;
constexpr UINT kIdFirmwareUpdate = 251;
constexpr UINT kIdKeyboard = 252;
// Fallback language id, used when the user's language has no language file or no environment is
// known.
constexpr int kEnglish = 1033;


// The buttons in row order: reset the profile's keys, restore the model's
// defaults, software update, firmware update.
struct Button {
  UINT id;
  const char* className;
  int text;
};
// Layout places these left to right in this order, and RefreshTexts titles each one from its text
// field.
constexpr Button kButtons[] = {
    {248, "MButton", 152},
    {249, "MButton", 153},
    {250, "UpgradeButton", 156},
    {251, "UpgradeButton", 157},
};

// The languages the program speaks, each named in itself; the list offers
// those whose language file is installed.
struct Language {
  int id;
  const char* name;
};
// Only entries whose language file is installed reach the list; the item data is the id compared
// with GetLanguageId.
constexpr Language kLanguages[] = {
    {1033, "English"},
    {2052, "简体中文"},
    {1046, "Português (Brasil)"},
};

// The language list and the autostart box span two button widths plus one gap: 2 × 170 + 16 = 356
// pixels.
constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 32;
constexpr int kComboHeight = 38;
constexpr int kGap = 16;

}  // namespace

void SettingsPage::Build(MTabLayout& page) {
  m_page = &page;
  // Each MakeControl may return null, so each control is set up only when its class exists.
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdArea)) area->SetTransparent(20, 20, kPagePanelColour);
  if (auto* title = MakeControl<MText>(page, "MText", kIdTitle, 150)) {
    title->SetFont("", 18, 1);
    title->SetAlignment(kTextLeft, kTextVCenter);
  }
  if (auto* languages = MakeControl<MComboBox>(page, "MComboBox", kIdLanguage)) {
    languages->SetImage("img_combobox.png", 4);
    for (const Language& language : kLanguages) {
      if (HasLanguageFile(language.id)) languages->AddItem(language.name, language.id);
    }
    languages->SelectData(GetLanguageId());
  }
  if (auto* autostart = MakeControl<CCheckButton>(page, "CCheckButton", kIdAutostart, 151)) {
    autostart->SetImage("btn_checkbox.png", 8);
    autostart->SetAlignment(kTextLeft, kTextVCenter);
  }
  for (const Button& b : kButtons) {
    if (auto* button = MakeControl<MButton>(page, b.className, b.id, b.text)) button->SetImage("btn_apply.png", 4);
  }
  if (auto* keyboard = MakeControl<KeyboardCtrl>(page, "KeyboardCtrl", kIdKeyboard)) {
    keyboard->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
  }
}

std::unique_ptr<AutostartEntry> SettingsPage::Autostart() const {
  platform::UserEnvironment* environment = m_window.Environment();
  // Without an environment no entry can be built. The autostart box then shows unchecked, and its
  // clicks write nothing.
  if (!environment) return nullptr;
  return std::make_unique<AutostartEntry>(environment->ConfigHome(), Manager::GetDeviceName(),
                                          environment->ProgramFile());
}

void SettingsPage::ShowFirmwareUpdate(bool offered) {
  if (MControl* button = m_page ? m_page->GetControl(kIdFirmwareUpdate) : nullptr) button->SetVisible(offered);
}

void SettingsPage::Reload() {
  ShowFirmwareUpdate(m_session.Model().HasFirmwareTool());
  if (auto* autostart = static_cast<CCheckButton*>(m_page ? m_page->GetControl(kIdAutostart) : nullptr)) {
    const auto entry = Autostart();
    // The box follows what is on disk, not what was last clicked.
    autostart->SetCheck(entry && entry->Exists() ? 1 : 0);
  }
  if (auto* keyboard = static_cast<KeyboardCtrl*>(m_page ? m_page->GetControl(kIdKeyboard) : nullptr)) {
    ShowModelKeyboard(m_session, *keyboard, kPageTab7, m_layout);
    // Recording the device type lets Layout tell when the model changed and reload.
    m_shownModel = m_session.Model().deviceType;
  }
}

void SettingsPage::Layout(const CRect& page) {
  if (!m_page) return;
  // A model change since the last Reload refreshes the picture before its height is measured
  // below.
  if (m_shownModel != m_session.Model().deviceType) Reload();
  MTabLayout& p = *m_page;
  Place(p, kIdArea, CRect(page.left + 10, page.top + 10, page.right - 10, page.bottom - 10));
  const CRect inner(page.left + 40, page.top + 30, page.right - 40, page.bottom - 20);

  // One column, read from the top: the title, the language, starting with
  // the system, then the actions in a row.
  int y = inner.top;
  // With page.top 0: the title spans 30–66, the language list 82–120, the autostart box 136–160
  // and the buttons 184–216.
  Place(p, kIdTitle, CRect(inner.left, y, inner.right, y + 36));
  y += 36 + 16;
  Place(p, kIdLanguage, CRect(inner.left, y, inner.left + 2 * kButtonWidth + kGap, y + kComboHeight));
  y += kComboHeight + 16;
  Place(p, kIdAutostart, CRect(inner.left, y, inner.left + 2 * kButtonWidth + kGap, y + 24));
  y += 24 + 24;
  for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
    // With inner.left 40, the buttons start at x 40, 226, 412 and 598, each 186 apart.
    const int x = inner.left + i * (kButtonWidth + kGap);
    Place(p, kButtons[i].id, CRect(x, y, x + kButtonWidth, y + kButtonHeight));
  }
  y += kButtonHeight;

  // The picture in the middle of the height that is left.
  const int height = KeyboardPictureHeight(m_layout);
  // Example: y 216, inner.bottom 580 and a picture 300 high give top = max(240, 248) = 248 and
  // bottom 548. A picture 400 high gives max(240, 198) = 240, and its bottom is cut to 580.
  const int top = std::max(y + 24, y + (inner.bottom - y - height) / 2);
  Place(p, kIdKeyboard, CRect(inner.left, top, inner.right, std::min(inner.bottom, top + height)));
}

void SettingsPage::RefreshTexts() {
  if (!m_page) return;
  if (auto* title = static_cast<MControlFont*>(m_page->GetControl(kIdTitle))) title->SetTitle(DialogText(150));
  if (auto* autostart = static_cast<MControlFont*>(m_page->GetControl(kIdAutostart))) {
    autostart->SetTitle(DialogText(151));
  }
  for (const Button& b : kButtons) {
    if (auto* button = static_cast<MControlFont*>(m_page->GetControl(b.id))) button->SetTitle(DialogText(b.text));
  }
  // The languages keep their own names; the list follows the language in use.
  if (auto* languages = static_cast<MComboBox*>(m_page->GetControl(kIdLanguage))) {
    languages->SelectData(GetLanguageId());
  }
}

// ---------------------------------------------------------------- actions

LRESULT SettingsPage::OnControl(UINT id, UINT code, WPARAM, LPARAM) {
  // Every control here reports with the click code, the language list included. Returning 1 tells
  // the dispatch the notification was handled, and the m_page check lets the handlers below use
  // m_page without checking again.
  if (!m_page || code != kNotifyClicked) return 0;
  switch (id) {
    case kIdLanguage: LanguageChanged(); return 1;
    case kIdAutostart: AutostartChanged(); return 1;
    case kIdResetKeys: ResetKeysClicked(); return 1;
    case kIdRestoreDefaults: RestoreDefaultsClicked(); return 1;
    case kIdSoftwareUpdate: SoftwareUpdateClicked(); return 1;
    case kIdFirmwareUpdate: FirmwareUpdateClicked(); return 1;
    default: return 0;
  }
}

void SettingsPage::LanguageChanged() {
  auto* languages = static_cast<MComboBox*>(m_page->GetControl(kIdLanguage));
  if (!languages || languages->GetCurSel() < 0) return;
  const int id = static_cast<int>(languages->GetItemData(languages->GetCurSel()));
  // Choosing the language already in use stores and refreshes nothing.
  if (id == GetLanguageId()) return;
  // The id is set in memory before the window refreshes, so every text is looked up in the new
  // language; it is also written so the next start uses it.
  SetLanguageId(id);
  WriteLanguageId(id);
  m_window.RefreshTexts();
}

void SettingsPage::AutostartChanged() {
  auto* box = static_cast<CCheckButton*>(m_page->GetControl(kIdAutostart));
  const auto entry = Autostart();
  if (!box || !entry) return;
  const bool wanted = box->GetCheck() != 0;
  // The box shows what is on disk, also when writing the entry failed.
  if (wanted ? !entry->Enable() : !entry->Disable()) box->SetCheck(entry->Exists() ? 1 : 0);
}

void SettingsPage::ResetKeysClicked() {
  // 2 is Cancel or a closed box; only OK resets the keys.
  if (m_window.Prompts().Message(m_window.Hwnd(), DialogText(166), DialogText(165), CUIMessageBox::kOkCancel) ==
      2) {
    return;
  }
  const int profile = m_window.Keys().CurrentProfile();
  // The current profile's keys are deleted first, so the key marks and the key table applied next
  // no longer include them.
  GetDataStore().DeleteProfileKeys(profile);
  m_window.Lighting().Controller().SelectFirstLayout();
  m_window.Keys().Keys().RefreshKeyMarks(profile);
  m_session.ApplyKeyTable();
}

void SettingsPage::RestoreDefaultsClicked() {
  if (m_window.Prompts().Message(m_window.Hwnd(), DialogText(168), DialogText(167), CUIMessageBox::kOkCancel) ==
      2) {
    return;
  }
  // exit_mode is the close button's choice that the close settings dialog stores; here it goes
  // back to 0.
  WriteSetting("exit_mode", "0");
  // The language a first start would choose: the user's own when the
  // program speaks it, English otherwise.
  platform::UserEnvironment* environment = m_window.Environment();
  const int system = environment ? environment->UserUiLanguage() : kEnglish;
  // A user language without a language file, or no environment at all, falls back to kEnglish.
  const int language = HasLanguageFile(system) ? system : kEnglish;
  WriteLanguageId(language);
  // The language is set before RefreshTexts, so the window's texts come in it.
  SetLanguageId(language);
  if (auto* languages = static_cast<MComboBox*>(m_page->GetControl(kIdLanguage))) languages->SelectData(language);
  m_window.Lighting().Controller().SelectFirstLayout();
  m_window.RefreshTexts();

  // The box is cleared even without an environment, where no entry exists to disable.
  if (auto* box = static_cast<CCheckButton*>(m_page->GetControl(kIdAutostart))) box->SetCheck(0);
  if (const auto entry = Autostart()) entry->Disable();

  // With device type 0 the device steps are skipped, and only the program's own settings are
  // restored.
  if (m_session.Model().deviceType == 0) return;
  m_session.RecreateModelStore();
  m_session.FactoryReset();
  // Any open window titled WaitDlg is closed before a new spinner may open over the window.
  CloseWindowsTitled({"WaitDlg"});
  if (m_session.IsDeviceConnected()) m_window.Prompts().WaitForDevice(m_window.Window());
}

void SettingsPage::SetUpdateStatus(bool software, int status) {
  if (auto* button = static_cast<UpgradeButton*>(m_page ? m_page->GetControl(software ? kIdSoftwareUpdate
                                                                                        : kIdFirmwareUpdate)
                                                        : nullptr)) {
    // Without the page or the button, nothing is set.
    button->SetUpgradeStatus(status);
  }
}

int SettingsPage::UpdateStatus(bool software) const {
  auto* button = static_cast<UpgradeButton*>(m_page ? m_page->GetControl(software ? kIdSoftwareUpdate
                                                                                   : kIdFirmwareUpdate)
                                                    : nullptr);
  // Also 0 when the button is missing, which the click handlers treat like any status other than
  // 1.
  return button ? button->GetUpgradeStatus() : 0;
}

void SettingsPage::ShowDownloadProgress(bool software, int percent) {
  const UINT id = software ? kIdSoftwareUpdate : kIdFirmwareUpdate;
  auto* button = static_cast<MControlFont*>(m_page ? m_page->GetControl(id) : nullptr);
  if (!button) return;
  // These are the same texts that kButtons gives the two update buttons.
  const int title = software ? 156 : 157;
  // A percent of 42 shows text 1112 followed by " 42%"; -1 puts the button's own title back.
  button->SetTitle(percent < 0 ? DialogText(title) : DialogText(1112) + " " + std::to_string(percent) + "%");
  button->UpdateControl(1, 0);
}

void SettingsPage::SoftwareUpdateClicked() {
  // Status 1 asks the session for the update; any other status only shows a message.
  if (UpdateStatus(true) == 1) {
    m_session.AskForUpdate(true);
    return;
  }
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(156), DialogText(175), CUIMessageBox::kOk);
}

void SettingsPage::FirmwareUpdateClicked() {
  // After OK the firmware update is asked for whatever the status; the status only picks which
  // message body is shown.
  const int body = UpdateStatus(false) == 1 ? 176 : 177;
  if (m_window.Prompts().Message(m_window.Hwnd(), DialogText(157), DialogText(body), CUIMessageBox::kOkCancel) ==
      2) {
    return;
  }
  m_session.AskForUpdate(false);
}
