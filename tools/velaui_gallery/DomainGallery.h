#pragma once

#include <string>

#include "MDialog.h"

class CKeyboardTips;
class DListBox;
class KeyboardCtrl;

// The program's own controls in the skin, in the states a user meets them:
// the keyboard picture choosing keys (a selected key, a marked key and its
// tip) and showing per-key colours, the function chooser with a marked key,
// a recorded macro with a delay being edited, a profile being renamed, the
// device list, a charging battery and an update badge.
class DomainGalleryDlg : public MDialog {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1180;

  // `programFolder` holds layouts/ with the model files.
  explicit DomainGalleryDlg(std::string programFolder) : m_programFolder(std::move(programFolder)) {}

  void InitUI(CRect client) override;

  // Puts the controls in the states worth showing; the window must exist.
  // False when a control or the keyboard layout is missing.
  bool Pose();
  // Opens the delay field of the record list's third line, as a click there
  // does; its rectangle is the list's. One field has the focus at a time, so
  // the picture takes each list while its own field is open.
  CRect OpenDelayEdit();
  // Opens the rename field of the profile list's second row.
  CRect OpenRename();
  // The tip window over the assignment keyboard, when shown.
  CKeyboardTips* Tip() const;

 private:
  bool LoadKeyboard(KeyboardCtrl& keyboard);

  std::string m_programFolder;
  KeyboardCtrl* m_assign = nullptr;
  KeyboardCtrl* m_colours = nullptr;
  DListBox* m_profiles = nullptr;
  MControl* m_records = nullptr;
};
