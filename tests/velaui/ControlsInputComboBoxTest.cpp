/*
 * Checks the combo box's item list and selection rules, where its drop-down opens, and how picking
 * a row or deactivating the drop-down closes it. Make builds a fresh combo with id 95 on the
 * fixture's dialog, with item data running up from 10. Mouse and activation messages go straight
 * to the drop-down window. Pump then dispatches whatever is queued before the closed state is
 * checked.
 */
#include "ControlsTestFixture.h"
#include "MComboBox.h"

namespace {

using Note = NoteDialog::Note;
using vela::backend::WindowSystem;

// A combo box 160 × 30 at (20, 20) of the dialog at (100, 100).
class ControlsComboBoxTest : public ControlsTest {
 protected:
  // Returns null when the combo cannot be created. Item i gets data 10 + i.
  MComboBox* Make(int items) {
    auto* combo = Create<MComboBox>("MComboBox", 95, CRect(20, 20, 180, 50));
    if (!combo) return nullptr;
    for (int i = 0; i < items; ++i) combo->AddItem("item " + std::to_string(i), 10 + i);
    return combo;
  }
  void Pump() {
    MSG msg;
    while (WindowSystem::Get().PeekMessage(msg)) WindowSystem::Get().Dispatch(msg);
  }
  // Move, press, release, in that order, in the drop-down's client coordinates.
  void DropClick(CComboBoxWnd* drop, CPoint p) {
    drop->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    drop->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    drop->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
};

}  // namespace

TEST_F(ControlsComboBoxTest, ItemsAndSelectionKeepTheirIndexesHonest) {
  MComboBox* combo = Make(3);  // data 10, 11, 12
  ASSERT_NE(combo, nullptr);
  // With three items, index 3 is refused, as is a negative one. Only 0 to 2 succeed.
  EXPECT_EQ(combo->InsertItem(3, "x"), -1) << "past the end";
  EXPECT_EQ(combo->InsertItem(-2, "x"), -1);
  EXPECT_EQ(combo->InsertItem(0, "first", 11), 0);  // data 11 now twice
  EXPECT_EQ(combo->GetItemCount(), 4);

  m_dialog.notes.clear();
  // SelectData returns 1 on a match and picks the lowest index holding the data. Here that is the
  // item just inserted at 0, not item "item 1" at index 2.
  EXPECT_EQ(combo->SelectData(11), 1);
  EXPECT_EQ(combo->GetCurSel(), 0) << "the first item with that data";
  EXPECT_EQ(combo->SelectData(99), 0);
  EXPECT_EQ(combo->GetCurSel(), 0);
  // Four items make 4 out of range, so SetCurSel returns 0 and leaves the selection.
  EXPECT_EQ(combo->SetCurSel(4), 0);
  EXPECT_EQ(combo->SetCurSel(3), 1);
  EXPECT_EQ(combo->GetCurData(), 12);
  EXPECT_TRUE(m_dialog.notes.empty()) << "selecting by code is silent";

  // Removing an item before the selection keeps the same item selected;
  // removing the selected one clears the selection.
  combo->DeleteItem(0);
  // Deleting item 0 shifts the selected item from index 3 to 2.
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->GetCurData(), 12);
  combo->DeleteItem(2);
  EXPECT_EQ(combo->GetCurSel(), -1);
  EXPECT_EQ(combo->GetCurData(), 0);
  // -1 is accepted as "no selection".
  EXPECT_EQ(combo->SetCurSel(-1), 1);
}

TEST_F(ControlsComboBoxTest, DropDownShowsAtMostFiveRowsAndOpensAboveNearTheBottom) {
  const struct {
    int items, height;
  } cases[] = {{6, 150 + 12}, {5, 150 + 12}, {3, 90 + 12}, {0, 12}};
  for (const auto& c : cases) {
    MComboBox* combo = Make(c.items);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->DropDownRect(), CRect(124, 152, 274, 152 + c.height)) << c.items;
    Manager().ClearControls();
  }

  const HWND hwnd = m_dialog.GetSafeHwnd();
  const CRect work = WindowSystem::Get().WorkArea(hwnd);
  // Moving the dialog so the combo sits near the bottom of the work area leaves too little room
  // below it. The 162-pixel drop-down then ends at the combo's top edge.
  WindowSystem::Get().SetWindowRect(hwnd, CRect(work.left, work.bottom - 60, work.left + 300, work.bottom + 140));
  MComboBox* combo = Make(6);
  ASSERT_NE(combo, nullptr);
  const CRect window = WindowSystem::Get().GetWindowRect(hwnd);
  EXPECT_EQ(combo->DropDownRect(),
            CRect(window.left + 20, window.top + 20 - 162, window.left + 180, window.top + 20));
}

TEST_F(ControlsComboBoxTest, PickingARowSelectsItNotifiesAndCloses) {
  MComboBox* combo = Make(3);
  ASSERT_NE(combo, nullptr);
  Click(CPoint(60, 35));
  ASSERT_TRUE(combo->IsOpen());
  CComboBoxWnd* drop = combo->GetDropDown();
  ASSERT_NE(drop, nullptr);
  ASSERT_NE(drop->GetList(), nullptr);
  EXPECT_EQ(drop->GetList()->GetItemCount(), 3);
  EXPECT_EQ(combo->GetState(), MComboBox::kPressed) << "open shows the pressed look";
  m_dialog.notes.clear();

  // y 51 is 6 pixels down, past row 0's 30 pixels, and halfway into row 1.
  DropClick(drop, CPoint(40, 6 + 30 + 15));  // row 1
  Pump();
  // A pick sends code 2 with the chosen index as the third field.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{95, 2, 1, 0}}));
  EXPECT_EQ(combo->GetCurSel(), 1);
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(drop->GetSafeHwnd(), nullptr);
}

TEST_F(ControlsComboBoxTest, ClosingOnDeactivationClearsTheOpenFlagSilently) {
  MComboBox* combo = Make(3);
  ASSERT_NE(combo, nullptr);
  Click(CPoint(60, 35));
  ASSERT_TRUE(combo->IsOpen());
  m_dialog.notes.clear();
  // A WM_NCACTIVATE with wParam 0 closes the drop-down, returns the combo to its normal look and
  // sends no note.
  combo->GetDropDown()->SendMessageW(WM_NCACTIVATE, 0, 0);
  Pump();
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_EQ(combo->GetState(), MComboBox::kNormal);
  EXPECT_TRUE(m_dialog.notes.empty());
  // Opening again replaces the old drop-down; removing the combo with a
  // drop-down open must not call back into it.
  Click(CPoint(60, 35));
  ASSERT_TRUE(combo->IsOpen());
  Manager().ClearControls();
  Pump();
}
