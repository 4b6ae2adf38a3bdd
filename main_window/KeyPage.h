#pragma once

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
