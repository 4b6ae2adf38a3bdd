// The dialog that gives one key a macro or a shortcut.

#include <gtest/gtest.h>

#include <vector>

#include "main_window/CustomKeyDlg.h"
#include "main_window/KeyPage.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

constexpr int kKeyA = 0x04;

// Stored looks up the assignment of kKeyA in the current profile, passing 0 as the second
// argument, and returns whether a row exists.
class CustomKeyDialogTest : public MainWindowTest {
 protected:
  int Profile() { return m_window->Keys().CurrentProfile(); }
  bool Stored(KeyAssignment& row) { return GetDataStore().GetKeyAssignment(Profile(), 0, kKeyA, row); }
};

TEST_F(CustomKeyDialogTest, AShortcutChosen_IsStoredAndEndsTheDialogWith1) {
  // The third argument picks what the dialog lists: with 7 it offers fifteen texts numbered 701 to
  // 715, and with 3 it offers the stored macros by name.
  CustomKeyDlg dialog(kKeyA, Profile(), 7, m_prompts);
  ASSERT_TRUE(dialog.Open(m_window->GetSafeHwnd()));
  ASSERT_EQ(dialog.Choices().size(), 15u);
  for (int n = 1; n <= 15; ++n) EXPECT_EQ(dialog.Choices()[n - 1], DialogText(700 + n));
  // Index 2 stores value 3 and the text of 703, so the stored value is the index plus one.
  dialog.Choose(2);
  dialog.ApplyCustomKey();
  EXPECT_EQ(dialog.ShowModal(SW_SHOW), 1u);
  dialog.DestroyWindow();
  KeyAssignment row;
  ASSERT_TRUE(Stored(row));
  EXPECT_EQ(row.macro_type, 7);
  EXPECT_EQ(row.macro_value, 3);
  EXPECT_EQ(row.macro_desc, DialogText(703));
}

TEST_F(CustomKeyDialogTest, AMacroWithoutLines_IsRefused_AndClosingStoresNothing) {
  Macro macro;
  macro.name = "Empty";
  macro.play_times = 1;
  ASSERT_GT(GetDataStore().AddMacroFull(macro), 0);
  CustomKeyDlg dialog(kKeyA, Profile(), 3, m_prompts);
  ASSERT_TRUE(dialog.Open(m_window->GetSafeHwnd()));
  ASSERT_EQ(dialog.Choices(), std::vector<std::string>{"Empty"});
  // The only macro has no lines, so applying stores nothing and shows one message, text 293.
  dialog.ApplyCustomKey();
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_EQ(m_prompts.messages[0].message, DialogText(293));

  dialog.OnMessage(32, kNotifyClicked, 0, 0);  // the close button
  // After the close button ShowModal gives 2, where a stored choice gives 1.
  EXPECT_EQ(dialog.ShowModal(SW_SHOW), 2u);
  dialog.DestroyWindow();
  KeyAssignment row;
  EXPECT_FALSE(Stored(row));
}

}  // namespace
