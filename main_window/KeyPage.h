#pragma once

#include <cstdint>

#include "keyboard_model/KeyboardLayout.h"
#include "main_window/PageHandler.h"

class KeyboardCtrl;
class MTabLayout;

// The key page: the profiles (buttons and list) on the left under the
// keyboard picture of the current model, and the function chooser beside
// them.
class KeyPage : public PageHandler {
 public:
  using PageHandler::PageHandler;
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  void Reload() override;

 private:
  void ShowProfiles();
  CSize ChooserSize();

  MTabLayout* m_page = nullptr;
  KeyboardLayout m_layout;
  int m_shownModel = 0;  // device type whose picture is shown; 0 none yet
};

// Fills `control` with the keyboard picture and keys of the window's current
// model, read from the model file into `layout`, when the model's page
// flags include `pageFlag`; otherwise, or when the model has no readable
// file, the control shows no picture and no keys. Shared by the pages that
// show the keyboard.
void ShowModelKeyboard(KeyboardDlg& window, KeyboardCtrl& control, uint32_t pageFlag, KeyboardLayout& layout);
