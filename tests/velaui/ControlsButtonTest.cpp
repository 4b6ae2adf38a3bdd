/*
 * Tests the button family on the shared controls fixture: plain buttons, image buttons, check
 * boxes, radio buttons and colour swatches. Each test creates controls on the fixture's dialog,
 * drives them with mouse and key messages, and then checks the notes the dialog recorded, the
 * state each control reports, and pixels read after Paint. SetUp adds btn.png, a strip of four 10
 * × 10 frames in red, green, blue and white, so a pixel's colour names the frame that was drawn.
 */
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CImageButton.h"
#include "CRadioButton.h"
#include "ControlsTestFixture.h"
#include "MAirBladder.h"
#include "MButton.h"
#include "MText.h"
#include "Manager.h"

namespace {

using Note = NoteDialog::Note;
// The opaque colours of btn.png's four frames, in frame order.
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;


class ControlsButtonsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("btn.png", 10, 10, {kRed, kGreen, kBlue, kWhite});
  }
  // Scans column by column from the left and returns the first x holding the exact colour anywhere
  // in the rectangle, or -1 if no pixel does. The tests use it to find where a white title starts.
  int Leftmost(const CRect& rect, ARGB colour) {
    for (int x = rect.left; x < rect.right; ++x)
      for (int y = rect.top; y < rect.bottom; ++y)
        if (Pixel(x, y) == colour) return x;
    return -1;
  }
};

}  // namespace

// Each case builds a fresh button with id 20, runs one gesture, and compares the notes and the
// final state. By these cases, a press is noted with 1 in the second field and a completed click
// with 2. Releasing outside after a press gives no click, and a disabled button records nothing.
TEST_F(ControlsButtonsTest, GesturesSetTheLookAndNotifyPressAndClick) {
  const CPoint in(40, 30), out(150, 150);
  const struct {
    const char* name;
    std::function<void()> gesture;
    int enabled;
    std::vector<Note> notes;
    int state;
  } cases[] = {
      {"click", [&] { Click(in); }, 1, {{20, 1, 0, 0}, {20, 2, 0, 0}}, MButton::kHover},
      {"hover", [&] { Move(in); }, 1, {}, MButton::kHover},
      {"hover and leave", [&] { Move(in), Move(out); }, 1, {}, MButton::kNormal},
      {"press", [&] { Move(in), Down(in); }, 1, {{20, 1, 0, 0}}, MButton::kPressed},
      {"held while the mouse leaves",
       [&] { Move(in), Down(in), Move(out); }, 1, {{20, 1, 0, 0}}, MButton::kPressed},
      {"released outside",
       [&] { Move(in), Down(in), Move(out), Up(out); }, 1, {{20, 1, 0, 0}},
       MButton::kNormal},
      {"released without a press", [&] { Move(in), Up(in); }, 1, {}, MButton::kHover},
      {"disabled", [&] { Click(in); }, 0, {}, MButton::kDisabled},
  };
  for (const auto& c : cases) {
    auto* button = Create<MButton>("MButton", 20, CRect(20, 20, 80, 50), "OK");
    ASSERT_NE(button, nullptr);
    button->SetEnabled(c.enabled);
    m_dialog.notes.clear();
    c.gesture();
    EXPECT_EQ(m_dialog.notes, c.notes) << c.name;
    EXPECT_EQ(button->GetState(), c.state) << c.name;
    // Releasing and clearing the controls makes each case start with no button and no press.
    Up(out);
    Manager().ClearControls();
  }
}

// With frame size 2, the checks at (20, 20) and (99, 59) show the 10 × 10 frame stretched over the
// whole 80 × 40 button. GetUpdate reads 1 after painting; hover and press must keep it at 1, while
// a title change drops it to 0.
TEST_F(ControlsButtonsTest, EachStateShowsItsFrameAndOnlyLookChangesRebuildTheCache) {
  auto* button = Create<MButton>("MButton", 21, CRect(20, 20, 100, 60), "");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->SetImage("btn.png", 4), 1);
  button->SetFrameSize(2);
  Paint();
  EXPECT_EQ(Pixel(60, 40), kRed);
  EXPECT_EQ(Pixel(20, 20), kRed) << "stretched over the whole button";
  EXPECT_EQ(Pixel(99, 59), kRed);
  ASSERT_EQ(button->GetUpdate(), 1);
  Move(CPoint(60, 40));
  Paint();
  EXPECT_EQ(Pixel(60, 40), kGreen);
  Down(CPoint(60, 40));
  Paint();
  EXPECT_EQ(Pixel(60, 40), kBlue);
  EXPECT_EQ(button->GetUpdate(), 1) << "hover and press reuse the cache";
  Up(CPoint(60, 40));
  button->SetEnabled(0);
  Paint();
  EXPECT_EQ(Pixel(60, 40), kWhite);
  button->SetEnabled(1);
  EXPECT_EQ(button->GetState(), MButton::kNormal);
  button->SetTitle("changed");
  EXPECT_EQ(button->GetUpdate(), 0) << "a new title rebuilds the cache";
}

// The button is 160 wide, so a title of measured width w should start within 4 pixels of 20 + (160
// - w) / 2; for w = 40 that is 80. Pressing moves the title one pixel right, and disabling leaves
// no white, only grey.
TEST_F(ControlsButtonsTest, TitlesAreCentredGreyWhenDisabledAndShiftWhenPressed) {
  auto* button = Create<MButton>("MButton", 22, CRect(20, 20, 180, 80), "HH");
  ASSERT_NE(button, nullptr);
  button->SetFont(Manager::GetFontName(), 24, MFont::kFontBold);
  const CRect area(20, 20, 180, 80);
  Paint();
  const int normal = Leftmost(area, kWhite);
  ASSERT_GT(normal, 20);
  const int width = MRender::GetTextBounds(button->GetGDIFont(), "HH").cx;
  EXPECT_NEAR(normal, 20 + (160 - width) / 2, 4) << "centred";
  Move(CPoint(100, 50));
  Down(CPoint(100, 50));
  Paint();
  EXPECT_EQ(Leftmost(area, kWhite), normal + 1);
  Up(CPoint(100, 50));
  button->SetEnabled(0);
  Paint();
  EXPECT_EQ(Count(area, kWhite), 0);
  EXPECT_GT(CountNear(area, 0xFF808080), 20);

  button->SetEnabled(1);
  button->SetTextRect(CRect(0, 0, 40, 60));
  Paint();
  // Per its message, a text rectangle narrower than the button centres the title further left.
  EXPECT_LT(Leftmost(area, kWhite), normal) << "centred in the text rectangle";
}

// Icons resolve only inside the skin folder. A path climbing out of it, an absolute path and a
// missing file each return 0. The 18 × 8 strip loaded with count 3 gives 6 × 8 frames; count 0,
// taken as 1, gives the whole 18 × 8.
TEST_F(ControlsButtonsTest, IconsLoadFromTheSkinFolderOnly) {
  auto* button = Create<MButton>("MButton", 23, CRect(20, 20, 80, 50), "");
  ASSERT_NE(button, nullptr);
  Strip("icon.png", 6, 8, {kRed, kGreen, kBlue});
  m_dir.Write("outside.png", m_dir.Read("skins/theme1/icon.png"));
  EXPECT_EQ(button->SetIconImage("../../outside.png", 1), 0);
  EXPECT_EQ(button->SetIconImage(m_dir.File("outside.png"), 1), 0) << "absolute paths are refused";
  EXPECT_EQ(button->SetIconImage("nothing.png", 1), 0);
  EXPECT_EQ(button->SetIconImage("icon.png", 3), 1);
  EXPECT_EQ(button->GetIconSize(), CSize(6, 8));
  EXPECT_EQ(button->SetIconImage("icon.png", 0), 1) << "a count below 1 counts as 1";
  EXPECT_EQ(button->GetIconSize(), CSize(18, 8));
}

// The 10 × 10 frame is drawn at natural size in the 40 × 40 button, so (29, 29) lies inside it and
// (31, 31) shows the background. Only the icon's first 4 × 4 frame appears, and the title is not
// drawn.
TEST_F(ControlsButtonsTest, ImageButtonsDrawFramesUnscaledWithTheIconAndNoTitle) {
  auto* button = Create<CImageButton>("CImageButton", 24, CRect(20, 20, 60, 60), "WWW");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->SetImage("btn.png", 4), 1);
  Strip("icon.png", 4, 4, {kBlue, kGreen});
  ASSERT_EQ(button->SetIconImage("icon.png", 2), 1);
  Paint();
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(29, 29), kRed);
  EXPECT_EQ(Pixel(31, 31), kBack) << "natural size, not stretched";
  // Icon at ((40 - 4) / 2 + 2, (40 - 4) / 2 - 4) = (20, 14) inside the button.
  EXPECT_EQ(Pixel(40, 34), kBlue);
  EXPECT_EQ(Pixel(43, 37), kBlue);
  EXPECT_EQ(Pixel(39, 34), kBack);
  EXPECT_EQ(Pixel(44, 38), kBack);
  EXPECT_EQ(Count(CRect(20, 20, 60, 60), kGreen), 0) << "the icon's first frame only";
  EXPECT_EQ(Count(CRect(30, 20, 60, 60), kWhite), 0) << "no title";
  // Hovering switches to the strip's second frame while the icon stays drawn on top.
  Move(CPoint(25, 25));
  Paint();
  EXPECT_EQ(Pixel(25, 25), kGreen);
  EXPECT_EQ(Pixel(40, 34), kBlue) << "the icon over every state";
}

// Only a button with both a balloon mode and a title shows a balloon on hover. The balloon follows
// the hover state: it goes on press and on leaving, and it comes back on a release over the
// button.
TEST_F(ControlsButtonsTest, ImageButtonBalloonsFollowTheHoverState) {
  auto* right = Create<CImageButton>("CImageButton", 25, CRect(20, 20, 60, 60), "Tip");
  auto* silent = Create<CImageButton>("CImageButton", 26, CRect(100, 20, 140, 60), "Tip");
  auto* untitled = Create<CImageButton>("CImageButton", 27, CRect(200, 20, 240, 60), "");
  ASSERT_TRUE(right && silent && untitled);
  right->SetAlrBladderMode(kBalloonAtRight);
  untitled->SetAlrBladderMode(kBalloonAtLeft);
  auto shown = [&] { return Manager().GetAirBladder() && Manager().GetAirBladder()->IsShown(); };

  Move(CPoint(120, 40));
  EXPECT_FALSE(shown()) << "no balloon mode";
  Move(CPoint(220, 40));
  EXPECT_FALSE(shown()) << "no title";
  Move(CPoint(40, 40));
  ASSERT_TRUE(shown());
  EXPECT_EQ(Manager().GetAirBladder()->GetText(), "Tip");
  Down(CPoint(40, 40));
  EXPECT_FALSE(shown()) << "pressing leaves the hover state";
  Up(CPoint(40, 40));
  EXPECT_TRUE(shown());
  Move(CPoint(150, 150));
  EXPECT_FALSE(shown());
}

// The reported state is the check value plus the mouse state. A press dragged outside and released
// there must not toggle, and each completed click is noted with 2.
TEST_F(ControlsButtonsTest, CheckBoxesToggleOnClickAndOnTheirKeys) {
  auto* box = Create<CCheckButton>("CCheckButton", 30, CRect(20, 20, 120, 40), "Box");
  ASSERT_NE(box, nullptr);
  Click(CPoint(30, 30));
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(box->GetState(), CCheckButton::kChecked + CCheckButton::kHover);
  Move(CPoint(30, 30));
  Down(CPoint(30, 30));
  EXPECT_EQ(box->GetState(), CCheckButton::kChecked + CCheckButton::kPressed);
  Move(CPoint(200, 150));
  Up(CPoint(200, 150));
  EXPECT_EQ(box->GetCheck(), 1) << "released outside: no toggle";
  EXPECT_EQ(box->GetState(), CCheckButton::kChecked);
  Click(CPoint(30, 30));
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{30, 2, 0, 0}, {30, 2, 0, 0}}));

  // Space needs the focus, which the click gave it; the hot key does not.
  m_dialog.notes.clear();
  Send(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(box->GetCheck(), 1);
  m_dialog.SetFocusControl(nullptr);
  Send(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(box->GetCheck(), 1) << "Space without the focus";
  // A hot key toggles without focus. Keyboard toggles are noted with 7 and carry the new check in
  // the last field: 1 and then 0 here.
  box->SetHotKey('B', 0);
  Send(WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{30, 7, 0, 1}, {30, 7, 0, 0}}));

  // While disabled, the test expects SetCheck(0) on a checked box to return 1 and SetCheck(1) on
  // an unchecked box to return 0, with the check left as it was. Clicks and the hot key then
  // change nothing and record no note.
  EXPECT_EQ(box->SetCheck(1), 1);
  EXPECT_EQ(box->GetState(), CCheckButton::kChecked);
  box->SetEnabled(0);
  EXPECT_EQ(box->GetState(), CCheckButton::kChecked + CCheckButton::kDisabled);
  EXPECT_EQ(box->SetCheck(0), 1) << "a disabled box keeps its check";
  box->SetEnabled(1);
  box->SetCheck(0);
  box->SetEnabled(0);
  EXPECT_EQ(box->SetCheck(1), 0);
  EXPECT_EQ(box->GetCheck(), 0);
  m_dialog.notes.clear();
  Click(CPoint(30, 30));
  Send(WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_TRUE(m_dialog.notes.empty());
}

// Eight distinct frame colours let the pixel at (20, 35) name the frame index. The 10 × 10 box is
// centred in the 40-high control, covering rows 35 to 44, so (20, 29) is above it.
TEST_F(ControlsButtonsTest, CheckBoxesDrawTheFrameOfTheirStateAndTheTitleAfterIt) {
  const std::vector<ARGB> frames = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000,
                                    0xFF500000, 0xFF600000, 0xFF700000, 0xFF800000};
  Strip("check.png", 10, 10, frames);
  auto* box = Create<CCheckButton>("CCheckButton", 31, CRect(20, 20, 220, 60), "HHH");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->SetImage("check.png", 8), 1);
  box->SetFont(Manager::GetFontName(), 20, MFont::kFontBold);
  Paint();
  EXPECT_EQ(Pixel(20, 35), frames[0]) << "box at the left edge, centred";
  EXPECT_EQ(Pixel(20, 29), kBack);
  const CRect area(20, 20, 220, 60);
  EXPECT_NEAR(Leftmost(area, kWhite), 38, 3) << "title after the box and the gap";
  EXPECT_EQ(CountNear(area, 0xFF808080), 0);

  // Alignment 2 is expected to end the title at the control's right edge, x = 220.
  box->SetAlignment(2);
  Paint();
  const int width = MRender::GetTextBounds(box->GetGDIFont(), "HHH").cx;
  EXPECT_NEAR(Leftmost(area, kWhite), 220 - width, 3) << "right-aligned inside the control";

  // By these steps, frames 0 to 3 are normal, hover, pressed and disabled while unchecked, and
  // frames 4 to 7 are the same while checked. So releasing over the box gives 5, moving away gives
  // 4, and disabling gives 7.
  const struct {
    std::function<void()> step;
    int frame;
  } steps[] = {
      {[&] { Move(CPoint(25, 35)); }, 1},
      {[&] { Down(CPoint(25, 35)); }, 2},
      {[&] { Up(CPoint(25, 35)); }, 5},
      {[&] { Move(CPoint(250, 150)); }, 4},
      {[&] { box->SetEnabled(0); }, 7},
      {[&] { box->SetEnabled(1), box->SetCheck(0), box->SetEnabled(0); }, 3},
  };
  for (const auto& s : steps) {
    s.step();
    Paint();
    EXPECT_EQ(Pixel(20, 35), frames[s.frame]) << "frame " << s.frame;
  }
  EXPECT_EQ(Count(area, kWhite), 0);
  EXPECT_GT(CountNear(area, 0xFF808080), 20) << "grey title when disabled";
}

TEST_F(ControlsButtonsTest, RadioButtonsUncheckTheirGroupInTheirContainerOnly) {
  auto* a1 = Create<CRadioButton>("CRadioButton", 40, CRect(10, 10, 60, 30), "a1");
  auto* a2 = Create<CRadioButton>("CRadioButton", 41, CRect(10, 40, 60, 60), "a2");
  auto* b = Create<CRadioButton>("CRadioButton", 42, CRect(10, 70, 60, 90), "b");
  auto* box = Create<CCheckButton>("CCheckButton", 43, CRect(10, 100, 60, 120), "box");
  ASSERT_TRUE(a1 && a2 && b && box);
  a1->SetGroupName("a");
  a2->SetGroupName("a");
  b->SetGroupName("b");
  box->SetCheck(1);
  b->SetCheck(1);

  // Checking a radio button unchecks others with the same group name only: another group and a
  // check box keep their checks.
  Click(CPoint(20, 20));
  EXPECT_EQ(a1->GetCheck(), 1);
  Click(CPoint(20, 50));
  EXPECT_EQ(a2->GetCheck(), 1);
  EXPECT_EQ(a1->GetCheck(), 0);
  EXPECT_EQ(a1->GetState(), CCheckButton::kNormal);
  EXPECT_EQ(b->GetCheck(), 1) << "another group";
  EXPECT_EQ(box->GetCheck(), 1) << "not a radio button";
  m_dialog.notes.clear();
  // Clicking an already checked radio button keeps it checked but still records a click.
  Click(CPoint(20, 50));
  EXPECT_EQ(a2->GetCheck(), 1) << "clicked again it stays checked";
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{41, 2, 0, 0}}));

  // SetControlCheck sets one button without touching its group. SetCheck(1) unchecks the rest of
  // the group, while SetCheck(0) leaves the others alone.
  a1->SetControlCheck(1);
  EXPECT_EQ(a2->GetCheck(), 1) << "SetControlCheck leaves the group alone";
  a1->SetCheck(0);
  a1->SetCheck(1);
  EXPECT_EQ(a2->GetCheck(), 0);
  a2->SetControlCheck(1);
  a1->SetCheck(0);
  EXPECT_EQ(a2->GetCheck(), 1) << "unchecking leaves the others alone";

  // Same group name on two pages: each page is its own group.
  auto* page1 = Create<MText>("MText", 50, CRect(100, 10, 200, 100));
  auto* page2 = Create<MText>("MText", 51, CRect(200, 10, 300, 100));
  ASSERT_TRUE(page1 && page2);
  auto* p1 = static_cast<CRadioButton*>(
      page1->AddChild(std::make_unique<CRadioButton>(page1, 52, CRect(110, 20, 190, 40), "p1", 1, 1)));
  auto* p2 = static_cast<CRadioButton*>(
      page2->AddChild(std::make_unique<CRadioButton>(page2, 53, CRect(210, 20, 290, 40), "p2", 1, 1)));
  p1->SetGroupName("a");
  p2->SetGroupName("a");
  // p1, p2 and a1 all use the group name "a", yet each stays checked, because a group is limited
  // to one container.
  a1->SetCheck(1);
  p1->SetCheck(1);
  p2->SetCheck(1);
  EXPECT_EQ(p1->GetCheck(), 1);
  EXPECT_EQ(a1->GetCheck(), 1);
  m_dialog.notes.clear();
  // (120, 30) lies in page1 and inside p1, so the note carries p1's id, 52.
  Click(CPoint(120, 30));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{52, 2, 0, 0}})) << "a page passes the click on";
  EXPECT_EQ(p2->GetCheck(), 1);

  // The keyboard checks and notifies with the new check.
  m_dialog.notes.clear();
  // The hot key checks a2, unchecks a1 in its group, and notes 7 with new check 1.
  a2->SetHotKey('R', 0);
  Send(WM_KEYDOWN, 'R', 0);
  EXPECT_EQ(a2->GetCheck(), 1);
  EXPECT_EQ(a1->GetCheck(), 0);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{41, 7, 0, 1}}));
}

// Each step reads the outer edge at (20, 20), the ring one pixel in at (21, 21), and the middle at
// (30, 30). Hover, check and disable change only the ring, while a visible border colours the edge
// and gives the ring its own plain colour.
TEST_F(ControlsButtonsTest, ColourSwatchesShowTheirColourAndStateRings) {
  auto* swatch = Create<CColorButton>("CColorButton", 60, CRect(20, 20, 40, 40));
  ASSERT_NE(swatch, nullptr);
  swatch->SetColor(RGB(0, 128, 255));
  // RGB(0, 128, 255) is expected to appear as the opaque ARGB value 0xFF0080FF.
  constexpr ARGB kColour = 0xFF0080FF, kRing = 0xFFF5F5F5;
  const struct {
    const char* name;
    std::function<void()> step;
    ARGB edge, ring, inside;
  } steps[] = {
      {"plain", [] {}, kBack, kBack, kColour},
      {"hover", [&] { Move(CPoint(30, 30)); }, kBack, kRing, kColour},
      {"checked", [&] { Move(CPoint(100, 100)), swatch->SetCheck(1); }, kBack, kRing, kColour},
      {"disabled", [&] { swatch->SetEnabled(0); }, kBack, 0xFF808080, kColour},
      {"border", [&] { swatch->SetEnabled(1), swatch->SetCheck(0), swatch->SetVisibleBorder(true); }, 0xFFEBEBEB,
       0xFF050505, kColour},
      {"border hovered", [&] { Move(CPoint(30, 30)); }, 0xFFEBEBEB, kRing, kColour},
  };
  for (const auto& s : steps) {
    s.step();
    Paint();
    EXPECT_EQ(Pixel(20, 20), s.edge) << s.name;
    EXPECT_EQ(Pixel(21, 21), s.ring) << s.name;
    EXPECT_EQ(Pixel(30, 30), s.inside) << s.name;
  }
  EXPECT_EQ(Pixel(23, 23), kColour) << "the colour starts 3 pixels in";

  // A skin replaces the plain fill; its frame follows the state.
  swatch->SetVisibleBorder(false);
  Move(CPoint(100, 100));
  Strip("swatch.png", 10, 10, {kRed, kGreen, kBlue, kWhite});
  // With the skin, an unchecked swatch shows frame 0 at its edge and a checked one shows frame 2
  // at its centre.
  ASSERT_EQ(swatch->SetImage("swatch.png", 4), 1);
  Paint();
  EXPECT_EQ(Pixel(20, 20), kRed);
  swatch->SetCheck(1);
  Paint();
  EXPECT_EQ(Pixel(30, 30), kBlue);

  // Setting the current colour again leaves the cache flag at 1; a different colour drops it to 0.
  ASSERT_EQ(swatch->GetUpdate(), 1);
  swatch->SetColor(RGB(0, 128, 255));
  EXPECT_EQ(swatch->GetUpdate(), 1) << "the same colour changes nothing";
  swatch->SetColor(RGB(1, 2, 3));
  EXPECT_EQ(swatch->GetUpdate(), 0);
  EXPECT_EQ(swatch->GetColor(), RGB(1, 2, 3));
}

// Pressing a swatch checks it on button-down and unchecks same-group swatches that are enabled and
// visible. The down is noted with 1, and only a release over the same swatch adds the 2.
TEST_F(ControlsButtonsTest, PressingASwatchChecksItAndUnchecksItsActiveGroup) {
  auto* pressed = Create<CColorButton>("CColorButton", 61, CRect(10, 10, 30, 30));
  auto* other = Create<CColorButton>("CColorButton", 62, CRect(40, 10, 60, 30));
  auto* disabled = Create<CColorButton>("CColorButton", 63, CRect(70, 10, 90, 30));
  auto* hidden = Create<CColorButton>("CColorButton", 64, CRect(100, 10, 120, 30));
  auto* elsewhere = Create<CColorButton>("CColorButton", 65, CRect(130, 10, 150, 30));
  ASSERT_TRUE(pressed && other && disabled && hidden && elsewhere);
  for (auto* swatch : {other, disabled, hidden}) swatch->SetControlCheck(1);
  elsewhere->SetGroupName("other");
  elsewhere->SetCheck(1);
  disabled->SetEnabled(0);
  hidden->SetVisible(0);

  Move(CPoint(20, 20));
  Down(CPoint(20, 20));
  EXPECT_EQ(pressed->GetCheck(), 1);
  EXPECT_EQ(other->GetCheck(), 0);
  EXPECT_EQ(disabled->GetCheck(), 1) << "disabled swatches keep their check";
  EXPECT_EQ(hidden->GetCheck(), 1) << "hidden swatches keep their check";
  EXPECT_EQ(elsewhere->GetCheck(), 1) << "another group";
  Up(CPoint(20, 20));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{61, 1, 0, 0}, {61, 2, 0, 0}}));
  EXPECT_EQ(pressed->ShownState(), CColorButton::kPressed) << "checked looks pressed";

  m_dialog.notes.clear();
  Move(CPoint(50, 20));
  Down(CPoint(50, 20));
  // Dragged off and released elsewhere, the down still moves the check from pressed to other; only
  // the click note is missing.
  Move(CPoint(200, 150));
  Up(CPoint(200, 150));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{62, 1, 0, 0}})) << "released elsewhere: no click";
  EXPECT_EQ(other->GetCheck(), 1);
  EXPECT_EQ(pressed->GetCheck(), 0);

  // The disabled swatch's return of 1 is what the message calls ignored. pressed->SetCheck(1) then
  // unchecks other in its group.
  EXPECT_EQ(disabled->SetCheck(0), 1) << "ignored while disabled";
  EXPECT_EQ(pressed->SetCheck(1), 1);
  EXPECT_EQ(other->GetCheck(), 0);
}
