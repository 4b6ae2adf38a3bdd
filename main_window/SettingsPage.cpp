#include "main_window/SettingsPage.h"

#include <algorithm>

#include "CArea.h"
#include "CCheckButton.h"
#include "KeyboardCtrl.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MText.h"
#include "UpgradeButton.h"
#include "app/LanguageText.h"
#include "main_window/ModelKeyboard.h"
#include "main_window/KeyboardDlg.h"
#include "main_window/PageBuilder.h"

namespace {

constexpr UINT kIdArea = 244;
constexpr UINT kIdTitle = 245;
constexpr UINT kIdLanguage = 246;
constexpr UINT kIdAutostart = 247;
constexpr UINT kIdKeyboard = 252;


// The buttons in row order: reset the profile's keys, restore the model's
// defaults, software update, firmware update.
struct Button {
  UINT id;
  const char* className;
  int text;
};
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
constexpr Language kLanguages[] = {
    {1033, "English"},
    {2052, "简体中文"},
    {1046, "Português (Brasil)"},
};

constexpr int kButtonWidth = 170;
constexpr int kButtonHeight = 32;
constexpr int kComboHeight = 38;
constexpr int kGap = 16;

}  // namespace

void SettingsPage::Build(MTabLayout& page) {
  m_page = &page;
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

void SettingsPage::Reload() {
  if (auto* keyboard = static_cast<KeyboardCtrl*>(m_page ? m_page->GetControl(kIdKeyboard) : nullptr)) {
    ShowModelKeyboard(m_window, *keyboard, kPageTab7, m_layout);
    m_shownModel = m_window.Config().Model().deviceType;
  }
}

void SettingsPage::Layout(const CRect& page) {
  if (!m_page) return;
  if (m_shownModel != m_window.Config().Model().deviceType) Reload();
  MTabLayout& p = *m_page;
  Place(p, kIdArea, CRect(page.left + 10, page.top + 10, page.right - 10, page.bottom - 10));
  const CRect inner(page.left + 40, page.top + 30, page.right - 40, page.bottom - 20);

  // One column, read from the top: the title, the language, starting with
  // the system, then the actions in a row.
  int y = inner.top;
  Place(p, kIdTitle, CRect(inner.left, y, inner.right, y + 36));
  y += 36 + 16;
  Place(p, kIdLanguage, CRect(inner.left, y, inner.left + 2 * kButtonWidth + kGap, y + kComboHeight));
  y += kComboHeight + 16;
  Place(p, kIdAutostart, CRect(inner.left, y, inner.left + 2 * kButtonWidth + kGap, y + 24));
  y += 24 + 24;
  for (int i = 0; i < static_cast<int>(std::size(kButtons)); ++i) {
    const int x = inner.left + i * (kButtonWidth + kGap);
    Place(p, kButtons[i].id, CRect(x, y, x + kButtonWidth, y + kButtonHeight));
  }
  y += kButtonHeight;

  // The picture in the middle of the height that is left.
  const int height = KeyboardPictureHeight(m_layout);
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
