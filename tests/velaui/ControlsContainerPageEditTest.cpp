/*
 * Checks that an edit field made on an MTabLayout page gets presses and typed characters through
 * the page. A press inside the field's text keeps the edit open and moves the caret, while a press
 * on a sibling button ends it. The final list fixes the exact order of the notes the dialog
 * receives from both controls.
 */
#include "ControlsTestFixture.h"
#include "MButton.h"
#include "MEdit.h"
#include "MTabLayout.h"

namespace {
using Note = NoteDialog::Note;
}  // namespace

// The program's edit fields sit on pages: typing has to reach them through
// the page, and a press into a field being edited must not end the edit.
TEST_F(ControlsTest, AnEditFieldOnAPageTakesTypingAndKeepsEditingThroughPressesIntoIt) {
  auto* page = Create<MTabLayout>("MTabLayout", 61, CRect(0, 0, 300, 200));
  ASSERT_NE(page, nullptr);
  auto* edit = dynamic_cast<MEdit*>(page->CreateControl("MEdit", 62, CRect(20, 20, 180, 50), "ab", 1, 1));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(page->CreateControl("MButton", 63, CRect(200, 100, 260, 130), "", 1, 1), nullptr);
  const CRect text = edit->GetTextRect();
  // A press near the right end of the text rect starts editing with the caret after "ab", so the
  // typed 'c' gives "abc".
  Click(CPoint(text.right - 2, 35));
  ASSERT_TRUE(edit->IsEditFocused());
  Send(WM_CHAR, 'c', 1);
  Click(CPoint(text.left + 1, 35));
  EXPECT_TRUE(edit->IsEditFocused());
  EXPECT_EQ(edit->GetCaret(), 0u) << "the press placed the caret";
  // With the caret at 0, the 'z' goes in front, giving "zabc".
  Send(WM_CHAR, 'z', 1);
  EXPECT_EQ(edit->GetEditText(), "zabc");
  Click(CPoint(230, 115));
  EXPECT_FALSE(edit->IsEditFocused()) << "a press on another control of the page ends the edit";
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{62, 30, 0, 0},
                                               {62, 1, 0, 0},
                                               {62, 2, 0, 0},
                                               {62, 1, 0, 0},
                                               {62, 2, 0, 0},
                                               {62, 29, 0, 0},
                                               {63, 1, 0, 0},
                                               {63, 2, 0, 0}}));
}
