// The macro page's list, lines and playback settings on the stored macros.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CRadioButton.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "KeyboardCtrl.h"
#include "MEdit.h"
#include "MTabLayout.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/MacroPage.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

// Drives the macro page of the main window on tab 2 and checks the stored macros, their lines,
// their playback settings and the key recorder after each user step. Controls are worked through
// the notices the page handles, and the results are read back from the data store, from the list
// controls and from the simulated recorder and key filter. MacroWithLines is the usual starting
// point: it adds a macro, fills three lines in the line list and stores them with control 243.
// Recording tests post key presses to the recorder, and RunQueuedWork delivers them to the window
// thread before anything is checked. Every way out of a recording or of the key field's editor
// must release the recorder's grab on the keyboard.
class MacroPageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // When the base set-up skipped the test, the window is not touched.
    if (IsSkipped()) return;
    m_window->SelectTab(2);
  }
  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdMacroPage)); }
  DListBox& List() { return *static_cast<DListBox*>(Page().GetControl(207)); }
  CRecordList& Lines() { return *static_cast<CRecordList*>(Page().GetControl(242)); }
  void Click(UINT id) { m_window->OnMessage(id, kNotifyClicked, 0, 0); }
  // The item data of the selected row is the macro's id in the store.
  int Selected() { return static_cast<int>(List().GetItemData(List().GetCurSel())); }
  // Returns the stored lines' values in the order the store gives them, so moves and deletes show
  // up as changes of order.
  std::vector<int> StoredValues(int id) {
    std::vector<MacroRecord> records;
    GetDataStore().GetMacroRecords(id, records);
    std::vector<int> values;
    for (const MacroRecord& r : records) values.push_back(r.value);
    return values;
  }
  // A macro of three lines (values 1, 2, 3), loaded in the page.
  int MacroWithLines() {
    Click(217);
    const int id = Selected();
    // These lines exist only in the line list until the click on 243 stores them under the
    // selected macro.
    for (int v = 1; v <= 3; ++v) Lines().AddString("k" + std::to_string(v), 2, v, 10);
    Click(243);
    return id;
  }
};

TEST_F(MacroPageTest, NewMacros_AreNumberedAndCopiesCarryTheirLines) {
  Click(217);
  Click(217);
  ASSERT_EQ(List().GetItemCount(), 2);
  // New macros are named with dialog text 331 followed by a running number.
  EXPECT_EQ(List().GetItemText(0), DialogText(331) + " 1");
  EXPECT_EQ(List().GetItemText(1), DialogText(331) + " 2");

  const int source = MacroWithLines();
  Macro stored;
  ASSERT_TRUE(GetDataStore().GetMacro(source, stored));
  // Each copy of the macro adds a row named after it with a running suffix, so two copies bring
  // the list from three rows to five.
  Click(219);
  Click(219);
  ASSERT_EQ(List().GetItemCount(), 5);
  EXPECT_EQ(List().GetItemText(3), stored.name + " - 1");
  EXPECT_EQ(List().GetItemText(4), stored.name + " - 2");
  // The second copy holds the same line values as its source, 1, 2 and 3.
  EXPECT_EQ(StoredValues(static_cast<int>(List().GetItemData(4))), (std::vector<int>{1, 2, 3}));
}

TEST_F(MacroPageTest, LineButtons_StoreTheListAsItStands) {
  const int id = MacroWithLines();
  Lines().SetCurSel(0);
  Click(235);  // the first line cannot go up
  EXPECT_EQ(StoredValues(id), (std::vector<int>{1, 2, 3}));
  // Moving the first line down stores 2, 1, 3, and the selection follows the moved line to index
  // 1.
  Click(236);
  EXPECT_EQ(StoredValues(id), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(Lines().GetCurSel(), 1);
  // Deleting the selected line (value 1) stores 2, 3 and leaves index 1 selected, now on the line
  // with value 3.
  Click(237);
  EXPECT_EQ(StoredValues(id), (std::vector<int>{2, 3}));
  EXPECT_EQ(Lines().GetCurSel(), 1) << "the line that took its place";
  // The next delete removes value 3; selecting index 0 and deleting again empties the macro.
  Click(237);
  Lines().SetCurSel(0);
  Click(237);
  EXPECT_TRUE(StoredValues(id).empty());
}

TEST_F(MacroPageTest, ThePlayCount_IsClamped_AndTheDelayModeStored) {
  const int id = MacroWithLines();
  auto& count = *static_cast<MEdit*>(Page().GetControl(223));
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"0", 1}, {"99", 99}, {"7", 7}, {"x", 1}};  // the field takes two digits
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each typed value is kept by the edit-end notice; 0 and text that is not a number both become
    // 1, and the field is rewritten with the stored number.
    count.SetEditText(c.typed);
    m_window->OnMessage(223, kNotifyEditEnded, 0, 0);
    Macro macro;
    ASSERT_TRUE(GetDataStore().GetMacro(id, macro));
    EXPECT_EQ(macro.play_times, c.stored);
    EXPECT_EQ(count.GetEditText(), std::to_string(c.stored));
  }
  static_cast<CRadioButton*>(Page().GetControl(227))->SetCheck(1);
  Click(227);
  static_cast<MEdit*>(Page().GetControl(228))->SetEditText("40");
  // The delay mode and the 40 typed into control 228 are stored by the count field's edit-end
  // notice, as delay type 3 and delay time 40.
  m_window->OnMessage(223, kNotifyEditEnded, 0, 0);
  Macro macro;
  ASSERT_TRUE(GetDataStore().GetMacro(id, macro));
  EXPECT_EQ(macro.delay_type, 3);
  EXPECT_EQ(macro.delay_time, 40);
}

TEST_F(MacroPageTest, Renaming_RefusesEmptyAndBlockedNames) {
  MacroWithLines();
  const std::string before = List().GetItemText(0);
  const struct {
    const char* name;
    int message;
  } refused[] = {{"", 330}, {"My SHIT", 621}};
  // A refused name puts the old text back in the list and shows the refusal's dialog text as the
  // last message.
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    List().ModifyItemString(0, r.name);
    m_window->OnMessage(207, kNotifyEditEnded, 0, 0);
    EXPECT_EQ(List().GetItemText(0), before);
    EXPECT_EQ(m_prompts.messages.back().message, DialogText(r.message));
  }
  List().ModifyItemString(0, "Combo");
  m_window->OnMessage(207, kNotifyEditEnded, 0, 0);
  Macro macro;
  ASSERT_TRUE(GetDataStore().GetMacro(Selected(), macro));
  EXPECT_EQ(macro.name, "Combo");
}

TEST_F(MacroPageTest, DeletingAMacro_TakesTheKeysThatPlayItAlong) {
  const int id = MacroWithLines();
  KeyAssignment row;
  row.profile = m_window->Keys().CurrentProfile();
  row.key_code = 0x04;
  // A key row with macro type 3 plays the macro whose id is in macro_value.
  row.macro_type = 3;
  row.macro_value = id;
  ASSERT_GT(GetDataStore().SaveKeyAssignment(row), 0);
  m_window->Keys().Keys().RefreshKeyMarks(row.profile);
  m_session->ApplyKeyTable();
  // Before the delete, the applied key table holds the assigned key 0x04.
  ASSERT_EQ(m_filter.TableCodes(), std::vector<int>{0x04});

  // Deleting the only macro removes the keys that play it from the store and from the applied
  // table, and disables control 243.
  Click(218);
  EXPECT_EQ(List().GetItemCount(), 0);
  std::vector<KeyAssignment> rows;
  GetDataStore().GetKeyAssignments(row.profile, 0, rows);
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(m_filter.TableCodes().empty());
  EXPECT_FALSE(Page().GetControl(243)->IsEnabled()) << "nothing left to edit";
}

}  // namespace

namespace {

constexpr int kLinuxA = 30;  // KEY_A

TEST_F(MacroPageTest, Recording_FillsTheLinesAndGivesTheKeyboardBackOnStop) {
  const int id = MacroWithLines();
  // Clicking 230 grabs the keyboard and hides the start control until recording stops.
  Click(230);
  ASSERT_TRUE(m_recorder.IsGrabbed());
  EXPECT_FALSE(Page().GetControl(230)->IsVisible());
  m_recorder.Press(kLinuxA, true, 1'000'000);
  // The repeated press adds no line; five records are three old lines plus one press and one
  // release.
  m_recorder.Press(kLinuxA, true, 1'030'000);  // a repeat
  m_recorder.Press(kLinuxA, false, 1'120'000);
  m_window->RunQueuedWork();
  Click(231);
  EXPECT_FALSE(m_recorder.IsGrabbed());
  EXPECT_TRUE(Page().GetControl(230)->IsVisible());

  std::vector<MacroRecord> records;
  GetDataStore().GetMacroRecords(id, records);
  ASSERT_EQ(records.size(), 5u) << "three lines before, a press and a release";
  EXPECT_EQ(records[3].type, 2);
  EXPECT_EQ(records[3].value, 0x41);
  // The press and the release are 120,000 apart in the recorder's times and the press line stores
  // a delay of 120.
  EXPECT_EQ(records[3].delay_time, 120);
  EXPECT_EQ(records[4].type, 3);
}

TEST_F(MacroPageTest, EveryWayOutOfARecording_GivesTheKeyboardBack) {
  KeyboardDlg& window = *m_window;
  const struct {
    const char* what;
    std::function<void()> leave;
  } ways[] = {
      {"another page", [&window] { window.SelectTab(1); }},
      {"the window closing", [&window] { window.Shutdown(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    // The list is refilled only if it is empty; the page is opened again before each start,
    // because the previous way may have left it.
    if (List().GetItemCount() == 0) MacroWithLines();
    m_window->SelectTab(2);
    Click(230);
    ASSERT_TRUE(m_recorder.IsGrabbed());
    way.leave();
    EXPECT_FALSE(m_recorder.IsGrabbed());
  }
}

TEST_F(MacroPageTest, ARecorderThatCannotStart_SaysWhyAndRecordsNothing) {
  MacroWithLines();
  // A recorder that cannot start gives this text, and the message shown to the user must include
  // its path.
  m_recorder.SetStartError("no permission to read /dev/input/event2");
  Click(230);
  EXPECT_FALSE(m_recorder.IsGrabbed());
  EXPECT_TRUE(Page().GetControl(230)->IsVisible());
  ASSERT_FALSE(m_prompts.messages.empty());
  EXPECT_NE(m_prompts.messages.back().message.find("/dev/input/event2"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MacroPageTest, TheKeyField_ReadsOneKeyWhileItsEditorIsOpen) {
  auto& field = *static_cast<MEdit*>(Page().GetControl(213));
  field.SetEditText("old");
  // Opening the key field's editor grabs the keyboard and clears the old text; one press and
  // release then write the key's name.
  m_window->OnMessage(213, kNotifyEditStarted, 0, 0);
  EXPECT_TRUE(m_recorder.IsGrabbed());
  EXPECT_EQ(field.GetEditText(), "");
  m_recorder.Press(kLinuxA, true, 0);
  m_recorder.Press(kLinuxA, false, 10);
  m_window->RunQueuedWork();
  EXPECT_EQ(field.GetEditText(), "A");

  m_window->OnMessage(213, kNotifyEditEnded, 0, 0);
  EXPECT_FALSE(m_recorder.IsGrabbed());
  m_window->OnMessage(213, kNotifyEditStarted, 0, 0);
  // The editor is opened again so that leaving the page, not the end of the edit, is what releases
  // the grab.
  m_window->SelectTab(1);  // leaving the page ends it too
  EXPECT_FALSE(m_recorder.IsGrabbed());
}

}  // namespace
