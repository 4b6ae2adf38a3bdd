/*
 * Builds a gallery dialog of the program's own controls and puts them in states worth a
 * screenshot. InitUI creates them on a tab page and keeps pointers to the two keyboards, the
 * profile list and the record list. Pose needs the window to exist. It loads the model file into
 * both keyboards through PictureOf, a sink that hands each key and the picture to a KeyboardCtrl.
 * Then it marks keys and sends mouse messages so a key is selected and its tip opens.
 * OpenDelayEdit and OpenRename open one edit field each and return the rectangle to repaint, and
 * Tip returns the tip window that Pose opened.
 */
#include "DomainGallery.h"

#include <cmath>

#include "BatteryCtrl.h"
#include "CDeviceCtrl.h"
#include "CKeyboardTips.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MControlFont.h"
#include "MTabLayout.h"
#include "UpgradeButton.h"
#include "keyboard_model/KeyboardLayout.h"
#include "keyboard_model/KeyboardPictureSink.h"

namespace {

// Hands the keys of a model file to a keyboard control.
class PictureOf : public KeyboardPictureSink {
 public:
  explicit PictureOf(KeyboardCtrl& control) : m_control(control) {}
  void ClearItems() override { m_control.ClearItem(); }
  void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& rect,
                  const std::string& icon) override {
    // Converts the model's key rectangle into a CRect and its code into the control's unsigned key
    // value.
    m_control.AddKeyItem(label, description, static_cast<uint32_t>(code), CRect(rect.left, rect.top, rect.right, rect.bottom),
                         icon);
  }
  // The rectangle is ignored; only the image name and the picture size reach the control.
  void SetPicture(const KeyRect&, const std::string& image, int width, int height) override {
    m_control.SetKeyboardImage(image);
    m_control.SetWidthAndHeight(width, height);
  }

 private:
  KeyboardCtrl& m_control;
};

// A colour of the rainbow for position `x` of `width`, as COLORREF.
COLORREF Rainbow(int x, int width) {
  // Example: x 250 of 1000 gives h 1.5, so i 1 and f 0.5, up 127 and down 128, and the result is
  // red 128, green 255, blue 0.
  const double h = 6.0 * x / std::max(1, width);
  const double f = h - std::floor(h);
  // At x equal to width, h is 6 and i wraps to 0, giving pure red again.
  const int i = static_cast<int>(h) % 6;
  const int up = static_cast<int>(255 * f), down = 255 - up;
  int r = 0, g = 0, b = 0;
  switch (i) {
    case 0: r = 255, g = up; break;
    case 1: r = down, g = 255; break;
    case 2: g = 255, b = up; break;
    case 3: g = down, b = 255; break;
    case 4: r = up, b = 255; break;
    default: r = 255, b = down; break;
  }
  // COLORREF puts red in the low byte and blue in the third.
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

constexpr uint32_t kKeyA = 4, kKeyEsc = 41, kKeyF5 = 62;

}  // namespace

void DomainGalleryDlg::InitUI(CRect client) {
  EnableWndDrag(1);
  m_manager.SetBackColor(0x1E140C, 0x555028);
  // If the page cannot be made, every member pointer stays null and Pose returns false.
  auto* page = static_cast<MTabLayout*>(CreateControl("MTabLayout", 100, client, "", 1, 1));
  if (!page) return;
  m_assign = static_cast<KeyboardCtrl*>(page->CreateControl("KeyboardCtrl", 101, CRect(140, 60, 1140, 390), "", 1, 1));
  m_colours = static_cast<KeyboardCtrl*>(page->CreateControl("KeyboardCtrl", 102, CRect(140, 400, 1140, 730), "", 1, 1));
  if (auto* chooser = static_cast<KeyFuncControl*>(
          page->CreateControl("KeyFuncControl", 103, CRect(20, 745, 930, 985), "", 1, 1))) {
    chooser->SetImage("img_customkey.png", 4);
    chooser->SetFontWidth(10);
    chooser->InitItemInfo();
    chooser->SetItemDesc(249, "My Computer");
    chooser->SetItemCheckByItemData(kKeyF5, 0, 0);
  }
  m_profiles = static_cast<DListBox*>(page->CreateControl("DListBox", 104, CRect(950, 745, 1260, 905), "", 1, 1));
  if (m_profiles) {
    m_profiles->SetImage("icon//icon_circle.png", 2);
    m_profiles->SetEditImage("img_edit.png", 1);
    // The second row gets a Chinese name, and it is the row OpenRename opens.
    for (long i = 1; i <= 5; ++i) m_profiles->AddString(i == 2 ? "配置 2" : "Profile " + std::to_string(i), i, 0);
  }
  if (auto* records = static_cast<CRecordList*>(page->CreateControl("CRecordList", 105, CRect(20, 1000, 520, 1170), "", 1, 1))) {
    m_records = records;
    const char* keys[] = {"Left Ctrl", "C", "C", "Left Ctrl"};
    for (int i = 0; i < 4; ++i) records->AddString(keys[i], i < 2 ? 2 : 3, 67, i == 3 ? 25 : 40 + 15 * i);
    // This is the third row, the same row whose delay field OpenDelayEdit clicks.
    records->SetCurSel(2);
  }
  if (auto* devices = static_cast<CDeviceCtrl*>(page->CreateControl("CDeviceCtrl", 106, CRect(540, 1000, 900, 1110), "", 1, 1))) {
    devices->SetImage("img_device_state.png", 2);
    devices->AddDevice("Clavio K7", 0, 0, 201, false);
    devices->AddDevice("Clavio K5", 0, 0, 100, false);
    // Picks the device by the value 201 given to the first AddDevice call.
    devices->SetDeviceState(201, 1);
  }
  if (auto* upgrade = static_cast<UpgradeButton*>(
          page->CreateControl("UpgradeButton", 107, CRect(930, 1010, 1100, 1042), "Software update", 1, 1))) {
    upgrade->SetImage("btn_apply.png", 4);
    upgrade->SetUpgradeStatus(1);
  }
  // Created on the dialog rather than on the tab page, unlike the other controls.
  if (auto* battery = static_cast<BatteryCtrl*>(CreateArea("BatteryCtrl", 108, CRect(1120, 1015, 1220, 1041), "", 1, 1))) {
    battery->SetImage("icon\\icon_battery_bkg.png", 1);
    battery->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
    battery->SetBatteryInfo(60, 1);
  }
}

bool DomainGalleryDlg::LoadKeyboard(KeyboardCtrl& keyboard) {
  PictureOf sink(keyboard);
  // Each call builds a sink bound to the keyboard it was given, so the two controls get their keys
  // separately.
  const KeyboardPicture pictures[] = {{1, &sink}};
  KeyboardLayout layout;
  // The model file must lie in layouts/ beside the program; the call returns false if it cannot be
  // loaded.
  return LoadKeyboardLayoutFile(m_programFolder + "/layouts/clavio_k7.xml", 1, pictures, layout);
}

bool DomainGalleryDlg::Pose() {
  // The null checks come first, because the short-circuit keeps LoadKeyboard from dereferencing a
  // missing control.
  if (!m_assign || !m_colours || !m_profiles || !LoadKeyboard(*m_assign) || !LoadKeyboard(*m_colours)) return false;
  m_assign->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
  m_assign->EnableKBTips(true);
  m_assign->SetKeyCheck(kKeyEsc, 1);
  m_assign->SetTipKey(kKeyA, "Another key", "B");
  // A click selects "A", then the pointer rests on it and its tip opens.
  const KEY_INFO* a = nullptr;
  // When more than one key has this value, the last one found wins.
  for (KEY_INFO* key : m_assign->GetKeyItems()) {
    if (key->keyValue == kKeyA) a = key;
  }
  if (!a) return false;
  const CRect key = m_assign->KeyWindowRect(*a);
  // Example: a key rectangle (100, 50, 140, 90) gives the point (120, 70).
  const LPARAM at = MAKELPARAM((key.left + key.right) / 2, (key.top + key.bottom) / 2);
  SendMessageW(WM_MOUSEMOVE, 0, at);
  SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(WM_LBUTTONUP, 0, at);
  // This move comes after the release, so the pointer rests on the selected key.
  SendMessageW(WM_MOUSEMOVE, 0, at);

  m_colours->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser);
  // The 1000 is the width the keyboard was given in InitUI (140 to 1140), so the hues run once
  // across the keys from their left edges.
  for (KEY_INFO* k : m_colours->GetKeyItems()) m_colours->SetKeyColor(k->keyValue, Rainbow(k->rect.left, 1000));
  m_colours->UpdateControl(1, 1);

  return true;
}

CRect DomainGalleryDlg::OpenDelayEdit() {
  if (!m_records) return {};
  const CRect list = m_records->GetRect();
  // The cast is needed because the member is kept as a plain MControl.
  const CRect row = static_cast<CRecordList*>(m_records)->GetItemRect(2);
  // The point lies 60 pixels into the delay column, halfway down the row.
  const LPARAM at = MAKELPARAM(row.left + CRecordList::kDelayLeft + 60, (row.top + row.bottom) / 2);
  SendMessageW(WM_MOUSEMOVE, 0, at);
  SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(WM_LBUTTONUP, 0, at);
  // Returns the whole list, not the row, so the caller repaints the list with its open field.
  return list;
}

CRect DomainGalleryDlg::OpenRename() {
  if (!m_profiles) return {};
  // Editing must be enabled before ShowEdit can open the field over the selected row.
  m_profiles->EnableEdit(1);
  m_profiles->SetCurSel(1);
  m_profiles->ShowEdit();
  return m_profiles->GetRect();
}

// Null when the assignment keyboard was never created.
CKeyboardTips* DomainGalleryDlg::Tip() const { return m_assign ? m_assign->GetTipWindow() : nullptr; }
