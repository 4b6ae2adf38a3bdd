/*
 * Drives MEdit through the fixture's mouse and key messages: a click starts editing, moving the
 * focus away ends it, and typing, selection, clipboard keys and scrolling are checked on the live
 * text. Make puts a field 160 × 30 at (20, 20) with id 97. Type sends one WM_CHAR per code point,
 * so é arrives whole, and Key sends WM_KEYDOWN. As the first test shows, the field reports code 30
 * when editing starts and 29 when it ends.
 */
#include "ControlsTestFixture.h"
#include "MEdit.h"

namespace {

using Note = NoteDialog::Note;

class ControlsEditTest : public ControlsTest {
 protected:
  MEdit* Make(const std::string& text = "x") { return Create<MEdit>("MEdit", 97, CRect(20, 20, 180, 50), text); }
  void Type(const std::u32string& text) {
    for (char32_t ch : text) Send(WM_CHAR, ch, 1);
  }
  void Key(UINT key) { Send(WM_KEYDOWN, key, 1); }
  // kElsewhere lies well outside the field, which spans (20, 20)–(180, 50).
  static constexpr CPoint kInside{60, 35}, kElsewhere{250, 150};
};

}  // namespace

TEST_F(ControlsEditTest, ClickEditsAndLosingTheFocusCommitsTheText) {
  MEdit* edit = Make("x");
  ASSERT_NE(edit, nullptr);
  Click(kInside);
  // A click that starts editing sends code 30 before the press and release codes 1 and 2.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 30, 0, 0}, {97, 1, 0, 0}, {97, 2, 0, 0}}));
  ASSERT_TRUE(edit->IsEditFocused());
  Type(U"ab");
  // Traced: "x" becomes "xab"; Left puts the caret before b; é gives "xaéb"; End then Backspace
  // drops b, leaving "xaé".
  Key(VK_LEFT);
  Type(U"é");
  Key(VK_END);
  Key(VK_BACK);
  EXPECT_EQ(edit->GetEditText(), "xaé") << "the live text while editing";
  m_dialog.notes.clear();
  Click(kElsewhere);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 29, 0, 0}}));
  EXPECT_FALSE(edit->IsEditFocused());
  EXPECT_EQ(edit->GetEditText(), "xaé");
  m_dialog.notes.clear();
  Type(U"zz");
  EXPECT_EQ(edit->GetEditText(), "xaé") << "no typing without editing";
}

TEST_F(ControlsEditTest, EndingAnEditRebuildsTheLookOnlyWhenTheTextChanged) {
  for (const bool change : {false, true}) {
    MEdit* edit = Make("same");
    ASSERT_NE(edit, nullptr);
    Click(kInside);
    if (change) Type(U"!");
    Paint();
    // After a paint GetUpdate is 1. Ending the edit resets it to 0 only when the text changed.
    ASSERT_EQ(edit->GetUpdate(), 1);
    m_dialog.notes.clear();
    Click(kElsewhere);
    EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 29, 0, 0}})) << change;
    EXPECT_EQ(edit->GetUpdate(), change ? 0 : 1) << change;
    Manager().ClearControls();
  }
}

TEST_F(ControlsEditTest, TypingRulesLimitWhatReachesTheText) {
  const struct {
    const char* name;
    std::function<void(MEdit*)> setup;
    std::u32string typed;
    std::string text;
  } cases[] = {
      {"plain", [](MEdit*) {}, U"a1 b", "a1 b"},
      {"number only", [](MEdit* e) { e->SetNumberOnly(1); }, U"a1 b2", "12"},
      {"limit", [](MEdit* e) { e->SetLimitText(3); }, U"abcdef", "abc"},
      {"character messages off", [](MEdit* e) { e->EnableCharMessage(0); }, U"abc", ""},
      {"control characters", [](MEdit*) {}, U"a\tb\rc\x7F", "abc"},
  };
  for (const auto& c : cases) {
    MEdit* edit = Make("");
    ASSERT_NE(edit, nullptr);
    c.setup(edit);
    Click(kInside);
    Type(c.typed);
    EXPECT_EQ(edit->GetEditText(), c.text) << c.name;
    Manager().ClearControls();
  }
  MEdit* edit = Make("fixed");
  edit->SetReadOnly(1);
  m_dialog.notes.clear();
  Click(kInside);
  Type(U"q");
  EXPECT_FALSE(edit->IsEditFocused());
  EXPECT_EQ(edit->GetEditText(), "fixed");
  // A read-only field sends press and release but no 30, so no edit starts and typing is ignored.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 1, 0, 0}, {97, 2, 0, 0}})) << "no edit started";
}

TEST_F(ControlsEditTest, IconPressEndsTheEditAndReportsPressAndRelease) {
  Strip("icon.png", 16, 16, {0xFFFF0000, 0xFF00FF00});
  MEdit* edit = Make("x");
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->SetIconImage("icon.png", 2), 1);
  // The 16 × 16 icon sits 9 pixels in from the field's right edge and is centred on its middle
  // row, y 35.
  EXPECT_EQ(edit->GetIconRect(), CRect(155, 27, 171, 43));
  Click(CPoint(160, 35));
  // Pressing the icon starts an edit and ends it at once (30, 29), then reports its own press (9)
  // and release (31).
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 30, 0, 0}, {97, 29, 0, 0}, {97, 9, 0, 0}, {97, 31, 0, 0}}));
  EXPECT_FALSE(edit->IsEditFocused());
  Paint();
  EXPECT_EQ(Pixel(160, 35), 0xFFFF0000u);
}

TEST_F(ControlsEditTest, PressPlacesTheCaretAndDragSelects) {
  MEdit* edit = Make("abcdefgh");
  ASSERT_NE(edit, nullptr);
  const CRect text = edit->GetTextRect();
  Move(CPoint(text.left + 1, 35));
  Down(CPoint(text.left + 1, 35));
  EXPECT_EQ(edit->GetCaret(), 0u) << "a press before the first letter";
  Move(CPoint(text.right - 1, 35));
  EXPECT_EQ(edit->GetSelectedText(), "abcdefgh") << "dragging to the far right";
  Move(CPoint(text.left + 1, 35));
  Up(CPoint(text.left + 1, 35));
  EXPECT_EQ(edit->GetSelectedText(), "");
  Move(CPoint(text.right - 1, 35));
  EXPECT_EQ(edit->GetSelectedText(), "") << "moves after the release select nothing";

  // Shift+press extends from the caret; Shift+arrows adjust the selection.
  m_keys.Hold(VK_SHIFT);
  Down(CPoint(text.right - 1, 35));
  Up(CPoint(text.right - 1, 35));
  Key(VK_LEFT);
  m_keys.Release(VK_SHIFT);
  // Shift+press at the right extends from caret 0 to the end, and Shift+Left shrinks the selection
  // by one. Typing Z then replaces "abcdefg", leaving "Zh".
  EXPECT_EQ(edit->GetSelectedText(), "abcdefg");
  Type(U"Z");
  EXPECT_EQ(edit->GetEditText(), "Zh");
}

TEST_F(ControlsEditTest, ClipboardKeysFollowTheFieldsRules) {
  auto& system = vela::backend::WindowSystem::Get();
  const struct {
    const char* name;
    std::function<void(MEdit*)> setup;
    std::string clipboard;
    std::string pasted;     // text after Ctrl+A, Ctrl+V
    std::string copiedOut;  // clipboard after Ctrl+A, Ctrl+C
  } cases[] = {
      {"plain", [](MEdit*) {}, "new text", "new text", "start"},
      {"first line only", [](MEdit*) {}, "line one\r\nline two", "line one", "start"},
      {"digits only", [](MEdit* e) { e->SetNumberOnly(1); }, "1a2 3", "123", "start"},
      {"limit", [](MEdit* e) { e->SetLimitText(6); }, "0123456789", "012345", "start"},
      {"password stays inside", [](MEdit* e) { e->EnablePassWord(1); }, "secret", "secret", "(untouched)"},
      {"key field takes no paste", [](MEdit* e) { e->EnableCharMessage(0); }, "x", "start", "start"},
  };
  m_keys.Hold(VK_CONTROL);
  for (const auto& c : cases) {
    MEdit* edit = Make("start");
    ASSERT_NE(edit, nullptr);
    c.setup(edit);
    Click(kInside);
    // Resetting the clipboard before each copy means a copy that is refused leaves "(untouched)"
    // there.
    ASSERT_TRUE(system.SetClipboardText("(untouched)")) << "the offscreen driver keeps a clipboard of its own";
    Key('A');
    Key('C');
    // A password field never copies out, though it still accepts a paste. A field with character
    // messages off ignores the paste and keeps "start".
    EXPECT_EQ(system.GetClipboardText(), c.copiedOut) << c.name;
    system.SetClipboardText(c.clipboard);
    Key('A');
    Key('V');
    EXPECT_EQ(edit->GetEditText(), c.pasted) << c.name;
    Manager().ClearControls();
  }
  for (const bool password : {false, true}) {
    MEdit* edit = Make("cut me");
    edit->EnablePassWord(password ? 1 : 0);
    Click(kInside);
    system.SetClipboardText("(untouched)");
    Key('A');
    Key('X');
    // Cut is refused in a password field, which leaves both the text and the clipboard as they
    // were.
    EXPECT_EQ(edit->GetEditText(), password ? "cut me" : "") << password;
    EXPECT_EQ(system.GetClipboardText(), password ? "(untouched)" : "cut me") << password;
    Manager().ClearControls();
  }
}

TEST_F(ControlsEditTest, ALongLineScrollsSoTheCaretStaysInTheField) {
  // Sixty W are far wider than the 148-pixel text rectangle.
  const std::string kLong(60, 'W');
  auto make = [&] {
    MEdit* edit = Make(kLong);
    edit->SetLimitText(200);
    // A black background makes the white caret bar stand out from the text area.
    edit->SetEditBKColor(0x000000);
    return edit;
  };
  // Columns near x that hold the caret: a bar of the text colour as high as
  // the text rectangle minus a pixel at each end.
  auto caretNear = [&](MEdit* edit, int x) {
    Paint();
    const CRect text = edit->GetTextRect();
    int columns = 0;
    for (int c = std::max(text.left, x - 2); c < std::min(text.right, x + 3); ++c)
      columns += Count(CRect(c, text.top + 2, c + 1, text.bottom - 2), 0xFFFFFFFF) == text.Height() - 4;
    return columns > 0;
  };

  MEdit* edit = make();
  const CRect text = edit->GetTextRect();
  // The first press reads the line as it was shown, from its start.
  Move(CPoint(text.left + 1, 35));
  Down(CPoint(text.left + 1, 35));
  EXPECT_EQ(edit->GetCaret(), 0u);
  // Dragging out of the field to the right selects to the end and scrolls.
  Move(CPoint(text.right + 60, 90));
  Up(CPoint(text.right + 60, 90));
  EXPECT_EQ(edit->GetSelectedText(), kLong);
  EXPECT_TRUE(caretNear(edit, text.right - 1));
  Key(VK_BACK);
  EXPECT_EQ(edit->GetEditText(), "");
  // Deleting at the end keeps the field full: the caret stays right.
  Type(std::u32string(60, U'W'));
  for (int i = 0; i < 5; ++i) Key(VK_BACK);
  EXPECT_TRUE(caretNear(edit, text.right - 1));
  Key(VK_HOME);
  // Home scrolls back to the start, so the caret is at the left and no longer at the right.
  EXPECT_TRUE(caretNear(edit, text.left));
  EXPECT_FALSE(caretNear(edit, text.right - 1));
  Manager().ClearControls();

  // Opening by the keyboard (focus) shows the end of the line.
  edit = make();
  // Focus given by code starts the edit without a press, scrolled to the end of the line.
  Manager().SetFocusControl(edit);
  ASSERT_TRUE(edit->IsEditFocused());
  EXPECT_TRUE(caretNear(edit, text.right - 1));
}

TEST_F(ControlsEditTest, MultiLineFieldsEditAtTheEnd) {
  MEdit* edit = Make("one");
  edit->EnableMultLine(1);
  Click(kInside);
  // In a multi-line field, Home and Left leave the caret at the end. The text becomes "onetwo", a
  // newline and "3", and Backspace drops the "3".
  Key(VK_HOME);
  Key(VK_LEFT);
  Type(U"two");
  Key(VK_RETURN);
  Type(U"3");
  Key(VK_BACK);
  EXPECT_EQ(edit->GetEditText(), "onetwo\n");
}
