// The settings page on the simulated keyboard: the language, starting with
// the session, resetting the profile's keys and restoring the defaults.

#include <gtest/gtest.h>

#include "DListBox.h"

#include <filesystem>

#include "CCheckButton.h"
#include "MComboBox.h"
#include "MTabLayout.h"
#include "UpgradeButton.h"
#include "app/StoredSettings.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/PageBuilder.h"
#include "support/TempDir.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

constexpr int kKeyA = 4;

class SettingsPageTest : public MainWindowTest {
 protected:
  // Plugs the K7 and settles before and after choosing tab 4, so the page is filled for a
  // connected keyboard.
  void OpenPage() {
    Plug(kCable201);
    m_window->Settle();
    m_window->SelectTab(4);
    m_window->Settle();
  }
  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdSettingsPage)); }
  template <class T>
  T& Control(UINT id) {
    return *static_cast<T*>(Page().GetControl(id));
  }
  void Click(UINT id) { m_window->OnMessage(id, kNotifyClicked, 0, 0); }
  std::string AutostartFile() const { return m_environment.configHome + "/autostart/Clavio.desktop"; }
  int Assignments(int profile) {
    std::vector<KeyAssignment> rows;
    // The count that GetKeyAssignments returns is what the tests compare; the rows themselves are
    // not read.
    return GetDataStore().GetKeyAssignments(profile, 0, rows);
  }
  void AssignKeyA(int profile) {
    KeyAssignment row;
    row.profile = profile;
    row.key_code = kKeyA;
    row.macro_type = 2;
    row.macro_value = 5;
    // SaveKeyAssignment returns more than 0 when the row is stored.
    ASSERT_GT(GetDataStore().SaveKeyAssignment(row), 0);
  }
};

TEST_F(SettingsPageTest, AnotherLanguage_IsStoredAndEveryTextFollowsAtOnce) {
  OpenPage();
  auto& languages = Control<MComboBox>(246);
  ASSERT_EQ(languages.GetItemCount(), 3) << "every language with a file";
  // SelectData picks the item whose data is that id. The click notice then makes the window act on
  // it.
  languages.SelectData(1046);
  Click(246);
  EXPECT_EQ(GetLanguageId(), 1046);
  // The choice is both applied at once and written to the stored settings.
  EXPECT_EQ(ReadLanguageId(), 1046);
  EXPECT_EQ(DialogText(152), "Redefinir teclas");
  EXPECT_EQ(Control<MControlFont>(248).GetTitle(), DialogText(152)) << "the page's own texts follow";
}

TEST_F(SettingsPageTest, StartWithTheSession_WritesAndRemovesTheAutostartEntry) {
  OpenPage();
  auto& box = Control<CCheckButton>(247);
  EXPECT_EQ(box.GetCheck(), 0);
  box.SetCheck(1);
  Click(247);
  const std::string entry = ReadWholeFile(AutostartFile());
  EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
  EXPECT_NE(entry.find("Exec=\"/opt/clavio dir/Clavio\"\n"), std::string::npos) << entry;

  // The next start shows the box ticked, whatever the entry runs.
  box.SetCheck(0);
  // The reload re-reads the box's state from the autostart file, which still exists, rather than
  // from the box.
  m_session->Worker().PushCommand(kReloadPagesCommand);
  m_window->Settle();
  EXPECT_EQ(box.GetCheck(), 1);

  box.SetCheck(0);
  Click(247);
  EXPECT_FALSE(std::filesystem::exists(AutostartFile()));
}

TEST_F(SettingsPageTest, ResetKeys_AsksFirst_ThenClearsTheProfilesAssignmentsAndTheFilter) {
  OpenPage();
  const int profile = m_window->Keys().CurrentProfile();
  AssignKeyA(profile);
  m_session->ApplyKeyTable();
  ASSERT_EQ(Assignments(profile), 1);

  // The first answer, 2, declines, so the prompt appears twice and only the second click clears
  // anything.
  m_prompts.messageAnswer = 2;
  Click(248);
  EXPECT_EQ(Assignments(profile), 1) << "a no changes nothing";
  m_prompts.messageAnswer = 1;
  Click(248);
  EXPECT_EQ(Assignments(profile), 0);
  ASSERT_EQ(m_prompts.messages.size(), 2u);
  EXPECT_EQ(m_prompts.messages[1].message, DialogText(165));
  // Clearing the assignments also empties the key filter's table, since nothing is left to
  // withhold.
  EXPECT_TRUE(m_filter.TableCodes().empty()) << "no key is withheld any more";
}

TEST_F(SettingsPageTest, RestoreDefaults_ResetsLanguageClosingAndAutostart) {
  OpenPage();
  // The user's language is set after the page opens, so the restore has to read it from the
  // environment.
  m_environment.uiLanguage = 2052;
  WriteSetting("exit_mode", "2");
  auto& box = Control<CCheckButton>(247);
  box.SetCheck(1);
  Click(247);
  ASSERT_TRUE(std::filesystem::exists(AutostartFile()));

  Click(249);
  EXPECT_EQ(ReadSetting("exit_mode"), 0);
  EXPECT_EQ(GetLanguageId(), 2052) << "the user's own language";
  EXPECT_EQ(Control<MComboBox>(246).GetItemData(Control<MComboBox>(246).GetCurSel()), 2052);
  EXPECT_FALSE(std::filesystem::exists(AutostartFile()));
  EXPECT_EQ(box.GetCheck(), 0);
}

TEST_F(SettingsPageTest, RestoreDefaultsWithAModel_StartsANewDatabaseAndResetsTheKeyboard) {
  OpenPage();
  m_environment.uiLanguage = 3082;  // a language without a file
  const int profile = m_window->Keys().CurrentProfile();
  AssignKeyA(profile);
  Click(249);
  EXPECT_EQ(GetLanguageId(), 1033) << "English when the user's own is not offered";
  EXPECT_EQ(Assignments(profile), 0) << "a new database";
  // Restoring with a keyboard present queues one factory reset and asks the user to wait once. The
  // scripted wait does not block, so the reset runs only at the next Settle.
  EXPECT_EQ(m_session->Worker().QueuedCommands(), std::vector<int>{kFactoryResetCommand});
  EXPECT_EQ(m_prompts.waits, 1);
  m_window->Settle();
  EXPECT_EQ(m_keyboard.GetState(kVendor, kCable201).factoryResets, 1);
  EXPECT_TRUE(m_session->Worker().QueuedCommands().empty());
  EXPECT_GT(m_window->Keys().CurrentProfile(), 0) << "the new database has its first profiles";
}

}  // namespace

namespace {

TEST_F(SettingsPageTest, RestoreDefaultsWithNoKeyboard_ShowsTheNewDatabasesLists) {
  // When SetUp skipped because the window could not open, the body returns at once.
  if (IsSkipped()) return;
  m_window->SelectTab(4);  // no keyboard is plugged
  // The new database starts with 3 profiles, so this one makes the list 4 long before the restore.
  ASSERT_GT(GetDataStore().AddProfile({.name = "Mine"}), 0);
  // The profile was added behind the window's back, so the key page is reloaded to list it.
  m_window->Keys().Reload();
  auto& profiles = *static_cast<DListBox*>(
      static_cast<MTabLayout*>(m_window->GetControl(kIdKeyPage))->GetControl(66));
  ASSERT_EQ(profiles.GetItemCount(), 4);
  Click(249);
  m_window->Settle();
  EXPECT_EQ(profiles.GetItemCount(), 3) << "the new database's profiles, not the old list";
}

}  // namespace

namespace {

TEST_F(SettingsPageTest, TheFirmwareButtonShowsOnlyForAModelWithAFirmwareTool) {
  if (IsSkipped()) return;
  m_window->SelectTab(4);
  // Control 251 is the firmware button, which shows or hides with each model switch once the
  // window has settled.
  auto visible = [&] { return Page().GetControl(251)->IsVisible() != 0; };
  EXPECT_TRUE(visible()) << "the K7 has a firmware tool";
  m_session->SwitchModel(100);
  m_window->Settle();
  EXPECT_FALSE(visible()) << "the K5 has none";
  m_session->SwitchModel(201);
  m_window->Settle();
  EXPECT_TRUE(visible());
}

}  // namespace
