#pragma once

#include "MTypes.h"

class DListBox;
class KeyAssigner;
class KeyboardCtrl;
class KeySession;
class PageHost;

// The profile list of the key page and its add, delete and rename buttons.
// Exactly one profile is current: its keys are marked on the picture and
// applied to the key filter. Window thread only.
class ProfilePanel {
 public:
  static constexpr int kMaxProfiles = 200;

  ProfilePanel(PageHost& window, KeySession& session, KeyAssigner& keys)
      : m_window(window), m_session(session), m_keys(keys) {}

  void Attach(DListBox* list, KeyboardCtrl* keyboard);

  // Fills the list from the database (creating the first profiles of a new
  // one) and makes the active profile current.
  void LoadProfileList();
  // Shows every name again in the current language.
  void RefreshNames();
  void AddProfileClicked();
  void DeleteProfileClicked();
  void RenameProfileClicked();
  // The list's notifications: a row chosen (2) or renamed (29, lParam = row).
  void ProfileListNotified(UINT code, LPARAM lParam);
  // Shows profile `id` as the current one (the session put it in force);
  // nothing when the list has no such profile.
  void ShowProfile(int id);
  // The export and import buttons.
  void ExportClicked();
  void ImportClicked();

 private:
  void MakeCurrent(int id);
  void OnRenamed(int row);

  PageHost& m_window;
  KeySession& m_session;
  KeyAssigner& m_keys;
  DListBox* m_list = nullptr;
  KeyboardCtrl* m_keyboard = nullptr;
};
