/*
 * Builds the key page's controls, routes their notifications and places them on the page. Build
 * makes the panels, profile buttons, profile list, keyboard picture and function chooser, then
 * hands the keyboard and chooser to the key assigner, and the list and keyboard to the profile
 * panel, which do the real work. OnControl forwards each notification to one of those two. Reload
 * draws the current model's keyboard into m_layout and records the model. Layout reloads first
 * when the model has changed, because the picture's height decides where everything else goes.
 */
#include "main_window/KeyPage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CArea.h"
#include "CImageButton.h"
#include "DListBox.h"
#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "keyboard_model/KeyCodes.h"
#include "main_window/PageHost.h"
#include "keyboard_model/ModelState.h"
#include "session/PageInterfaces.h"
#include "main_window/ModelKeyboard.h"
#include "main_window/PageBuilder.h"

namespace {

// Control ids on the page; OnControl, Layout and RefreshTexts find each control by these, and the
// profile button ids equal the ids in kProfileButtons.
constexpr UINT kIdArea = 59;
constexpr UINT kIdProfileArea = 65;
constexpr UINT kIdProfileList = 66;
constexpr UINT kIdKeyboard = 67;
constexpr UINT kIdChooser = 69;
constexpr UINT kIdAddProfile = 60;
constexpr UINT kIdDeleteProfile = 61;
constexpr UINT kIdRenameProfile = 62;
constexpr UINT kIdImportProfile = 63;
constexpr UINT kIdExportProfile = 64;
// The chooser's "assign the checked item" request, which any control may send.
constexpr UINT kAssignCheckedItem = 1825;

// The profile buttons in bar order, with their pictures and tooltips.
struct ProfileButton {
  UINT id;
  const char* image;
  int tooltip;
};
// Build, Layout and RefreshTexts walk this table in order, so the buttons appear left to right as
// listed and Layout spaces them by the table's length.
constexpr ProfileButton kProfileButtons[] = {
    {60, "imgbtn_add.png", 28},    {61, "imgbtn_del.png", 30},    {62, "imgbtn_edit.png", 29},
    {63, "imgbtn_import.png", 26}, {64, "imgbtn_export.png", 27},
};

constexpr COLORREF kProfilePanelColour = 0x3A2514;
constexpr ARGB kProfilePanelFrame = 0xFF285055;

// The profile buttons and the spacing of the panels.
constexpr int kButtonSize = 32;
constexpr int kPanelPad = 10;
constexpr int kRowGap = 16;

}  // namespace

void KeyPage::Build(MTabLayout& page) {
  // Stored first so Reload, Layout, ChooserSize and RefreshTexts, which return early or find
  // nothing while it is null, can reach the page's controls.
  m_page = &page;
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdArea)) area->SetTransparent(20, 20, kPagePanelColour);
  if (auto* area = MakeControl<CArea>(page, "CArea", kIdProfileArea)) {
    area->SetTransparent(10, 10, kProfilePanelColour);
    area->SetFrame(1, kProfilePanelFrame);
  }
  for (const ProfileButton& b : kProfileButtons) {
    if (auto* button = MakeControl<CImageButton>(page, "CImageButton", b.id)) button->SetImage(b.image, 4);
  }
  if (auto* profiles = MakeControl<DListBox>(page, "DListBox", kIdProfileList)) {
    profiles->SetImage("icon//icon_circle.png", 2);
    profiles->SetEditImage("img_edit.png", 1);
    profiles->EnableEdit(1);
  }
  if (auto* keyboard = MakeControl<KeyboardCtrl>(page, "KeyboardCtrl", kIdKeyboard, 304)) {
    keyboard->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
    keyboard->EnableKBTips(true);
  }
  if (auto* chooser = MakeControl<KeyFuncControl>(page, "KeyFuncControl", kIdChooser)) {
    chooser->SetImage("img_customkey.png", 4);
    chooser->SetFontWidth(10);
    chooser->InitItemInfo();
  }
  // Looked up again by id rather than taken from the blocks above, so Attach gets whatever the
  // page holds for each id even if a MakeControl call returned null.
  auto* keyboard = static_cast<KeyboardCtrl*>(page.GetControl(kIdKeyboard));
  m_keys.Attach(keyboard, static_cast<KeyFuncControl*>(page.GetControl(kIdChooser)));
  m_profiles.Attach(static_cast<DListBox*>(page.GetControl(kIdProfileList)), keyboard);
}

LRESULT KeyPage::OnControl(UINT id, UINT code, WPARAM, LPARAM lParam) {
  switch (id) {
    case kIdAddProfile: m_profiles.AddProfileClicked(); return 1;
    case kIdDeleteProfile: m_profiles.DeleteProfileClicked(); return 1;
    case kIdRenameProfile: m_profiles.RenameProfileClicked(); return 1;
    case kIdImportProfile: m_profiles.ImportClicked(); return 1;
    case kIdExportProfile: m_profiles.ExportClicked(); return 1;
    case kIdProfileList: m_profiles.ProfileListNotified(code, lParam); return 1;
    case kIdKeyboard: m_keys.OnKeyboardKeyClick(code); return 1;
    default: break;
  }
  // The chooser, and any control that asks for the chooser's item.
  if (id == kIdChooser || code == kAssignCheckedItem) {
    m_keys.OnKeyFunctionChosen();
    return 1;
  }
  // Zero tells the caller the notification was not handled here.
  return 0;
}

void KeyPage::Reload() {
  // ShowModelKeyboard fills m_layout, whose picture height Layout reads; storing the device type
  // lets Layout notice a later model switch and reload.
  if (auto* keyboard = static_cast<KeyboardCtrl*>(m_page ? m_page->GetControl(kIdKeyboard) : nullptr)) {
    ShowModelKeyboard(m_session, *keyboard, kKeyPage, m_layout);
    m_shownModel = m_session.Model().deviceType;
  }
  m_profiles.LoadProfileList();
}

void KeyPage::Layout(const CRect& page) {
  if (!m_page) return;
  // The picture's height shapes the page, so the current model's picture
  // is read before anything is placed.
  if (m_shownModel != m_session.Model().deviceType) Reload();

  const CRect area(page.left + 10, page.top + 10, page.right - 10, page.bottom - 10);
  Place(*m_page, kIdArea, area);
  const int pictureHeight = KeyboardPictureHeight(m_layout);
  const CSize chooser = ChooserSize();
  // The picture above; below it the profiles on the left and the chooser on
  // the right, its top row level with the profile buttons. The whole is
  // centred in the page's height.
  const int rowHeight = chooser.cy + 2 * kPanelPad;
  const int left = area.left + 10;
  const int right = area.right - 10;
  // Centres picture, gap and row in the area's height, but never less than 10 from its top: an
  // area 600 high, a picture of 300 and a row of 200 give top = area.top + max(10, (600 - 300 - 16
  // - 200) / 2) = area.top + 42.
  const int top = area.top + std::max(10, (area.Height() - pictureHeight - kRowGap - rowHeight) / 2);
  // Clamps the picture so the row below always fits; a picture too tall for the page is shortened
  // rather than pushing the row past area.bottom - 10.
  const int keyboardBottom = std::min(top + pictureHeight, area.bottom - 10 - kRowGap - rowHeight);
  Place(*m_page, kIdKeyboard, CRect(left, top, right, keyboardBottom));

  const int rowTop = keyboardBottom + kRowGap;
  // The profile panel takes the width left after the chooser and one gap.
  const CRect profiles(left, rowTop, right - chooser.cx - kRowGap, rowTop + rowHeight);
  Place(*m_page, kIdProfileArea, profiles);
  const int buttonCount = static_cast<int>(std::size(kProfileButtons));
  // Spreads the buttons over the panel's inner width: a panel 400 wide gives (400 - 20 - 5 * 32) /
  // 4 = 55 between buttons, so button i starts at profiles.left + 10 + i * 87.
  const int gap = (profiles.Width() - 2 * kPanelPad - buttonCount * kButtonSize) / (buttonCount - 1);
  for (int i = 0; i < buttonCount; ++i) {
    const int x = profiles.left + kPanelPad + i * (kButtonSize + gap);
    Place(*m_page, kProfileButtons[i].id,
          CRect(x, profiles.top + kPanelPad, x + kButtonSize, profiles.top + kPanelPad + kButtonSize));
  }
  // The list fills the panel below the button row, inset one pixel from the panel's frame.
  Place(*m_page, kIdProfileList,
        CRect(profiles.left + 1, profiles.top + 2 * kPanelPad + kButtonSize, profiles.right - 1, profiles.bottom - 1));
  Place(*m_page, kIdChooser, CRect(right - chooser.cx, rowTop + kPanelPad, right, rowTop + kPanelPad + chooser.cy));
}

CSize KeyPage::ChooserSize() {
  // The chooser's items fix its size: the control is as large as its table.
  auto* chooser = static_cast<KeyFuncControl*>(m_page ? m_page->GetControl(kIdChooser) : nullptr);
  // Stays (0, 0) when the page or chooser is missing or has no items, which leaves the row only 2
  // * kPanelPad high.
  CSize size(0, 0);
  KeyFuncControl::Item item;
  // The walk ends at the first index GetItem refuses; the size is the furthest right and bottom
  // edge of any item, measured from the control's own origin.
  for (int i = 0; chooser && chooser->GetItem(i, item); ++i) {
    size.cx = std::max<int>(size.cx, item.rect.right);
    size.cy = std::max<int>(size.cy, item.rect.bottom);
  }
  return size;
}

void KeyPage::RefreshTexts() {
  if (!m_page) return;
  for (const ProfileButton& b : kProfileButtons) {
    if (MControl* button = m_page->GetControl(b.id)) button->SetTooltip(DialogText(b.tooltip));
  }
  if (auto* keyboard = static_cast<KeyboardCtrl*>(m_page->GetControl(kIdKeyboard))) keyboard->SetTitle(DialogText(304));
  if (auto* chooser = static_cast<KeyFuncControl*>(m_page->GetControl(kIdChooser))) {
    // Each media key's description in the chooser is set again from the dialog texts.
    for (const MediaKey& media : MediaKeys()) chooser->SetItemDesc(media.code, DialogText(media.textId));
  }
  // Names and tips are shown in the new language.
  m_profiles.RefreshNames();
  // Marks are redrawn for the profile already in force, so its key labels follow the language too.
  m_keys.RefreshKeyMarks(m_keys.Profile());
}
