#include "CirclePalette.h"
#include "ControlsTestFixture.h"

namespace {

using Note = NoteDialog::Note;
constexpr ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
constexpr COLORREF kRedRef = 0x0000FF, kBlueRef = 0xFF0000;

// A 140 × 140 wheel at (20, 20), centre (90, 90): red on the left half,
// blue on the right.
class ControlsCirclePaletteTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("wheel.png", 70, 140, {kRed, kBlue});
    MakeWheel();
  }
  void MakeWheel() {
    Manager().ClearControls();
    m_wheel = Create<CirclePalette>("CirclePalette", 90, CRect(20, 20, 160, 160));
    ASSERT_NE(m_wheel, nullptr);
    ASSERT_EQ(m_wheel->SetImage("wheel.png", 1), 1);
  }
  CirclePalette* m_wheel = nullptr;
};

}  // namespace

TEST_F(ControlsCirclePaletteTest, PressesPickTheWheelColourOnlyInsideTheCircle) {
  const struct {
    CPoint at;
    std::vector<Note> notes;
    COLORREF colour;
  } cases[] = {
      {{60, 90}, {{90, 27, 0, kRedRef}}, kRedRef},
      {{120, 90}, {{90, 27, 0, kBlueRef}}, kBlueRef},
      {{155, 90}, {{90, 27, 0, kBlueRef}}, kBlueRef},  // 65 away: still on the wheel
      {{156, 90}, {}, 0x0000FF},                       // 66 away: ignored
      {{25, 25}, {}, 0x0000FF},                        // a corner of the control
  };
  for (const auto& c : cases) {
    MakeWheel();
    m_dialog.notes.clear();
    Click(c.at);
    EXPECT_EQ(m_dialog.notes, c.notes) << c.at.x << "," << c.at.y;
    EXPECT_EQ(m_wheel->GetSelectColor(), c.colour) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(m_wheel->GetDistanse(CPoint(90 + 30, 90 + 40)), 50);
}

TEST_F(ControlsCirclePaletteTest, DraggingTheThumbPicksAlongTheWayButIgnoresSmallMoves) {
  // The thumb starts at (120, 50)–(130, 60); pressing its centre is a drag
  // that picks nothing yet, since the thumb stays where it is.
  ASSERT_EQ(m_wheel->GetThumbRect(), CRect(120, 50, 130, 60));
  Move(CPoint(125, 55));
  Down(CPoint(125, 55));
  EXPECT_TRUE(m_wheel->IsDragging());
  EXPECT_TRUE(m_dialog.notes.empty());
  Move(CPoint(130, 60));  // within 5 both ways
  EXPECT_TRUE(m_dialog.notes.empty());
  Move(CPoint(131, 55));
  Move(CPoint(60, 90));
  Move(CPoint(25, 25));   // off the circle
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{90, 27, 0, kBlueRef}, {90, 27, 0, kRedRef}}));
  EXPECT_EQ(m_wheel->GetThumbRect(), CRect(55, 85, 65, 95));
  Up(CPoint(25, 25));
  EXPECT_FALSE(m_wheel->IsDragging());
  m_dialog.notes.clear();
  Move(CPoint(120, 120));
  EXPECT_TRUE(m_dialog.notes.empty()) << "no drag after the release";

  // A press beside the thumb picks but does not drag.
  Down(CPoint(120, 120));
  EXPECT_FALSE(m_wheel->IsDragging());
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{90, 27, 0, kBlueRef}}));
}

TEST_F(ControlsCirclePaletteTest, TheThumbRingIsDrawnWhereTheLastPickWas) {
  const CRect start = m_wheel->GetThumbRect();
  Paint();
  EXPECT_GT(CountNear(start, 0xFFFFFFFF, 40), 0);
  Click(CPoint(60, 90));
  Paint();
  EXPECT_EQ(CountNear(start, 0xFFFFFFFF, 40), 0) << "the old ring is gone";
  EXPECT_GT(CountNear(m_wheel->GetThumbRect(), 0xFFFFFFFF, 40), 0);
  EXPECT_EQ(Pixel(30, 120), kRed);
  EXPECT_EQ(Pixel(150, 120), kBlue);
}
