// The key page end to end on simulated devices: keys picked on the picture
// get functions from the chooser, the key menu and the custom key dialog;
// profiles are added, deleted, renamed and switched; and the simulated
// keyboard's keys then do their new job on the simulated virtual device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DListBox.h"
#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "MTabLayout.h"
#include "keys/KeyFilterClient.h"
#include "keyboard_model/KeyCodes.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/PageBuilder.h"
#include "storage/StoreTestSupport.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

using platform::sim::SimInput;

constexpr int kKeyA = 0x04;
constexpr int kKeyB = 0x05;
constexpr int kKeyC = 0x06;
constexpr int kLeftCtrl = 0xE0;

// Opens the key page with a keyboard plugged in. The helpers click on the picture and the chooser
// through mouse messages, play keys through m_filter, and read the results from m_device and the
// data store.
class KeyPageTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The base SetUp may skip the test, and the steps below need the window, so they stop in that
    // case.
    if (IsSkipped()) return;
    Plug(kCable201);
    // Settle after plugging in and after switching tabs lets queued work finish before the tests
    // read the page.
    m_window->Settle();
    m_window->SelectTab(1);
    m_window->Settle();
  }

  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdKeyPage)); }
  // Controls 67, 69 and 66 of the key page are the picture, the chooser and the profile list;
  // these casts rely on those ids.
  KeyboardCtrl& Picture() { return *static_cast<KeyboardCtrl*>(Page().GetControl(67)); }
  KeyFuncControl& Chooser() { return *static_cast<KeyFuncControl*>(Page().GetControl(69)); }
  DListBox& Profiles() { return *static_cast<DListBox*>(Page().GetControl(66)); }
  int Profile() { return m_window->Keys().CurrentProfile(); }

  // Finds the picture's key by keyValue. A missing key fails the test and returns null, which
  // ClickKey then skips.
  const KEY_INFO* Key(int keyValue) {
    for (KEY_INFO* key : Picture().GetKeyItems()) {
      if (static_cast<int>(key->keyValue) == keyValue) return key;
    }
    ADD_FAILURE() << "no key " << keyValue << " on the picture";
    return nullptr;
  }
  // MAKELPARAM packs x into the low word and y into the high word, the way mouse messages carry a
  // point.
  void Send(UINT message, WPARAM wParam, CPoint p) { m_window->SendMessageW(message, wParam, MAKELPARAM(p.x, p.y)); }
  // Move, press and release at one point, so the control sees a hover and then a whole click; a
  // right click opens the key menu.
  void ClickAt(CPoint p, bool right = false) {
    Send(WM_MOUSEMOVE, 0, p);
    Send(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, p);
    Send(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, p);
  }
  void ClickKey(int keyValue, bool right = false) {
    if (const KEY_INFO* key = Key(keyValue)) ClickAt(Picture().KeyWindowRect(*key).CenterPoint(), right);
  }
  // Only items with value 0 match, so an item with the same itemData and another value is passed
  // over. The loop ends when GetItem returns false.
  void ChooseItem(int itemData) {
    KeyFuncControl::Item item;
    for (int i = 0; Chooser().GetItem(i, item); ++i) {
      if (item.itemData == itemData && item.value == 0) {
        ClickAt(Chooser().GetItemRect(i).CenterPoint());
        return;
      }
    }
    ADD_FAILURE() << "no chooser item " << itemData;
  }
  // Passes the entry as the lParam of kMsgKeyMenuResult, as if the menu had closed on it.
  void MenuChoice(UINT entry) { m_window->OnWindowMessage(kMsgKeyMenuResult, 0, entry); }

  // Plays a key of the simulated keyboard and waits until the program has
  // done what it does for it.
  void Press(int keyCode, bool pressed) {
    m_filter.PressKey(keyCode, pressed);
    // A failed ASSERT in a void helper returns only from the helper, and the test goes on.
    ASSERT_TRUE(m_filter.WaitUntilDrained());
  }
  void Tap(int keyCode) {
    Press(keyCode, true);
    Press(keyCode, false);
  }
  std::vector<KeyAssignment> Rows(int profile) {
    std::vector<KeyAssignment> rows;
    GetDataStore().GetKeyAssignments(profile, 0, rows);
    return rows;
  }
  // Empty held keys and buttons and a consumer state of 0 mean nothing on the virtual device is
  // left down.
  void ExpectNothingHeld() {
    EXPECT_TRUE(m_device.HeldKeys().empty());
    EXPECT_TRUE(m_device.HeldButtons().empty());
    EXPECT_EQ(m_device.HeldConsumer(), 0);
  }
};

TEST_F(KeyPageTest, ANewDatabase_ListsThreeProfiles_WithTheFirstCurrentAndNoKeyWithheld) {
  ASSERT_EQ(Profiles().GetItemCount(), 3);
  EXPECT_EQ(Profiles().GetItemText(2), "Profile 3");
  EXPECT_EQ(Profiles().GetCurSel(), 0);
  EXPECT_EQ(Profile(), static_cast<int>(Profiles().GetItemData(0)));
  EXPECT_TRUE(m_session->IsRemappingAvailable());
  EXPECT_TRUE(m_filter.TableCodes().empty());
  // PressKey returns false when the filter lets the key through.
  EXPECT_FALSE(m_filter.PressKey(kKeyA, true)) << "with no assignment every key passes";
}

TEST_F(KeyPageTest, AKeyGivenAnotherKey_IsStoredMarkedAndPerformed) {
  ClickKey(kKeyA);
  // Choosing B for A stores macro_type 2 with value B, marks A with check 1 and puts A in the
  // filter table.
  ChooseItem(kKeyB);

  ASSERT_EQ(Rows(Profile()).size(), 1u);
  EXPECT_EQ(Rows(Profile())[0].macro_type, 2);
  EXPECT_EQ(Rows(Profile())[0].macro_value, kKeyB);
  EXPECT_EQ(Key(kKeyA)->check, 1);
  EXPECT_EQ(Key(kKeyA)->tipLine1, DialogText(205));
  EXPECT_EQ(m_filter.TableCodes(), std::vector<int>{kKeyA});

  Tap(kKeyA);
  // Tapping A sends B down and then up.
  EXPECT_EQ(m_device.Inputs(), (std::vector<SimInput>{{SimInput::kKey, kKeyB, true}, {SimInput::kKey, kKeyB, false}}));
  EXPECT_FALSE(m_filter.PressKey(kKeyC, true)) << "an unmapped key passes unchanged";
  m_filter.PressKey(kKeyC, false);

  // Selecting the key again marks its function in the chooser.
  Chooser().SetItemCheckByItemData(0, 0, 0);
  ClickKey(kKeyA);
  KeyFuncControl::Item marked;
  ASSERT_TRUE(Chooser().GetItem(Chooser().GetMarkedIndex(), marked));
  EXPECT_EQ(marked.itemData, kKeyB);
}

TEST_F(KeyPageTest, TheKeyMenu_DisablesAndRestores) {
  ClickKey(kKeyA, true);
  ASSERT_EQ(m_prompts.menus.size(), 1u);
  std::vector<UINT> ids;
  for (const auto& entry : m_prompts.menus[0]) ids.push_back(entry.id);
  // The menu lists 606, 608, 609 and 607 in that order. 607 disables the key, 606 restores it, and
  // 609 opens the custom key dialog in mode 7.
  EXPECT_EQ(ids, (std::vector<UINT>{606, 608, 609, 607}));

  MenuChoice(607);
  ASSERT_EQ(Rows(Profile()).size(), 1u);
  // Disabling stores a row with macro_type 1 instead of deleting. The filter then swallows A, so
  // nothing reaches the device and nothing passes.
  EXPECT_EQ(Rows(Profile())[0].macro_type, 1);
  EXPECT_EQ(Key(kKeyA)->tipLine1, DialogText(202));
  EXPECT_EQ(Key(kKeyA)->tipLine2, "");
  Tap(kKeyA);
  EXPECT_TRUE(m_device.Inputs().empty()) << "a disabled key produces nothing";
  EXPECT_TRUE(m_filter.PassedKeys().empty());

  MenuChoice(606);
  // Restoring deletes the row, clears the mark and empties the table.
  EXPECT_TRUE(Rows(Profile()).empty());
  EXPECT_EQ(Key(kKeyA)->check, 0);
  EXPECT_TRUE(m_filter.TableCodes().empty());
  EXPECT_FALSE(m_filter.PressKey(kKeyA, true)) << "a restored key is the keyboard's own again";
}

TEST_F(KeyPageTest, AShortcutFromTheCustomKeyDialog_PlaysItsChordAndLeavesNothingHeld) {
  // customKeyAnswer answers in place of the dialog. It stores the row itself and returns 1 on
  // success and 2 otherwise, the same results the dialog ends with.
  m_prompts.customKeyAnswer = [](int key, int profile, int mode) {
    KeyAssignment row;
    row.profile = profile;
    row.key_code = key;
    row.macro_type = mode;
    row.macro_value = 2;  // Ctrl+C
    row.macro_desc = "Copy";
    return GetDataStore().SaveKeyAssignment(row) > 0 ? 1 : 2;
  };
  ClickKey(kKeyA, true);
  MenuChoice(609);
  ASSERT_EQ(m_prompts.customKeys.size(), 1u);
  // The dialog is asked for key A, the current profile and mode 7.
  EXPECT_EQ(m_prompts.customKeys[0], (std::array<int, 3>{kKeyA, Profile(), 7}));
  EXPECT_EQ(Key(kKeyA)->tipLine1, DialogText(209));
  EXPECT_EQ(Key(kKeyA)->tipLine2, DialogText(702));

  Tap(kKeyA);
  // The chord presses Ctrl before C and releases them in the reverse order.
  EXPECT_EQ(m_device.Inputs(), (std::vector<SimInput>{{SimInput::kKey, kLeftCtrl, true},
                                                       {SimInput::kKey, kKeyC, true},
                                                       {SimInput::kKey, kKeyC, false},
                                                       {SimInput::kKey, kLeftCtrl, false}}));
  ExpectNothingHeld();

  // A closed dialog changes nothing.
  m_prompts.customKeyAnswer = nullptr;
  ClickKey(kKeyB, true);
  MenuChoice(608);
  // A null answer counts as closing the dialog, so only A's row remains.
  EXPECT_EQ(Rows(Profile()).size(), 1u);
}

TEST_F(KeyPageTest, AMacroKey_PlaysItsMacroOnTheVirtualKeyboard) {
  Macro macro;
  macro.name = "Hi";
  // With play_times 2 the two-line macro plays twice, giving four inputs.
  macro.play_times = 2;
  const int id = GetDataStore().AddMacroFull(macro);
  MacroRecord down, up;
  down.macro_id = up.macro_id = id;
  down.type = 2;
  up.type = 3;
  down.value = up.value = 0x42;  // B
  // The up line gets index 1, so it follows the down line.
  up.record_index = 1;
  GetDataStore().AddMacroRecord(down);
  GetDataStore().AddMacroRecord(up);
  m_prompts.customKeyAnswer = [id](int key, int profile, int mode) {
    KeyAssignment row;
    row.profile = profile;
    row.key_code = key;
    row.macro_type = mode;
    row.macro_value = id;
    row.macro_desc = "Hi";
    return GetDataStore().SaveKeyAssignment(row) > 0 ? 1 : 2;
  };
  ClickKey(kKeyA, true);
  MenuChoice(608);
  EXPECT_EQ(Key(kKeyA)->tipLine1, DialogText(206));

  Tap(kKeyA);
  // The macro plays on the session's worker; one Step lets both rounds run before the check.
  m_session->Worker().Step();
  EXPECT_EQ(m_device.Inputs(), (std::vector<SimInput>{{SimInput::kKey, kKeyB, true},
                                                       {SimInput::kKey, kKeyB, false},
                                                       {SimInput::kKey, kKeyB, true},
                                                       {SimInput::kKey, kKeyB, false}}));
  ExpectNothingHeld();
}

TEST_F(KeyPageTest, TheFnKeyOfTheShippedLayout_CannotBeAssigned) {
  ASSERT_NE(Key(kKeyCodeFn), nullptr) << "the shipped layout has an Fn key";
  ClickKey(kKeyCodeFn);
  ChooseItem(kKeyB);
  // The Fn key is refused, so no row is stored.
  EXPECT_TRUE(Rows(Profile()).empty());
  ASSERT_EQ(m_prompts.messages.size(), 2u) << "one for the click, one for the choice";
  EXPECT_EQ(m_prompts.messages[0].message, DialogText(365));
}

TEST_F(KeyPageTest, SwitchingProfiles_ReplacesTheTable_AndLeavesNothingHeld) {
  ClickKey(kKeyA);
  ChooseItem(kKeyB);
  const int second = static_cast<int>(Profiles().GetItemData(1));
  KeyAssignment mouse;
  mouse.profile = second;
  mouse.key_code = kKeyA;
  // The second profile maps A to a mouse button: type 5 with value 3, which the device records as
  // button 1.
  mouse.macro_type = 5;
  mouse.macro_value = 3;  // the secondary button
  ASSERT_GT(GetDataStore().SaveKeyAssignment(mouse), 0);

  Press(kKeyA, true);  // B is held …
  EXPECT_EQ(m_device.HeldKeys(), std::vector<int>{kKeyB});
  Profiles().SetCurSel(1);  // … while the user picks the second profile
  // The switch must also release B, which is held through the first profile's mapping.
  m_window->OnMessage(66, kNotifyClicked, 1, 0);
  EXPECT_EQ(Profile(), second);
  EXPECT_EQ(GetDataStore().GetActiveProfile(), second);
  ExpectNothingHeld();
  // Releasing A after the switch must produce nothing.
  Press(kKeyA, false);
  ExpectNothingHeld();

  // The earlier inputs are cleared, so only the tap's inputs are compared.
  m_device.ClearRecords();
  Tap(kKeyA);
  EXPECT_EQ(m_device.Inputs(),
            (std::vector<SimInput>{{SimInput::kMouseButton, 1, true}, {SimInput::kMouseButton, 1, false}}));
  EXPECT_EQ(Key(kKeyA)->tipLine1, DialogText(207));
  EXPECT_EQ(Key(kKeyA)->tipLine2, DialogText(223));
}

TEST_F(KeyPageTest, ASwitchProfileKey_MakesItsProfileCurrent) {
  const int second = static_cast<int>(Profiles().GetItemData(1));
  {
    // The lock guards the raw SQL on the store's connection.
    StoreLock lock(&GetDataStore().Mutex());
    // Adds a row of type 11 whose param is the second profile's id; the key row below refers to it
    // through macro_value 7.
    const std::string sql = "INSERT INTO t_key_otherdata (macro_value, macro_desc, param, type) VALUES (7, 'Work', '" +
                            std::to_string(second) + "', 11)";
    ASSERT_EQ(GetDataStore().Execute(sql.c_str(), nullptr, nullptr), kSQLiteOk);
  }
  KeyAssignment row;
  row.profile = Profile();
  row.key_code = kKeyA;
  row.macro_type = 11;
  row.macro_value = 7;
  ASSERT_GT(GetDataStore().SaveKeyAssignment(row), 0);
  // Saving to the store alone does not update the filter; ApplyKeyTable loads the new row.
  m_session->ApplyKeyTable();

  Tap(kKeyA);
  // The switch reaches the window through queued work, so Settle comes before the checks.
  m_window->Settle();
  EXPECT_EQ(Profile(), second);
  EXPECT_EQ(Profiles().GetCurSel(), 1);
}

TEST_F(KeyPageTest, Profiles_AddDeleteAndRenameByTheRules) {
  // Adding fills the first free number.
  ASSERT_TRUE(GetDataStore().RenameProfile(static_cast<int>(Profiles().GetItemData(1)), "Mine"));
  // Renaming the second profile frees the number 2. The profile added next is named Profile 2, is
  // listed last and becomes current.
  m_window->Keys().Reload();
  m_window->OnMessage(60, kNotifyClicked, 0, 0);
  ASSERT_EQ(Profiles().GetItemCount(), 4);
  EXPECT_EQ(Profiles().GetItemText(3), "Profile 2");
  EXPECT_EQ(Profile(), static_cast<int>(Profiles().GetItemData(3)));

  // Deleting asks first; the row before the deleted one becomes current.
  Profiles().SetCurSel(1);
  // messageAnswer 2 declines the confirmation, so nothing is deleted; 1 confirms it.
  m_prompts.messageAnswer = 2;
  m_window->OnMessage(61, kNotifyClicked, 0, 0);
  EXPECT_EQ(Profiles().GetItemCount(), 4);
  m_prompts.messageAnswer = 1;
  m_window->OnMessage(61, kNotifyClicked, 0, 0);
  ASSERT_EQ(Profiles().GetItemCount(), 3);
  // Deleting row 1 makes row 0 current.
  EXPECT_EQ(Profiles().GetCurSel(), 0);
  EXPECT_EQ(Profile(), static_cast<int>(Profiles().GetItemData(0)));

  // Renaming: refused names put the stored name back.
  const struct {
    const char* name;
    const char* shown;
  } renames[] = {{"", "Profile 1"}, {"My SHIT keys", "Profile 1"}, {"Gaming", "Gaming"}};
  for (const auto& r : renames) {
    SCOPED_TRACE(r.name);
    Profiles().ModifyItemString(0, r.name);
    m_window->OnMessage(66, kNotifyEditEnded, 0, 0);
    EXPECT_EQ(Profiles().GetItemText(0), r.shown);
    std::string stored;
    GetDataStore().GetProfileName(static_cast<int>(Profiles().GetItemData(0)), stored);
    EXPECT_EQ(stored, r.shown);
  }
  EXPECT_EQ(m_prompts.messages.back().message, DialogText(330));

  // The last profile stays, and the user is told why.
  while (Profiles().GetItemCount() > 1) m_window->OnMessage(61, kNotifyClicked, 0, 0);
  const size_t asked = m_prompts.messages.size();
  m_window->OnMessage(61, kNotifyClicked, 0, 0);
  EXPECT_EQ(Profiles().GetItemCount(), 1);
  ASSERT_EQ(m_prompts.messages.size(), asked + 1);
  EXPECT_EQ(m_prompts.messages.back().message, DialogText(1114));
  // This check keeps the comparison above from passing on two empty texts.
  EXPECT_FALSE(DialogText(1114).empty());
}

TEST_F(KeyPageTest, TwoHundredProfiles_AreTheMost) {
  // Profiles 4 to 200 go straight into the store, and Reload then lists them all.
  for (int n = 4; n <= 200; ++n) GetDataStore().AddProfile({.name = "P" + std::to_string(n)});
  m_window->Keys().Reload();
  ASSERT_EQ(Profiles().GetItemCount(), 200);
  // Adding a profile when there are 200 is refused with text 295.
  m_window->OnMessage(60, kNotifyClicked, 0, 0);
  EXPECT_EQ(Profiles().GetItemCount(), 200);
  ASSERT_FALSE(m_prompts.messages.empty());
  EXPECT_EQ(m_prompts.messages.back().message, DialogText(295));
}

TEST_F(KeyPageTest, ClosingTheWindow_LeavesNothingHeldAndNoKeyWithheld) {
  ClickKey(kKeyA);
  ChooseItem(kKeyB);
  Press(kKeyA, true);
  // Shutdown while B is held must release it and close both the filter and the device.
  m_window->Shutdown();
  ExpectNothingHeld();
  EXPECT_FALSE(m_filter.IsOpen());
  EXPECT_FALSE(m_device.IsOpen());
}

// Without access to the devices the program asks to set it up, says what is
// missing when that does not help, and keeps every other page working.
class RemappingAccessTest : public MainWindowTest {
 protected:
  // The open error is set before the base SetUp, so the session starts without access.
  void SetUp() override {
    m_filter.SetOpenError("no permission to read /dev/input/event3");
    MainWindowTest::SetUp();
  }
};

TEST_F(RemappingAccessTest, TheSetupIsOffered_AndWhatIsMissingIsSaid) {
  // SetUp here does not stop early itself, so the test checks IsSkipped.
  if (IsSkipped()) return;
  EXPECT_FALSE(m_session->IsRemappingAvailable());
  EXPECT_EQ(m_window->Keys().CurrentProfile(), 1) << "the profiles load all the same";

  m_prompts.messageAnswer = 2;  // not now
  m_window->OfferRemappingSetup();
  EXPECT_EQ(m_setup.Runs(), 0);
  EXPECT_FALSE(m_session->IsRemappingAvailable());

  m_prompts.messageAnswer = 1;  // the setup runs but the access is still missing
  m_window->OfferRemappingSetup();
  m_window->Settle();
  EXPECT_EQ(m_setup.Runs(), 1);
  // Three messages are expected. The last one contains text 1103 and the device path taken from
  // the open error.
  ASSERT_EQ(m_prompts.messages.size(), 3u);
  EXPECT_NE(m_prompts.messages[2].message.find(DialogText(1103)), std::string::npos);
  EXPECT_NE(m_prompts.messages[2].message.find("/dev/input/event3"), std::string::npos);

  // With the error cleared, the next setup run opens the device.
  m_filter.SetOpenError("");  // the setup helps this time
  m_window->OfferRemappingSetup();
  m_window->Settle();
  EXPECT_TRUE(m_session->IsRemappingAvailable());
}

}  // namespace
