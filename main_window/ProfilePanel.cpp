/*
 * Keeps a list box of profiles in step with the data store, the key assigner and the key session.
 * Each row carries its profile id as item data, which every handler reads back to reach the store.
 * Making a profile current sets it on the assigner, redraws the key marks and sets it on the
 * session, in that order; ShowProfile does only the first two. Attach must come first: until it
 * gives a list, the handlers that touch the list do nothing.
 */
#include "main_window/ProfilePanel.h"

#include <string>
#include <vector>

#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "app/LanguageText.h"
#include "main_window/KeyAssigner.h"
#include "main_window/ExchangeFiles.h"
#include "main_window/PageHost.h"
#include "session/PageInterfaces.h"
#include "main_window/MacroPage.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileNames.h"
#include "storage/DataStore.h"

namespace {

// Language text used both as the base word of generated profile names and as the title of the
// profile-limit message.
constexpr int kBaseWordText = 65;
constexpr int kLastProfileText = 1114;

}  // namespace

void ProfilePanel::Attach(DListBox* list, KeyboardCtrl* keyboard) {
  m_list = list;
  m_keyboard = keyboard;
}

void ProfilePanel::LoadProfileList() {
  if (!m_list) return;
  m_list->DeleteAllItems();
  // listing.current names the profile to make current; its row is found again through the id kept
  // as each row's item data.
  const ProfileListing listing = LoadProfileListing(GetDataStore(), DialogText(kBaseWordText), GetLanguageId());
  for (const ProfileItem& item : listing.items) m_list->AddString(item.shown, static_cast<long>(item.id), 0);
  m_list->SetCurSel(m_list->FindItemData(listing.current));
  // The same three steps as MakeCurrent.
  m_keys.SetProfile(listing.current);
  m_keys.RefreshKeyMarks(listing.current);
  m_session.SetProfile(listing.current);
}

void ProfilePanel::RefreshNames() {
  if (!m_list) return;
  const std::string base = DialogText(kBaseWordText);
  std::string stored;
  // Rows whose stored name cannot be read keep the text they already show.
  for (int row = 0; row < m_list->GetItemCount(); ++row) {
    if (GetDataStore().GetProfileName(static_cast<int>(m_list->GetItemData(row)), stored)) {
      m_list->ModifyItemString(row, ProfileDisplayName(stored, GetLanguageId(), base));
    }
  }
}

void ProfilePanel::MakeCurrent(int id) {
  m_keys.SetProfile(id);
  m_keys.RefreshKeyMarks(id);
  m_session.SetProfile(id);
}

void ProfilePanel::AddProfileClicked() {
  if (!m_list) return;
  // With kMaxProfiles (200) rows already listed, the user is told and nothing is stored.
  if (m_list->GetItemCount() >= kMaxProfiles) {
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(kBaseWordText), DialogText(295),
                               CUIMessageBox::kOk);
    return;
  }
  std::vector<std::string> taken;
  // The names shown in the list are the ones a new name must avoid.
  for (int i = 0; i < m_list->GetItemCount(); ++i) taken.push_back(m_list->GetItemText(i));
  const std::string name = NextProfileName(taken, DialogText(kBaseWordText));
  const int id = GetDataStore().AddProfile({.name = name});
  // A non-positive id means the store did not add the profile, so the list stays as it was.
  if (id <= 0) return;
  // The new profile is current while the program runs; the active mark in
  // the database stays where it was.
  m_list->SetCurSel(m_list->AddString(name, static_cast<long>(id), 0));
  MakeCurrent(id);
}

void ProfilePanel::DeleteProfileClicked() {
  if (!m_list) return;
  const int row = m_list->GetCurSel();
  // Without a selected row there is nothing to delete.
  if (row < 0) return;
  if (m_list->GetItemCount() <= 1) {
    // The keys always follow some profile; a click that does nothing would
    // leave the user guessing why.
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(291), DialogText(kLastProfileText), CUIMessageBox::kOk);
    return;
  }
  // Message answers 2 for Cancel or a closed box; only OK goes on to delete.
  if (m_window.Prompts().Message(m_window.Hwnd(), DialogText(291), DialogText(290),
                                 CUIMessageBox::kOkCancel) == 2) {
    return;
  }
  // The row is removed only after the store deleted the profile, so a failed delete leaves the
  // list and the store matching.
  if (!GetDataStore().DeleteProfile(static_cast<int>(m_list->GetItemData(row)))) return;
  m_list->DeleteItem(row);
  // With the first row gone, the new first row takes its place.
  const int next = row > 0 ? row - 1 : 0;
  // Deleting row 3 selects row 2; deleting row 0 selects the row that moved up into 0. The count
  // was at least 2 before, so a row remains.
  m_list->SetCurSel(next);
  MakeCurrent(static_cast<int>(m_list->GetItemData(next)));
}

void ProfilePanel::RenameProfileClicked() {
  if (m_list) m_list->ShowEdit();
}

void ProfilePanel::ProfileListNotified(UINT code, LPARAM lParam) {
  if (!m_list) return;
  // For an ended edit, lParam carries the edited row.
  if (code == kNotifyEditEnded) {
    OnRenamed(static_cast<int>(lParam));
    return;
  }
  if (code != kNotifyClicked) return;
  const int row = m_list->GetCurSel();
  // The keyboard picture is enabled only while a profile row is selected.
  if (m_keyboard) m_keyboard->SetEnabled(row >= 0);
  if (row < 0) return;
  const int id = static_cast<int>(m_list->GetItemData(row));
  // A click, unlike adding a profile, also moves the stored active mark to the chosen profile.
  GetDataStore().SetActiveProfile(id);
  MakeCurrent(id);
}

void ProfilePanel::OnRenamed(int row) {
  // The row comes from the notification, so it is checked against the current row count.
  if (row < 0 || row >= m_list->GetItemCount()) return;
  const int id = static_cast<int>(m_list->GetItemData(row));
  const std::string name = m_list->GetItemText(row);
  if (IsAcceptableProfileName(name)) {
    GetDataStore().RenameProfile(id, name);
    return;
  }
  // An unacceptable name is reported and the row goes back to the stored name, so the list never
  // keeps a name the store rejected.
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(33), DialogText(330), CUIMessageBox::kOk);
  std::string stored;
  GetDataStore().GetProfileName(id, stored);
  m_list->ModifyItemString(row, stored);
}

void ProfilePanel::ShowProfile(int id) {
  if (!m_list) return;
  const int row = m_list->FindItemData(id);
  if (row < 0) return;
  m_list->SetCurSel(row);
  // Unlike MakeCurrent, the session is not told, since it already holds this profile.
  m_keys.SetProfile(id);
  m_keys.RefreshKeyMarks(id);
}

void ProfilePanel::ExportClicked() {
  if (!m_list) return;
  const int row = m_list->GetCurSel();
  // With no selection, id 0 and an empty name go to the exchange.
  const int id = row >= 0 ? static_cast<int>(m_list->GetItemData(row)) : 0;
  m_window.Exchange().ExportProfile(id, row >= 0 ? m_list->GetItemText(row) : std::string());
}

void ProfilePanel::ImportClicked() {
  m_window.Exchange().ImportProfile([this](int id) {
    // The new profile becomes the current one, and its macros join the list,
    // but not under a recording begun while the dialog showed: reloading
    // would move its lines onto another macro.
    GetDataStore().SetActiveProfile(id);
    // Reloading after the active mark moved makes the imported profile the selected row.
    LoadProfileList();
    MacroEditor& macros = m_window.Macros().Editor();
    if (!macros.IsRecording()) macros.LoadMacroList();
  });
}
