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
  static constexpr CPoint kInside{60, 35}, kElsewhere{250, 150};
};

}  // namespace

TEST_F(ControlsEditTest, ClickEditsAndLosingTheFocusCommitsTheText) {
  MEdit* edit = Make("x");
  ASSERT_NE(edit, nullptr);
  Click(kInside);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 30, 0, 0}, {97, 1, 0, 0}, {97, 2, 0, 0}}));
  ASSERT_TRUE(edit->IsEditFocused());
  Type(U"ab");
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
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{97, 1, 0, 0}, {97, 2, 0, 0}})) << "no edit started";
}

TEST_F(ControlsEditTest, IconPressEndsTheEditAndReportsPressAndRelease) {
  Strip("icon.png", 16, 16, {0xFFFF0000, 0xFF00FF00});
  MEdit* edit = Make("x");
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->SetIconImage("icon.png", 2), 1);
  EXPECT_EQ(edit->GetIconRect(), CRect(155, 27, 171, 43));
  Click(CPoint(160, 35));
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
  auto& system = vela::backend::WindowSystem::Get();
  system.InjectKeyState(VK_SHIFT, true);
  Down(CPoint(text.right - 1, 35));
  Up(CPoint(text.right - 1, 35));
  Key(VK_LEFT);
  system.InjectKeyState(VK_SHIFT, false);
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
  system.InjectKeyState(VK_CONTROL, true);
  for (const auto& c : cases) {
    MEdit* edit = Make("start");
    ASSERT_NE(edit, nullptr);
    c.setup(edit);
    Click(kInside);
    ASSERT_TRUE(system.SetClipboardText("(untouched)")) << "the offscreen driver keeps a clipboard of its own";
    Key('A');
    Key('C');
    EXPECT_EQ(system.GetClipboardText(), c.copiedOut) << c.name;
    system.SetClipboardText(c.clipboard);
    Key('A');
    Key('V');
    EXPECT_EQ(edit->GetEditText(), c.pasted) << c.name;
    Manager().ClearControls();
  }
  MEdit* edit = Make("cut me");
  Click(kInside);
  Key('A');
  Key('X');
  system.InjectKeyState(VK_CONTROL, false);
  EXPECT_EQ(edit->GetEditText(), "");
  EXPECT_EQ(system.GetClipboardText(), "cut me");
}

TEST_F(ControlsEditTest, ALongLineScrollsSoTheCaretStaysInTheField) {
  MEdit* edit = Make("");
  ASSERT_NE(edit, nullptr);
  edit->SetLimitText(200);
  edit->SetEditBKColor(0x000000);
  Click(kInside);
  Type(std::u32string(60, U'W'));
  Paint();
  const CRect text = edit->GetTextRect();
  // The caret is a bar of the text colour at the right end of the field,
  // not somewhere past its edge.
  auto caretColumns = [&](int from, int to) {
    int columns = 0;
    for (int x = from; x < to; ++x) columns += Count(CRect(x, text.top + 2, x + 1, text.bottom - 2), 0xFFFFFFFF) == text.Height() - 4;
    return columns;
  };
  EXPECT_GE(caretColumns(text.right - 4, text.right), 1);
  Key(VK_HOME);
  Paint();
  EXPECT_GE(caretColumns(text.left, text.left + 2), 1) << "Home scrolls back to the start";
  EXPECT_EQ(edit->GetCaret(), 0u);
}
