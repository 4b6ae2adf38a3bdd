/*
 * Exercises DListBox: inserting, finding and changing rows, the notes that presses, releases and
 * right clicks send, row painting, in-place renaming, swapping and deleting. It also covers a page
 * that empties or removes the list from inside a notification. Make gives the rows data 100, 101,
 * 102 in order, so FindItemData(102) names the third row. Rename turns editing on, selects the row
 * and opens the field. Looping tests clear the controls after each case.
 */
#include "CRecordList.h"
#include "DListBox.h"
#include "ListsTestFixture.h"
#include "MTabLayout.h"

namespace {

using Note = NoteDialog::Note;

constexpr UINT kId = 207;
// Five rows of 32 pixels fit.
constexpr CRect kRect{10, 10, 260, 170};
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr ARGB kSelect = 0xFF285055;

class ListBoxTest : public ListsTest {
 protected:
  DListBox* Make(std::vector<std::string> names, MObject* parent = nullptr) {
    DListBox* list = Add<DListBox>(kId, kRect, parent);
    long data = 100;
    for (const auto& name : names) list->AddString(name, data++, 0);
    return list;
  }
  // Renaming the selected row: the field opens with the caret at the end.
  void Rename(DListBox* list, int row) {
    list->EnableEdit(1);
    list->SetCurSel(row);
    list->ShowEdit();
  }
  static std::vector<std::string> Texts(DListBox* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i));
    return texts;
  }
};

}  // namespace

TEST_F(ListBoxTest, InsertStringTakesAnIndexUpToTheLastRowAndZeroOnAnEmptyList) {
  DListBox* list = Make({});
  EXPECT_EQ(list->InsertString(0, "first", 0, 1), 0) << "0 appends to an empty list";
  EXPECT_EQ(list->InsertString(1, "x", 0, 0), -1) << "past the last row";
  EXPECT_EQ(list->AddString("second"), 1);
  EXPECT_EQ(list->AddString("third", 3L, 1), 2);
  list->SetCurSel(1);
  // Traced from first, second, third with row 1 selected: 5 and 3 are past the last row and -2 is
  // invalid, so each returns -1. Index 1 inserts before second and pushes the selection to 2, -1
  // appends at 4, and 0 prepends and pushes the selection to 3. Six rows of 32 pixels in a
  // 160-pixel box end scrolled by 32.
  const struct {
    int index, result;
  } cases[] = {{5, -1}, {3, -1}, {-2, -1}, {1, 1}, {-1, 4}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(list->InsertString(c.index, "new", 0, 9), c.result) << c.index;
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"new", "first", "new", "second", "third", "new"}));
  EXPECT_EQ(list->GetCurSel(), 3) << "the selection stays on its row";
  // Row 4 is third, which was added with icon state 1.
  EXPECT_EQ(list->GetItemIconState(4), 1);
  EXPECT_EQ(list->GetScrollPos(), 6 * 32 - 160) << "an insertion scrolls to the end";
}

TEST_F(ListBoxTest, RowsAreFoundAndChangedByTextAndData) {
  DListBox* list = Make({"Profile 1", "Profile 2", "Profile 2"});
  EXPECT_EQ(list->FindString("Profile 2"), 1) << "the first of two";
  EXPECT_EQ(list->FindString("profile 2"), -1) << "case counts";
  EXPECT_EQ(list->FindItemData(102), 2);
  EXPECT_EQ(list->FindItemData(7), -1);
  EXPECT_EQ(list->SetItemData(0, 7), 1);
  EXPECT_EQ(list->SetItemData(3, 8), 0);
  EXPECT_EQ(list->GetItemData(0), 7);
  EXPECT_EQ(list->GetItemData(-1), 0);
  EXPECT_EQ(list->ModifyItemString(2, "Profile 3"), 1);
  EXPECT_EQ(list->ModifyItemString(3, "x"), 0);
  EXPECT_EQ(list->GetItemText(2), "Profile 3");
  EXPECT_EQ(list->GetItemText(9), "");

  EXPECT_EQ(list->GetCurData(), 0) << "no selection";
  EXPECT_EQ(list->SetCurData(102), 2);
  EXPECT_EQ(list->GetCurData(), 102);
  EXPECT_EQ(list->SetCurData(555), -1);
  EXPECT_EQ(list->GetCurSel(), 2) << "a value no row has keeps the selection";
  // Rows are 32 pixels tall starting at the box's top of 10, so row 1 spans 42 to 74. A row past
  // the end gives an empty rect.
  EXPECT_EQ(list->GetItemRect(1), CRect(10, 42, 260, 74));
  EXPECT_EQ(list->GetItemRect(3), CRect());
}

TEST_F(ListBoxTest, PressAndReleaseReportTheRowAndARightClickBelowTheRowsReportsMinusOne) {
  DListBox* list = Make({"a", "b", "c"});
  Click(InRow(list, 1, 100));
  EXPECT_EQ(list->GetCurSel(), 1);
  Click(CPoint(100, 150));  // below the rows: nothing to report
  EXPECT_EQ(list->GetCurSel(), 1);
  RightClick(InRow(list, 2, 100));
  EXPECT_EQ(list->GetCurSel(), 2);
  RightClick(CPoint(100, 150));
  EXPECT_EQ(list->GetCurSel(), -1);
  // On a row, a press sends code 1, a release code 2 and a right click code 5, each with the row's
  // index. Below the rows a click sends nothing, while a right click sends code 5 with kNone and
  // clears the selection.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 1, 1, 0}, {kId, 2, 1, 0}, {kId, 5, 2, 0}, {kId, 5, kNone, 0}}));
}

TEST_F(ListBoxTest, RowsShowTheSelectedIconFrameAndTheFills) {
  Strip("icon.png", 10, 10, {kRed, kGreen});
  DListBox* list = Make({"a", "b", "c"});
  ASSERT_EQ(list->SetImage("icon.png", 2), 1);
  list->SetHoverColor(kBlue);
  list->SetCurSel(0);
  Move(InRow(list, 2, 150));
  Paint();
  // The 10 × 10 icon sits centred in the 50-pixel column of each row.
  for (int row = 0; row < 3; ++row) {
    const CRect r = list->GetItemRect(row);
    // The icon is centred: (50 - 10) / 2 = 20 across and (32 - 10) / 2 = 11 down. The selected row
    // shows the strip's second frame, green, and the other rows the first, red.
    const CRect icon(r.left + 20, r.top + 11, r.left + 30, r.top + 21);
    EXPECT_EQ(Count(icon, row == 0 ? kGreen : kRed), 100) << row;
  }
  EXPECT_EQ(Pixel(15, 15), kSelect) << "the selected row is filled";
  EXPECT_EQ(Pixel(15, 80), kBlue) << "so is the hovered one";
  EXPECT_EQ(Pixel(15, 50), kBack);
  Move(InRow(list, 0, 150));
  Paint();
  EXPECT_EQ(Pixel(15, 15), kSelect) << "the selection's fill wins over the hover's";
}

TEST_F(ListBoxTest, RenamingCommitsOnEnterOrFocusLossAndEscapeRevertsIt) {
  const struct {
    const char* name;
    std::u32string typed;
    std::function<void()> end;
    std::string text;
    bool note;
  } cases[] = {
      {"Enter", U"X", [this] { Key(VK_RETURN); }, "MacrX", true},
      {"focus loss", U"Y", [this] { Click(CPoint(550, 300)); }, "MacrY", true},
      {"Escape", U"Z", [this] { Key(VK_ESCAPE); }, "Macro", false},
      {"same text", U"o", [this] { Key(VK_RETURN); }, "Macro", false},
      {"ten characters at most", U"0123456789", [this] { Key(VK_RETURN); }, "Macr012345", true},
  };
  for (const auto& c : cases) {
    DListBox* list = Make({"Other", "Macro"});
    Rename(list, 1);
    ASSERT_TRUE(Editing(list)) << c.name;
    EXPECT_EQ(list->GetEditWindow()->GetEditText(), "Macro");
    m_dialog.notes.clear();
    // Backspace takes the o off Macro, so typed text lands after Macr. The field keeps ten
    // characters at most, which turns Macr plus 0123456789 into Macr012345. Escape, or a result
    // equal to the old name, sends no code-29 note.
    Key(VK_BACK);
    Type(c.typed);
    c.end();
    EXPECT_FALSE(Editing(list)) << c.name;
    EXPECT_EQ(list->GetItemText(1), c.text) << c.name;
    const std::vector<Note> expected = c.note ? std::vector<Note>{{kId, 29, 0, 1}} : std::vector<Note>{};
    EXPECT_EQ(m_dialog.notes, expected) << c.name;
    Manager().ClearControls();
  }
}

TEST_F(ListBoxTest, ANameLongerThanTheFieldStaysUnlessTheUserChangesIt) {
  DListBox* list = Make({"A name of twenty-six chars"});
  Rename(list, 0);
  // The field holds only the first ten of the 26 characters, and Enter with no change keeps the
  // full name and sends nothing. Once the limit is 30 the whole name fits, and the typed character
  // is appended.
  EXPECT_EQ(list->GetEditWindow()->GetEditText(), "A name of ");
  Key(VK_RETURN);
  EXPECT_EQ(list->GetItemText(0), "A name of twenty-six chars");
  EXPECT_TRUE(m_dialog.notes.empty());
  list->SetEditLimit(30);
  Rename(list, 0);
  Type(U"!");
  Key(VK_RETURN);
  EXPECT_EQ(list->GetItemText(0), "A name of twenty-six chars!");
}

TEST_F(ListBoxTest, AnEmptyNameReachesThePageWhichDecides) {
  DListBox* list = Make({"Macro"});
  Rename(list, 0);
  for (int i = 0; i < 5; ++i) Key(VK_BACK);
  Key(VK_RETURN);
  // Five Backspaces empty Macro. The list stores the empty name and still sends the code-29 note.
  EXPECT_EQ(list->GetItemText(0), "");
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 29, 0, 0}}));
}

TEST_F(ListBoxTest, RenamingNeedsEditingEnabledAndASelection) {
  DListBox* list = Make({"a", "b"});
  // Each blocked attempt shows as GetEditIndex staying -1: editing off, no selection, and a
  // disabled list all keep the field closed.
  list->SetCurSel(0);
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "off by default";
  list->EnableEdit(1);
  list->SetCurSel(-1);
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "no selection";
  list->SetCurSel(1);
  list->SetEnabled(0);
  list->ShowEdit();
  EXPECT_EQ(list->GetEditIndex(), -1) << "disabled";
  list->SetEnabled(1);
  list->ShowEdit();
  EXPECT_TRUE(Editing(list));
  list->EnableEdit(0);
  EXPECT_FALSE(Editing(list)) << "turning editing off ends the edit";
}

TEST_F(ListBoxTest, TheFieldStandsOnTheMarkerOverTheRowBeingRenamed) {
  Strip("mark.png", 20, 20, {kBlue});
  DListBox* list = Make({"Alpha", "Beta"});
  ASSERT_EQ(list->SetEditImage("mark.png", 1), 1);
  EXPECT_EQ(list->SetEditImage("missing.png", 1), 0);
  Rename(list, 0);
  // Right of the icon column to 10 pixels before the edge; 14 + 6 high,
  // one pixel above the row's centre.
  const CRect field = list->GetEditWindow()->GetRect();
  // Worked out: the icon column ends at 10 + 50 = 60, and the right edge is 260 - 10 = 250. Row
  // 0's centre is 10 + 16 = 26, one pixel above is 25, and 20 high around that gives 15 to 35.
  EXPECT_EQ(field, CRect(60, 15, 250, 35));
  Paint();
  EXPECT_EQ(Pixel(61, 16), kBlue) << "the marker's corner";
  EXPECT_EQ(Pixel(240, 25), ColorRefToARGB(DListBox::kEditBackColour)) << "the field's ground";
  Key(VK_ESCAPE);
  Paint();
  EXPECT_EQ(Count(field, kBlue), 0) << "the marker goes with the field";
}

TEST_F(ListBoxTest, RowsMoveBySwapAndDeleteLeavesNoDanglingSelection) {
  DListBox* list = Make({"a", "b", "c"});
  list->SwapItem(0, 2);
  // Index 3 is past the last row, so this swap leaves the list as the first swap made it.
  list->SwapItem(1, 3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(list->GetItemData(0), 102) << "the data moves with its row";
  list->SetCurSel(2);
  EXPECT_EQ(list->DeleteItem(3), 0);
  // Deleting the selected row resets the selection to -1, and GetCurData then returns 0, as it
  // does with no selection.
  EXPECT_EQ(list->DeleteItem(2), 1);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetCurData(), 0);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->SetCurSel(0), 0);
}

TEST_F(ListBoxTest, APageMayEmptyOrRemoveAListFromInsideItsNotifications) {
  // The page reacts to one notification by emptying the list, or by
  // removing it. A gesture takes its points before it starts: once removed,
  // the list is gone when the message that removed it ends.
  auto listBox = [this](MObject* page) -> MRowList* { return Make({"a", "b"}, page); };
  const struct {
    const char* name;
    UINT code;
    std::function<MRowList*(MObject*)> make;
    std::function<void(MRowList*)> gesture;
  } cases[] = {
      {"list box press", 1, listBox, [this](MRowList* l) { Click(InRow(l, 1, 100)); }},
      {"list box release", 2, listBox, [this](MRowList* l) { Click(InRow(l, 1, 100)); }},
      {"list box right click", 5, listBox, [this](MRowList* l) { RightClick(InRow(l, 0, 100)); }},
      {"list box rename", 29, listBox,
       [this](MRowList* l) {
         Rename(static_cast<DListBox*>(l), 1);
         Type(U"z");
         Key(VK_RETURN);
       }},
      {"record list delay edit ended by the wheel", 29,
       [this](MObject* page) -> MRowList* {
         auto* list = Add<CRecordList>(kId, CRect(10, 10, 450, 215), page);
         for (int i = 0; i < 8; ++i) list->AddString("k", 2, 65, 5);
         return list;
       },
       [this](MRowList* l) {
         // The delay column starts at CRecordList::kDelayLeft. Clicking row 6 there opens its
         // field, and a wheel turn over the name column ends that edit with code 29.
         const CPoint delay = InRow(l, 6, CRecordList::kDelayLeft + 60), name = InRow(l, 6, 60);
         Click(delay);
         Type(U"1");
         Wheel(name, 120);
       }},
  };
  for (const bool remove : {false, true}) {
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (remove ? ", list removed" : ", list emptied");
      ReactingParent page;
      page.dialog = &m_dialog;
      MRowList* list = c.make(&page);
      int reactions = 0;
      page.onNote = [&](UINT code) {
        // The reactions counter lets the page act on the first matching note only. Later notes
        // from the same gesture then reach a list that is already empty or removed.
        if (code != c.code || reactions++) return;
        if (remove) {
          Manager().RemoveControl(list);
        } else if (auto* box = dynamic_cast<DListBox*>(list)) {
          box->DeleteAllItems();
        } else {
          static_cast<CRecordList*>(list)->DeleteAllItems();
        }
      };
      c.gesture(list);
      EXPECT_EQ(reactions, 1) << name;
      if (!remove) {
        // An emptied list must have dropped its selection, its edit row and, after a fresh move
        // and paint, its hover.
        EXPECT_EQ(list->GetItemCount(), 0) << name;
        EXPECT_EQ(list->GetCurSel(), -1) << name;
        EXPECT_EQ(list->GetEditIndex(), -1) << name;
        // It goes on working.
        Move(CPoint(100, 30));
        Paint();
        EXPECT_EQ(list->GetHoverIndex(), -1) << name;
      }
      page.onNote = nullptr;
      Manager().ClearControls();
    }
  }
}
