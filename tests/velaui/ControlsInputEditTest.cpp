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
