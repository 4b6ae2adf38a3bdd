/*
 * Table tests of EditBuffer, the text model behind an edit field. Each case resets the buffer to a
 * start text, runs a lambda of moves and edits, then checks the text, the selection range and the
 * caret. The text is UTF-32, so every position counts code points. The cases that only press keys
 * show that Reset leaves the caret at the end of the text.
 */
#include "EditBuffer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// selectionStart is never above selectionEnd, whichever way the selection was made, and caret is
// where the last move left it. For example, shift-left twice from 4 gives 2..4 with the caret at
// 2.
struct Case {
  const char* name;
  std::u32string start;
  std::function<void(EditBuffer&)> steps;
  std::u32string text;
  size_t selectionStart, selectionEnd, caret;
};

}  // namespace

TEST(EditBuffer, EditsMoveAndSelectAsANativeFieldDoes) {
  // Insert's second argument is the length limit. "abc" plus "XYZ" under a limit of 5 keeps only
  // "XY". A selection is still replaced when the field is full, and with nothing selected a full
  // field makes Insert return false. Ctrl+Left from the end of "one two  three" stops at 9 and
  // then at 4.
  const Case cases[] = {
      {"typing replaces the selection", U"hello world", [](EditBuffer& b) { b.MoveTo(0, false); b.MoveTo(5, true); b.Insert(U"bye", 20); },
       U"bye world", 3, 3, 3},
      {"selection backwards from the caret", U"abcdef", [](EditBuffer& b) { b.MoveTo(4, false); b.MoveLeft(true, false); b.MoveLeft(true, false); },
       U"abcdef", 2, 4, 2},
      {"an arrow without shift collapses to the selection's edge", U"abcdef",
       [](EditBuffer& b) { b.MoveTo(1, false); b.MoveTo(4, true); b.MoveLeft(false, false); }, U"abcdef", 1, 1, 1},
      {"right arrow collapses to the far edge", U"abcdef",
       [](EditBuffer& b) { b.MoveTo(4, false); b.MoveTo(1, true); b.MoveRight(false, false); }, U"abcdef", 4, 4, 4},
      {"ctrl+left goes to the start of the previous word", U"one two  three", [](EditBuffer& b) { b.MoveLeft(false, true); b.MoveLeft(false, true); },
       U"one two  three", 4, 4, 4},
      {"ctrl+right goes past the spaces to the next word", U"one two", [](EditBuffer& b) { b.MoveTo(0, false); b.MoveRight(false, true); },
       U"one two", 4, 4, 4},
      {"ctrl+backspace removes a word", U"profile 12", [](EditBuffer& b) { b.Backspace(true); }, U"profile ", 8, 8, 8},
      {"delete removes the selection only", U"abcdef", [](EditBuffer& b) { b.MoveTo(1, false); b.MoveTo(3, true); b.Delete(false); },
       U"adef", 1, 1, 1},
      {"backspace at the start changes nothing", U"ab", [](EditBuffer& b) { b.MoveTo(0, false); EXPECT_FALSE(b.Backspace(false)); },
       U"ab", 0, 0, 0},
      {"delete at the end changes nothing", U"ab", [](EditBuffer& b) { EXPECT_FALSE(b.Delete(false)); }, U"ab", 2, 2, 2},
      {"the limit cuts what is inserted", U"abc", [](EditBuffer& b) { b.MoveTo(1, false); b.Insert(U"XYZ", 5); }, U"aXYbc", 3, 3, 3},
      {"a full field still replaces a selection", U"abcde", [](EditBuffer& b) { b.SelectAll(); b.Insert(U"12345678", 5); },
       U"12345", 5, 5, 5},
      {"a full field without a selection keeps everything", U"abcde",
       [](EditBuffer& b) { b.MoveTo(2, false); EXPECT_FALSE(b.Insert(U"x", 5)); }, U"abcde", 2, 2, 2},
      {"ctrl+delete removes the word and the spaces after it", U"fixed  delay 10",
       [](EditBuffer& b) { b.MoveTo(0, false); b.Delete(true); }, U"delay 10", 0, 0, 0},
      {"positions past the end are limited", U"ab", [](EditBuffer& b) { b.MoveTo(99, false); b.MoveRight(true, false); }, U"ab", 2, 2, 2},
      {"code points, not bytes", U"配置一", [](EditBuffer& b) { b.MoveLeft(false, false); b.Backspace(false); }, U"配一", 1, 1, 1},
  };
  // A fresh buffer for each case, so no selection or caret carries over.
  for (const Case& c : cases) {
    EditBuffer buffer;
    buffer.Reset(c.start);
    c.steps(buffer);
    EXPECT_EQ(buffer.Text(), c.text) << c.name;
    EXPECT_EQ(buffer.SelectionStart(), c.selectionStart) << c.name;
    EXPECT_EQ(buffer.SelectionEnd(), c.selectionEnd) << c.name;
    EXPECT_EQ(buffer.Caret(), c.caret) << c.name;
  }
}
