#pragma once

#include "keyboard_model/KeyboardLayout.h"
#include "main_window/KeyAssigner.h"
#include "main_window/PageHandler.h"
#include "main_window/ProfilePanel.h"

class KeyboardCtrl;
class KeySession;
class MTabLayout;

// The key page: the profiles (buttons and list) on the left under the
// keyboard picture of the current model, and the function chooser beside
// them.
class KeyPage : public PageHandler {
 public:
  KeyPage(PageHost& window, KeySession& session)
      : PageHandler(window), m_session(session), m_keys(window, session), m_profiles(window, session, m_keys) {}
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  void Reload() override;

  // The key menu's choice (window message 1825).
  void OnKeyMenuResult(UINT entry) { m_keys.OnKeyMenuResult(entry); }
  // The profile whose keys are marked and applied.
  int CurrentProfile() const { return m_keys.Profile(); }
  // The session put profile `id` in force (a switch-profile key).
  void ShowProfile(int id) { m_profiles.ShowProfile(id); }
  KeyAssigner& Keys() { return m_keys; }

 private:
  CSize ChooserSize();

  KeySession& m_session;
  KeyAssigner m_keys;
  ProfilePanel m_profiles;

  MTabLayout* m_page = nullptr;
  KeyboardLayout m_layout;
  int m_shownModel = 0;  // device type whose picture is shown; 0 none yet
};
