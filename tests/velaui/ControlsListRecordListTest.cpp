/*
 * Tests the record list control through a fixture that adds it to a test dialog, paints it, and
 * drives it with pointer, wheel and key input. Checks then read back rows, pixels, scroll state
 * and the notes the dialog records. Each row holds a name, an event type shown as action text, a
 * value and a delay. Pressing the delay column opens an inline field, and committing it sends a
 * code 29 note with the row in the last field. Tests that loop over cases clear the manager's
 * controls after each pass, so the next list is built afresh under the same id.
 */
#include "CRecordList.h"
#include "ListsTestFixture.h"
#include "MTabLayout.h"

namespace {

using Note = NoteDialog::Note;

constexpr UINT kId = 242;
// Five rows of 41 pixels fit; a sixth brings the scroll bar.
constexpr CRect kRect{10, 10, 450, 215};
// Colour of the outline round a selected or hovered row; the checks count pixels of exactly this
// value.
constexpr ARGB kOutline = 0xFF285055;

class RecordListTest : public ListsTest {
 protected:
  // Row i gets the name "Key i", type 2 for even i and 3 for odd i, value 65 + i and delay 100 +
  // i, so row 3 has type 3 and delay 103, which the edit tests read back as "103".
  CRecordList* Make(int rows, MObject* parent = nullptr) {
    CRecordList* list = Add<CRecordList>(kId, kRect, parent);
    for (int i = 0; i < rows; ++i) list->AddString("Key " + std::to_string(i), 2 + i % 2, 65 + i, 100 + i);
    return list;
  }
  // Press points in the delay column and in the name column of a row, found through InRow.
  static CPoint Delay(CRecordList* list, int row) { return InRow(list, row, CRecordList::kDelayLeft + 60); }
  static CPoint Name(CRecordList* list, int row) { return InRow(list, row, 80); }
  static int DelayOf(CRecordList* list, int row) { return list->GetRecordItems().at(row)->delay; }
  // Lit (text) pixels of a column of a row, inside any outline.
  int TextPixels(CRecordList* list, int row, int left, int width) {
    const CRect r = list->GetItemRect(row);
    // The box is inset one pixel on every side so an outline never counts; a 41-pixel row gives 39
    // pixel rows, and every pixel that is not kBack counts as text.
    const CRect box(r.left + left + 1, r.top + 1, r.left + left + width - 1, r.bottom - 1);
    return box.Width() * box.Height() - Count(box, kBack);
  }
};

}  // namespace

TEST_F(RecordListTest, PagesCreateTheListByNameAndDialogsDoNot) {
  // A plain dialog refuses the class name and returns null, while a tab page below builds the
  // control.
  EXPECT_EQ(m_dialog.CreateControl("CRecordList", kId, kRect, "", 1, 1), nullptr);
  auto* page = Create<MTabLayout>("MTabLayout", 50, CRect(0, 0, 600, 320));
  ASSERT_NE(page, nullptr);
  MControl* list = page->CreateControl("CRecordList", kId, kRect, "", 1, 1);
  ASSERT_NE(dynamic_cast<CRecordList*>(list), nullptr);
  EXPECT_EQ(std::string(list->GetClassNameW()), "CRecordList");
}

TEST_F(RecordListTest, RowsShowNameActionAndDelayWithTheSelectionOutlined) {
  CRecordList* list = Add<CRecordList>(kId, kRect);
  list->AddString("Alpha", 2, 65, 10);
  list->AddString("Beta", 3, 66, 20);
  list->AddString("Gamma", 7, 67, 30);
  // Types 2 and 3 have action text; any other type, such as 0 here or 7 for Gamma, gives an empty
  // string, so row 2 draws nothing in the action column.
  EXPECT_STREQ(CRecordList::ActionText(2), "Key Down");
  EXPECT_STREQ(CRecordList::ActionText(3), "Key Up");
  EXPECT_STREQ(CRecordList::ActionText(0), "");
  ASSERT_EQ(list->SetCurSel(1), 1);
  Paint();
  for (int row = 0; row < 3; ++row) {
    EXPECT_GT(TextPixels(list, row, CRecordList::kNameLeft, CRecordList::kNameWidth), 0) << row;
    EXPECT_GT(TextPixels(list, row, CRecordList::kDelayLeft, CRecordList::kDelayWidth), 0) << row;
    EXPECT_EQ(TextPixels(list, row, CRecordList::kActionLeft, CRecordList::kActionWidth) > 0, row < 2)
        << "an event of another kind has no action text, row " << row;
  }
  // A one-pixel outline round the selected row (41 high, 440 wide less
  // the pixel the outline keeps from the right edge), none round the others.
  const CRect selected = list->GetItemRect(1);
  // Three rows show no scroll bar, so the list is 440 wide (10 to 450) and the top edge up to
  // right - 1 holds 439 outline pixels; the left edge holds all 41.
  EXPECT_EQ(Count(CRect(selected.left, selected.top, selected.right - 1, selected.top + 1), kOutline), 439);
  EXPECT_EQ(Count(CRect(selected.left, selected.top, selected.left + 1, selected.bottom), kOutline), 41);
  // The inner area, one pixel in from each edge, holds none.
  EXPECT_EQ(Count(CRect(selected.left + 1, selected.top + 1, selected.right - 2, selected.bottom - 1), kOutline), 0);
  EXPECT_EQ(Count(list->GetItemRect(0), kOutline), 0);
}

TEST_F(RecordListTest, AddingScrollsToTheNewestRowAndTheDelayOfTheLastRowCanBePatched) {
  CRecordList* list = Make(0);
  // With no rows there is nothing to patch and the call returns false.
  EXPECT_FALSE(list->UpdateDelayTime(5)) << "no last row";
  for (int i = 0; i < 5; ++i) list->AddString("k", 2, 65, 0);
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible()) << "five rows fit";
  EXPECT_EQ(list->GetScrollPos(), 0);
  EXPECT_EQ(list->AddString("sixth", 3, 65, 0), 5);
  EXPECT_TRUE(list->GetScrollVertical()->IsVisible());
  // Six rows of 41 are 246 pixels in a 205-pixel list, so adding the sixth scrolls to 246 - 205 =
  // 41, one full row, leaving rows 1 to 5 in view.
  EXPECT_EQ(list->GetScrollPos(), 6 * 41 - 205);
  EXPECT_EQ(list->GetFirstVisible(), 1);
  EXPECT_EQ(list->GetLastVisible(), 5);
  // The newest row ends at the list's bottom edge and is narrowed by the scroll bar now shown.
  EXPECT_EQ(list->GetItemRect(5), CRect(10, 215 - 41, 450 - MPanel::kBarThickness, 215));

  // Only the last row's delay changes; row 4 keeps its 0.
  EXPECT_TRUE(list->UpdateDelayTime(123));
  EXPECT_EQ(DelayOf(list, 5), 123);
  EXPECT_EQ(DelayOf(list, 4), 0);
  const RecordItem& last = *list->GetRecordItems().back();
  EXPECT_EQ(last.text, "sixth");
  EXPECT_EQ(last.type, 3);
  EXPECT_EQ(last.value, 65);
}

TEST_F(RecordListTest, SetCurSelTakesMinusOneUpToTheLastRow) {
  CRecordList* list = Make(3);
  const struct {
    int index, result, selection;
  } cases[] = {{1, 1, 1}, {-2, 0, 1}, {3, 0, 1}, {2, 1, 2}, {-1, 1, -1}, {0, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(list->SetCurSel(c.index), c.result) << c.index;
    EXPECT_EQ(list->GetCurSel(), c.selection) << c.index;
  }
}

TEST_F(RecordListTest, PressesSelectAndReportTheRowOrMinusOne) {
  CRecordList* list = Make(3);
  Click(Name(list, 1));
  EXPECT_EQ(list->GetCurSel(), 1);
  Click(CPoint(60, 200));  // below the last row
  EXPECT_EQ(list->GetCurSel(), -1);
  RightClick(Name(list, 2));
  EXPECT_EQ(list->GetCurSel(), 2);
  RightClick(CPoint(60, 200));
  EXPECT_EQ(list->GetCurSel(), -1) << "the selection follows the right button too";
  // Left presses note code 1 with the row or kNone in the third field; a right press notes code 5
  // with the row, and a right press below the rows clears the selection but adds no note.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 1, 1, 0}, {kId, 1, kNone, 0}, {kId, 5, 2, 0}}));

  // Disabled, the list ignores both buttons, so the selection stays at the -1 left by the last
  // right press.
  list->SetEnabled(0);
  m_dialog.notes.clear();
  Click(Name(list, 0));
  RightClick(Name(list, 0));
  EXPECT_TRUE(m_dialog.notes.empty()) << "a disabled list takes no presses";
  EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_F(RecordListTest, HoverFollowsThePointerOverRowsOnly) {
  // Eight rows need 328 pixels, so the scroll bar is shown, which the move over its area below
  // relies on.
  CRecordList* list = Make(8);
  list->SetCurSel(-1);
  list->GetScrollVertical()->SetPos(0);
  Move(Name(list, 2));
  EXPECT_EQ(list->GetHoverIndex(), 2);
  Paint();
  const CRect hovered = list->GetItemRect(2);
  // The hovered row gets the same 41-pixel left outline as a selected one, though nothing is
  // selected.
  EXPECT_EQ(Count(CRect(hovered.left, hovered.top, hovered.left + 1, hovered.bottom), kOutline), 41);
  Move(CPoint(kRect.right - 3, hovered.top + 5));
  EXPECT_EQ(list->GetHoverIndex(), -1) << "over the scroll bar";
  Move(Name(list, 3));
  Move(CPoint(550, 300));
  EXPECT_EQ(list->GetHoverIndex(), -1) << "outside the list";
}

TEST_F(RecordListTest, TheDelayIsEditedInPlaceAndCommittedByEnterFocusLossOrWheel) {
  const struct {
    const char* name;
    std::function<void(CRecordList*)> end;
  } ways[] = {
      {"Enter", [this](CRecordList*) { Key(VK_RETURN); }},
      {"a press elsewhere", [this](CRecordList*) { Click(CPoint(550, 300)); }},
      {"a press on another row", [this](CRecordList* l) { Click(Name(l, 2)); }},
      {"the wheel", [this](CRecordList* l) { Wheel(Name(l, 2), -120); }},
  };
  // Each way gets a fresh list of eight rows with delays 100 to 107.
  for (const auto& way : ways) {
    CRecordList* list = Make(8);
    list->GetScrollVertical()->SetPos(41);  // rows 1 to 5 in view
    Click(Delay(list, 3));
    ASSERT_TRUE(Editing(list)) << way.name;
    EXPECT_EQ(list->GetEditIndex(), 3);
    EXPECT_EQ(list->GetCurSel(), 3);
    // The field opens with the row's delay, 100 + 3.
    EXPECT_EQ(list->GetEditWindow()->GetEditText(), "103");
    Erase(3);
    // After the three digits are erased, the typed 2x5-0 keeps only its digits, so the commit
    // stores 250 whichever way the edit ends.
    Type(U"2x5-0");
    way.end(list);
    EXPECT_FALSE(Editing(list)) << way.name;
    EXPECT_EQ(DelayOf(list, 3), 250) << way.name << ": digits only";
    ASSERT_FALSE(m_dialog.notes.empty()) << way.name;
    // notes[0] is the press that opened the field; the commit note, code 29 with the row in the
    // last field, comes next, ahead of any note from a press that ended the edit.
    EXPECT_EQ(m_dialog.notes[1], (Note{kId, 29, 0, 3})) << way.name;
    m_dialog.notes.clear();
    // Removes the list so the next way starts with a new one under the same id.
    Manager().ClearControls();
  }
}

TEST_F(RecordListTest, AnEditThatKeepsTheNumberSendsNothingAndAnEmptyOneCommitsTen) {
  const struct {
    const char* name;
    std::u32string typed;
    UINT endKey;
    int delay;
    bool note;
  } cases[] = {
      {"same number", U"101", VK_RETURN, 101, false},
      {"emptied", U"", VK_RETURN, 10, true},
      {"five digits at most", U"1234567", VK_RETURN, 12345, true},
      {"leading zeros", U"0042", VK_RETURN, 42, true},
      {"Escape cancels", U"999", VK_ESCAPE, 101, false},
  };
  // Each case opens row 1 (delay 101), clears it and types: the same number or Escape keeps 101
  // and sends no note; an empty field stores 10; more than five digits keep the first five, 12345;
  // leading zeros drop, so 0042 gives 42.
  for (const auto& c : cases) {
    CRecordList* list = Make(3);
    Click(Delay(list, 1));
    ASSERT_TRUE(Editing(list)) << c.name;
    // Cleared after the opening press so only the commit note, if any, is compared.
    m_dialog.notes.clear();
    Erase(3);
    Type(c.typed);
    Key(c.endKey);
    EXPECT_FALSE(Editing(list)) << c.name;
    EXPECT_EQ(DelayOf(list, 1), c.delay) << c.name;
    const std::vector<Note> expected = c.note ? std::vector<Note>{{kId, 29, 0, 1}} : std::vector<Note>{};
    EXPECT_EQ(m_dialog.notes, expected) << c.name;
    Manager().ClearControls();
  }
}

TEST_F(RecordListTest, ADelayLongerThanTheFieldStaysUnlessTheUserChangesIt) {
  CRecordList* list = Add<CRecordList>(kId, kRect);
  list->AddString("A", 2, 65, 123456);
  // The stored 123456 is shown cut to five digits, but Enter with the text unchanged keeps the
  // full value and sends no code 29 note; the first two notes are the presses only.
  Click(Delay(list, 0));
  EXPECT_EQ(list->GetEditWindow()->GetEditText(), "12345") << "cut to five digits";
  Key(VK_RETURN);
  EXPECT_EQ(DelayOf(list, 0), 123456);
  Click(Delay(list, 0));
  // Backspace drops the 5 and typing 0 gives 12340, which differs from the shown text and is
  // stored.
  Key(VK_BACK);
  Type(U"0");
  Key(VK_RETURN);
  EXPECT_EQ(DelayOf(list, 0), 12340);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 1, 0, 0}, {kId, 1, 0, 0}, {kId, 29, 0, 0}}));
}

TEST_F(RecordListTest, APressInsideTheOpenFieldKeepsEditingAndAPressOutsideTheDelayColumnOpensNothing) {
  CRecordList* list = Make(3);
  Click(Name(list, 1));
  EXPECT_EQ(list->GetEditIndex(), -1) << "the name column is not edited";
  Click(Delay(list, 1));
  ASSERT_TRUE(Editing(list));
  Type(U"7");
  const CRect field = list->GetEditWindow()->GetRect();
  m_dialog.notes.clear();
  // A press 8 pixels into the open field moves the caret to the start instead of closing the
  // field.
  Click(CPoint(field.left + 8, (field.top + field.bottom) / 2));
  EXPECT_TRUE(Editing(list)) << "the press placed the caret";
  EXPECT_EQ(list->GetEditWindow()->GetCaret(), 0u);
  Type(U"9");
  // The field held 1017 after 7 was typed at the end of 101, so 9 at the caret gives 91017.
  EXPECT_EQ(list->GetEditWindow()->GetEditText(), "91017");
  EXPECT_TRUE(m_dialog.notes.empty()) << "the field's own notes stay in the list";
  Key(VK_RETURN);
  EXPECT_EQ(DelayOf(list, 1), 91017);
}

TEST_F(RecordListTest, TheWheelScrollsTenStepsWhenTheRowsDoNotFit) {
  CRecordList* few = Make(5);
  // Five rows fill exactly 205 pixels, so there is nothing to scroll.
  Wheel(Name(few, 0), -120);
  EXPECT_EQ(few->GetScrollPos(), 0) << "all rows fit";
  Manager().ClearControls();

  // Twenty rows scroll to the end as they are added: 20 × 41 - 205 = 615.
  CRecordList* list = Make(20);
  const int end = list->GetScrollPos();
  ASSERT_EQ(end, 20 * 41 - 205);
  const int step = list->GetScrollVertical()->GetStep();
  EXPECT_EQ(step, 4) << "a tenth of a row";
  Wheel(CPoint(60, 100), 120);
  // A wheel delta of +120 scrolls up ten steps: 615 - 40 = 575.
  EXPECT_EQ(list->GetScrollPos(), end - 10 * step);
  // A delta of -240 would move 80 pixels down, past the end, so the position stops at 615.
  Wheel(CPoint(60, 100), -240);
  EXPECT_EQ(list->GetScrollPos(), end) << "held at the end";
  EXPECT_EQ(list->GetHoverIndex(), list->RowAt(CPoint(60, 100))) << "the row now under the pointer";
  list->GetScrollVertical()->SetPos(0);
  Wheel(CPoint(60, 100), 120);
  EXPECT_EQ(list->GetScrollPos(), 0) << "held at the start";
}

TEST_F(RecordListTest, DraggingTheThumbScrollsTheRowsAndPassesTheBarsPositionOn) {
  CRecordList* list = Make(20);
  // Scrolled to the top so the thumb has room to move down.
  list->GetScrollVertical()->SetPos(0);
  Paint();
  const CRect thumb = list->GetScrollVertical()->GetThumbRect();
  const CPoint grip(thumb.left + 3, thumb.top + 5);
  // The thumb is pressed, dragged 60 pixels down and released at the same point.
  Move(grip);
  Down(grip);
  Move(CPoint(grip.x, grip.y + 60));
  Up(CPoint(grip.x, grip.y + 60));
  const int pos = list->GetScrollPos();
  EXPECT_GT(pos, 0);
  EXPECT_EQ(list->GetUpdate(), 0) << "the rows are drawn again at their new place";
  ASSERT_FALSE(m_dialog.notes.empty());
  // The last note carries id 1 and code 8 with the new position in the third field, rather than
  // the list's id.
  EXPECT_EQ(m_dialog.notes.back(), (Note{1, 8, static_cast<WPARAM>(pos), 0}));
}

TEST_F(RecordListTest, DeletingClearsHoverAndSelectionAndEndsAnEditOfTheDeletedRow) {
  CRecordList* list = Make(4);
  // Indexes -1 and 4 lie outside four rows; each returns 0 and removes nothing.
  EXPECT_EQ(list->DeleteItem(-1), 0);
  EXPECT_EQ(list->DeleteItem(4), 0);
  Move(Name(list, 2));
  // Hover and selection both point at row 2 before it is deleted.
  list->SetCurSel(2);
  EXPECT_EQ(list->DeleteItem(2), 1);
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetHoverIndex(), -1);
  // Rows below move up: index 2 now holds the former row 3.
  EXPECT_EQ(list->GetRecordItems()[2]->text, "Key 3");

  // An edit of a row below the deleted one moves up with its row.
  Click(Delay(list, 2));
  ASSERT_TRUE(Editing(list));
  list->DeleteItem(0);
  EXPECT_EQ(list->GetEditIndex(), 1);
  // The field sits at the row top plus (41 - 14) / 2 - 3 = 10 and keeps that offset as its row
  // moves.
  EXPECT_EQ(list->GetEditWindow()->GetRect().top, list->GetItemRect(1).top + (41 - 14) / 2 - 3);
  // Deleting the edited row drops the edit without a note.
  m_dialog.notes.clear();
  Erase(3);
  Type(U"5");
  // The typed 5 goes with the row, so no code 29 note is sent.
  list->DeleteItem(1);
  EXPECT_FALSE(Editing(list));
  EXPECT_TRUE(m_dialog.notes.empty());

  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  // With no rows, both visible-row bounds are -1.
  EXPECT_EQ(list->GetFirstVisible(), -1);
  EXPECT_EQ(list->GetLastVisible(), -1);
  EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
}

TEST_F(RecordListTest, SwappedRowsShowOnlyAfterTheNextRepaint) {
  CRecordList* list = Add<CRecordList>(kId, kRect);
  // One W and ten W give names with clearly different pixel counts, which tells the rows apart on
  // screen.
  list->AddString("W", 2, 0, 1);
  list->AddString("WWWWWWWWWW", 2, 0, 1);
  Paint();
  const int shortName = TextPixels(list, 0, 0, CRecordList::kNameWidth);
  const int longName = TextPixels(list, 1, 0, CRecordList::kNameWidth);
  ASSERT_LT(shortName, longName);
  list->SwapItem(0, 1);
  // Swapping a row with itself, and with index 2 of two rows, leaves the order the first swap
  // made.
  list->SwapItem(0, 0);
  list->SwapItem(0, 2);
  EXPECT_EQ(list->GetRecordItems()[0]->text, "WWWWWWWWWW");
  // The swap changed the data but asked for no repaint, so OnPaint reports nothing to draw.
  EXPECT_FALSE(Manager().OnPaint()) << "no repaint was asked for";
  list->SetCurSel(0);  // what the editor does after moving a row
  ASSERT_TRUE(Manager().OnPaint());
  // After the repaint each row shows the other's name, pixel count for pixel count.
  EXPECT_EQ(TextPixels(list, 0, 0, CRecordList::kNameWidth), longName);
  EXPECT_EQ(TextPixels(list, 1, 0, CRecordList::kNameWidth), shortName);
}

TEST_F(RecordListTest, TenThousandRowsLayOutOnlyTheRowsInView) {
  // Adding 10000 rows leaves the list scrolled to the end, so the last five rows fill the view.
  CRecordList* list = Make(10000);
  EXPECT_EQ(list->GetLastVisible(), 9999);
  EXPECT_EQ(list->GetFirstVisible(), 9999 - 4);
  // Row 5000 begins at 41 × 5000; 20 more pixels scroll part of it out, so its top sits at
  // kRect.top - 20 = -10 and rows 5000 to 5005 share the 205 pixels.
  list->GetScrollVertical()->SetPos(41 * 5000 + 20);
  EXPECT_EQ(list->GetFirstVisible(), 5000);
  EXPECT_EQ(list->GetLastVisible(), 5005) << "the sixth row peeks in at the bottom";
  EXPECT_EQ(list->RowAt(CPoint(60, kRect.top)), 5000);
  EXPECT_EQ(list->GetItemRect(5000).top, kRect.top - 20);
  // Presses map to rows through the scroll offset, so pressing row 5002 on screen selects that
  // row.
  Click(Name(list, 5002));
  EXPECT_EQ(list->GetCurSel(), 5002);
}

TEST_F(RecordListTest, TheListIsEditedThroughAPageLikeThePrograms) {
  auto* page = Create<MTabLayout>("MTabLayout", 50, CRect(0, 0, 600, 320));
  ASSERT_NE(page, nullptr);
  auto* list = dynamic_cast<CRecordList*>(page->CreateControl("CRecordList", kId, kRect, "", 1, 1));
  ASSERT_NE(list, nullptr);
  list->AddString("A", 2, 65, 30);
  Click(Delay(list, 0));
  ASSERT_TRUE(Editing(list));
  const CRect field = list->GetEditWindow()->GetRect();
  // A press 8 pixels from the field's right end leaves the caret after the last digit, so typing 5
  // appends and 30 becomes 305.
  Click(CPoint(field.right - 8, (field.top + field.bottom) / 2));
  ASSERT_TRUE(Editing(list)) << "a press into the field keeps it editing";
  Type(U"5");
  Key(VK_RETURN);
  EXPECT_EQ(DelayOf(list, 0), 305);
  // Only the opening press and the commit are noted; the press inside the field adds nothing.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 1, 0, 0}, {kId, 29, 0, 0}}));
}
