/*
 * Drives an MSlider through synthetic pointer and wheel messages and checks the value it ends on,
 * the notes its dialog receives and the pixels it paints. SetUp writes a two-frame thumb strip and
 * a track picture whose top half is the filled colour and whose bottom half is the empty one. Make
 * creates each slider with id 30, so every note in the tables starts with 30. Tests that loop over
 * cases clear the controls at the end of each case, so the next Make starts from an empty dialog.
 */
#include <functional>

#include "ControlsTestFixture.h"
#include "MRender.h"
#include "MSlider.h"

namespace {

using Note = NoteDialog::Note;
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// A slider 136 wide with a 36-pixel thumb: the thumb travels 100 pixels,
// so with the default range 0…10 a pointer x pixels from the left edge
// means x × 11 / 100.
class ControlsSliderTest : public ControlsTest {
 protected:
  static constexpr CRect kRect{20, 20, 156, 76};

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("thumb.png", 36, 36, {kRed, kGreen});
    MDC track(120, 20);
    track.Clear(CRect(0, 0, 120, 10), kBlue);    // filled
    track.Clear(CRect(0, 10, 120, 20), kWhite);  // empty
    ASSERT_TRUE(track.SaveToPng(m_dir.File("skins/theme1/track.png").c_str()));
  }
  MSlider* Make(CRect rect = kRect) {
    auto* slider = Create<MSlider>("MSlider", 30, rect, "");
    if (slider) slider->SetThumbImage("thumb.png");
    return slider;
  }
  void Wheel(CPoint p, int delta) {
    // Wheel messages carry screen coordinates, so the point is shifted by 100 to the dialog's
    // client origin. The delta goes in the high word of wParam. The cast through uint16_t keeps a
    // negative delta such as -120 from filling the bits above that word.
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, MAKELPARAM(p.x + 100, p.y + 100));
  }
};

}  // namespace

// Worked cases, with x measured from the left edge at 20: a press at 70 is x = 50, and 50 × 11 /
// 100 = 5. A move to 60 gives 4, and a move to 150 gives 14, which is held to 10. At value 3,
// moves to 55 and 56 both map to 3, so only the release note arrives. Code-8 notes carry each new
// value, and a code-2 note comes on every release.
TEST_F(ControlsSliderTest, DragsReportEachNewValueAndAlwaysCommitOnRelease) {
  const int y = 30;
  const struct {
    const char* name;
    int start;
    std::vector<int> xs;  // press at the first, move through the rest, release at the last
    std::vector<Note> notes;
    int value;
  } cases[] = {
      {"press off the thumb jumps to the pointer", 0, {20 + 50}, {{30, 8, 5, 0}, {30, 2, 0, 0}}, 5},
      {"drag past the thumb's travel stops at the maximum", 0, {30, 60, 20 + 130},
       {{30, 8, 4, 0}, {30, 8, 10, 0}, {30, 2, 0, 0}}, 10},
      {"release without a change still commits", 0, {30}, {{30, 2, 0, 0}}, 0},
      {"the drag follows the pointer out of the control", 0, {30, 280}, {{30, 8, 10, 0}, {30, 2, 0, 0}}, 10},
      {"moves within one value send nothing new", 3, {55, 56}, {{30, 2, 0, 0}}, 3},
  };
  for (const auto& c : cases) {
    auto* slider = Make();
    ASSERT_NE(slider, nullptr);
    slider->SetProgress(c.start);
    m_dialog.notes.clear();
    Move(CPoint(c.xs.front(), y));
    Down(CPoint(c.xs.front(), y));
    for (size_t i = 1; i < c.xs.size(); ++i) Move(CPoint(c.xs[i], y));
    Up(CPoint(c.xs.back(), y));
    EXPECT_EQ(m_dialog.notes, c.notes) << c.name;
    EXPECT_EQ(slider->GetProgress(), c.value) << c.name;
    EXPECT_FALSE(slider->IsDragging()) << c.name;
    Manager().ClearControls();
  }
}

TEST_F(ControlsSliderTest, DraggingLeftOfTheControlStopsAtTheMinimum) {
  // The drag keeps following the pointer below and left of the control, as
  // a captured native slider does.
  auto* slider = Make();
  ASSERT_NE(slider, nullptr);
  slider->SetMinProgress(2);
  slider->SetProgress(6);
  Move(CPoint(slider->GetThumbRect().left + 5, 30));
  Down(CPoint(slider->GetThumbRect().left + 5, 30));
  ASSERT_TRUE(slider->IsDragging());
  m_dialog.notes.clear();
  // x = 2 lies 18 pixels left of the control and maps below the minimum, so the value is held at 2
  // and a single code-8 note reports it.
  Move(CPoint(2, 150));
  EXPECT_EQ(slider->GetProgress(), 2);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{30, 8, 2, 0}}));
  Up(CPoint(2, 150));
  EXPECT_FALSE(slider->IsDragging());
}

// Each 120 of delta is one step, so -240 from 5 takes two steps to 3 and sends one code-2 note per
// step. A step that would leave the range sends nothing.
TEST_F(ControlsSliderTest, WheelStepsByOneInsideTheRangeOnly) {
  const struct {
    int start, delta;
    std::vector<Note> notes;
    int value;
  } cases[] = {
      {0, -120, {}, 0},               // down at the minimum: nothing
      {0, 120, {{30, 2, 0, 0}}, 1},   // up
      {5, -240, {{30, 2, 0, 0}, {30, 2, 0, 0}}, 3},
      {10, 120, {}, 10},              // up at the maximum: nothing
  };
  for (const auto& c : cases) {
    auto* slider = Make();
    ASSERT_NE(slider, nullptr);
    slider->SetProgress(c.start);
    Move(CPoint(100, 60));
    m_dialog.notes.clear();
    Wheel(CPoint(100, 60), c.delta);
    EXPECT_EQ(m_dialog.notes, c.notes) << c.start << " " << c.delta;
    EXPECT_EQ(slider->GetProgress(), c.value) << c.start << " " << c.delta;
    Manager().ClearControls();
  }
}

TEST_F(ControlsSliderTest, ValuesStayInTheRangeAndDegenerateGeometryIsHarmless) {
  auto* slider = Make();
  ASSERT_NE(slider, nullptr);
  m_dialog.notes.clear();
  EXPECT_EQ(slider->SetProgress(25), 10);
  EXPECT_EQ(slider->SetProgress(-4), 0);
  slider->SetMinProgress(3);
  EXPECT_EQ(slider->GetProgress(), 3) << "raising the minimum drags the value along";
  EXPECT_EQ(slider->SetProgress(1), 3) << "below the minimum is pulled up, not accepted";
  // At value 3, which is now the minimum, the thumb sits flush with the control's left edge.
  EXPECT_EQ(slider->GetThumbRect().left, kRect.left);
  EXPECT_TRUE(m_dialog.notes.empty()) << "setting the value never notifies";

  // An empty range and a slider narrower than its thumb would divide by
  // zero when placing the thumb or mapping the pointer.
  slider->SetMaxProgress(3);
  EXPECT_EQ(slider->SetProgress(7), 3);
  Click(CPoint(140, 30));
  EXPECT_EQ(slider->GetProgress(), 3);
  auto* narrow = Make(CRect(200, 20, 220, 76));
  ASSERT_NE(narrow, nullptr);
  Click(CPoint(215, 30));
  EXPECT_EQ(narrow->GetProgress(), 0);
  Paint();
}

TEST_F(ControlsSliderTest, TrackFillsUpToTheThumbAndTheThumbLightsWhenHovered) {
  auto* slider = Make();
  ASSERT_NE(slider, nullptr);
  slider->SetShowText(0);
  ASSERT_EQ(slider->SetImage("track.png", 1), 1);
  slider->SetProgress(5);  // thumb at 70…106
  Paint();
  // The thumb's left edge is 20 + value × 100 / 10: 70 at value 5 and 120 at value 10. So x = 88
  // is inside the first thumb and left of the second, which is why it reads as filled track at the
  // end.
  EXPECT_EQ(Pixel(88, 10 + 20), kRed) << "thumb, normal frame";
  EXPECT_EQ(Pixel(40, 20 + 17), kBlue) << "filled track left of the thumb";
  EXPECT_EQ(Pixel(130, 20 + 17), kWhite) << "empty track right of the thumb";
  EXPECT_EQ(Pixel(88, 20 + 40), kBack) << "nothing under the track";
  Move(CPoint(88, 30));
  Paint();
  // Hovering the thumb switches it to the strip's second frame, green. Moving to (140, 60), off
  // the thumb, brings back the red first frame.
  EXPECT_EQ(Pixel(88, 30), kGreen) << "hovered thumb";
  Move(CPoint(140, 60));
  Paint();
  EXPECT_EQ(Pixel(88, 30), kRed);
  slider->SetProgress(10);  // thumb at 120…156
  Paint();
  EXPECT_EQ(Pixel(130, 30), kRed);
  EXPECT_EQ(Pixel(88, 20 + 17), kBlue);
}
