#pragma once

#include "keyboard_model/KeyboardLayout.h"
#include "main_window/PageHandler.h"

class MTabLayout;

// The settings page: the language, starting with the system, resetting the
// keys and the model's defaults, the two updates, and a picture of the
// current model's keyboard.
class SettingsPage : public PageHandler {
 public:
  using PageHandler::PageHandler;
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  void Reload() override;

 private:
  MTabLayout* m_page = nullptr;
  KeyboardLayout m_layout;
  int m_shownModel = 0;  // device type whose picture is shown; 0 none yet
};
