#pragma once

#include <memory>

#include "app/AutostartEntry.h"
#include "keyboard_model/KeyboardLayout.h"
#include "main_window/PageHandler.h"

class MTabLayout;
class SettingsSession;

// The settings page: the language, starting with the system, resetting the
// keys and the model's defaults, the two updates, and a picture of the
// current model's keyboard.
class SettingsPage : public PageHandler {
 public:
  SettingsPage(PageHost& window, SettingsSession& session) : PageHandler(window), m_session(session) {}
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  void Reload() override;
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  // The two update buttons' badge (1: an update is available).
  void SetUpdateStatus(bool software, int status);
  int UpdateStatus(bool software) const;
  // A download's progress on its button (0–100); a negative value puts
  // the button's own title back.
  void ShowDownloadProgress(bool software, int percent);
  // Shows the firmware update button only for a model that has a firmware
  // tool to offer.
  void ShowFirmwareUpdate(bool offered);

 private:
  void LanguageChanged();
  void AutostartChanged();
  void ResetKeysClicked();
  void RestoreDefaultsClicked();
  void SoftwareUpdateClicked();
  void FirmwareUpdateClicked();
  // The entry that starts the program with the session; null without the
  // user's folders.
  std::unique_ptr<AutostartEntry> Autostart() const;

  SettingsSession& m_session;
  MTabLayout* m_page = nullptr;
  KeyboardLayout m_layout;
  int m_shownModel = 0;  // device type whose picture is shown; 0 none yet
};
