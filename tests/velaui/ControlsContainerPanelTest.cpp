#include <memory>

#include "CArea.h"
#include "ControlsTestFixture.h"
#include "MButton.h"
#include "MPanel.h"

namespace {

using Note = NoteDialog::Note;
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Records the repaint requests that leave a panel.
struct RepaintRecorder : MObject {
  std::vector<CRect> rects;
  int OnControlUpdate(CRect rect, int, MControl*) override {
    rects.push_back(rect);
    return 0;
  }
};

// A 200 × 100 panel at (20, 20).
class ControlsPanelTest : public ControlsTest {
 protected:
  static constexpr CRect kRect{20, 20, 220, 120};

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("btn.png", 10, 10, {kRed, kGreen, kBlue, kWhite});
  }
  MPanel* AddPanel(std::unique_ptr<MPanel> panel) {
    return static_cast<MPanel*>(Manager().AddControl(std::move(panel), 1));
  }
  MPanel* AddPanel() { return AddPanel(std::make_unique<MPanel>(&m_dialog, 50, kRect, "", 1, 1)); }
  void Wheel(CPoint p, int delta) {
    Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16, MAKELPARAM(p.x + 100, p.y + 100));
  }
};

}  // namespace

TEST_F(ControlsPanelTest, ChildrenGetScrolledPointsWhileTheBarGetsTheWindowPoint) {
  MPanel* panel = AddPanel();
  panel->SetVirtualHeight(300);
  auto* button = panel->CreateControl("MButton", 40, CRect(30, 150, 100, 180), "", 1, 1);
  ASSERT_NE(button, nullptr);
  MScrollBar* bar = panel->GetScrollVertical();
  ASSERT_TRUE(bar->IsVisible());
  bar->SetPos(100);

  // Window y 60 is content y 160: the button, and its notes reach the
  // dialog with the button's own id.
  Click(CPoint(40, 60));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{40, 1, 0, 0}, {40, 2, 0, 0}}));

  // The thumb (33 of 100 pixels, travel 67) sits at 53…86 for position
  // 100; dragging it by 20 pixels scrolls 20 × 200 / 67 pixels. Shifted
  // points would miss the bar altogether.
  const CRect thumb = bar->GetThumbRect();
  ASSERT_EQ(thumb, CRect(213, 53, 220, 86));
  m_dialog.notes.clear();
  Move(CPoint(216, 60));
  Down(CPoint(216, 60));
  Move(CPoint(216, 80));
  Up(CPoint(216, 80));
  EXPECT_EQ(bar->GetPos(), 159);
  EXPECT_EQ(panel->GetScrollOffset(), CSize(0, 159));
  EXPECT_TRUE(m_dialog.notes.empty());

  // The thumb keeps following a drag that leaves the bar and the panel.
  Move(CPoint(216, 80));
  Down(CPoint(216, 80));
  Move(CPoint(260, 190));
  EXPECT_EQ(bar->GetPos(), 200);
  Move(CPoint(5, 5));
  Up(CPoint(5, 5));
  EXPECT_EQ(bar->GetPos(), 0);
}

TEST_F(ControlsPanelTest, WheelMovesTheVerticalPositionByOneStepWithinTheRange) {
  const struct {
    int virtualHeight, enable, start, delta, pos;
  } cases[] = {
      {300, 1, 0, -120, 20},    // down scrolls towards the end
      {300, 1, 40, 120, 20},    // up
      {300, 1, 0, 120, 0},      // up at the top
      {300, 1, 190, -120, 200}, // stops at the range
      {300, 1, 200, -120, 200},
      {100, 1, 0, -120, 0},     // content fits exactly
      {50, 1, 0, -120, 0},
      {300, 0, 0, -120, 0},     // scrolling off
  };
  for (const auto& c : cases) {
    MPanel* panel = AddPanel();
    panel->SetVirtualHeight(c.virtualHeight);
    panel->GetScrollVertical()->SetPos(c.start);
    panel->SetEnableScroll(c.enable);
    Move(CPoint(100, 70));
    Wheel(CPoint(100, 70), c.delta);
    EXPECT_EQ(panel->GetScrollOffset().cy, c.enable ? c.pos : 0)
        << c.virtualHeight << " " << c.enable << " " << c.start << " " << c.delta;
    EXPECT_EQ(panel->GetScrollVertical()->GetPos(), c.pos)
        << c.virtualHeight << " " << c.enable << " " << c.start << " " << c.delta;
    Manager().ClearControls();
  }
}

TEST_F(ControlsPanelTest, ChildRepaintsAreShiftedBackIntoTheWindowAndClippedToThePanel) {
  RepaintRecorder recorder;
  MPanel panel(&recorder, 50, kRect, "", 1, 1);
  auto* inView = panel.CreateControl("CArea", 41, CRect(30, 110, 100, 140), "", 1, 1);
  auto* below = panel.CreateControl("CArea", 42, CRect(30, 300, 100, 320), "", 1, 1);
  ASSERT_NE(inView, nullptr);
  ASSERT_NE(below, nullptr);

  inView->UpdateControl(0, 0);
  EXPECT_EQ(recorder.rects, (std::vector<CRect>{CRect(30, 110, 100, 140)})) << "unscrolled: passed on unchanged";

  panel.SetVirtualHeight(400);
  panel.GetScrollVertical()->SetPos(100);
  recorder.rects.clear();
  inView->UpdateControl(0, 0);
  below->UpdateControl(0, 0);
  EXPECT_EQ(recorder.rects, (std::vector<CRect>{CRect(30, 20, 100, 40)}))
      << "scrolled up by 100 and cut at the panel's top; the child out of view asks for nothing";
}

TEST_F(ControlsPanelTest, TheContainerFactoryKnowsItsOwnNamesAndLeavesTheBarIdsAlone) {
  MPanel* panel = AddPanel();
  const size_t before = panel->GetControls().size();  // the two bars
  const struct {
    const char* name;
    UINT id;
    bool made;
  } cases[] = {
      {"MButton", 43, true},
      {"CComboBoxList", 44, false},  // known to dialogs only
      {"", 45, false},
      {"mbutton", 46, false},
      {"MButton", 1, false},  // the vertical bar's id
      {"MButton", 2, false},
  };
  size_t made = 0;
  for (const auto& c : cases) {
    MControl* control = panel->CreateControl(c.name, c.id, CRect(30, 30, 60, 60), "", 1, 1);
    EXPECT_EQ(control != nullptr, c.made) << c.name << " " << c.id;
    made += control != nullptr;
  }
  EXPECT_EQ(panel->GetControls().size(), before + made);
  EXPECT_TRUE(panel->GetControl(1) == panel->GetScrollVertical());

  MControl* area = panel->CreateArea("CArea", 47, CRect(30, 30, 60, 60), "", 1, 1);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(panel->GetControls().size(), before + made) << "areas go to the area list";
  EXPECT_EQ(panel->GetControl(47), area);

  // Clearing the content must not take the bars the panel still uses.
  panel->RemoveAllControl();
  panel->RemoveControl(panel->GetScrollHorizontal());
  EXPECT_EQ(panel->GetControls().size(), before);
  EXPECT_EQ(panel->GetControl(47), nullptr);
  panel->SetVirtualHeight(300);
  EXPECT_TRUE(panel->GetScrollVertical()->IsVisible());
}

TEST_F(ControlsPanelTest, ScrolledContentIsLeftToTheDerivedClassButTheBarIsDrawn) {
  // Children created before the panel joins the window join it with the
  // panel (the button can load its skin only through the window).
  auto owned = std::make_unique<MPanel>(&m_dialog, 50, kRect, "", 1, 1);
  auto* button = static_cast<MButton*>(owned->CreateControl("MButton", 48, CRect(30, 30, 80, 60), "", 1, 1));
  ASSERT_NE(button, nullptr);
  MPanel* panel = AddPanel(std::move(owned));
  ASSERT_EQ(button->SetImage("btn.png", 4), 1);
  button->SetFrameSize(0);
  const CRect barColumn(213, 20, 220, 120);

  Paint();
  EXPECT_EQ(Pixel(50, 45), kRed);
  EXPECT_EQ(Count(barColumn, kBack), barColumn.Width() * barColumn.Height()) << "no bar while the content fits";

  panel->SetVirtualHeight(300);
  Paint();
  EXPECT_EQ(Pixel(50, 45), kBack);
  EXPECT_LT(Count(barColumn, kBack), barColumn.Width() * barColumn.Height());

  panel->SetEnableScroll(0);
  Paint();
  EXPECT_EQ(Pixel(50, 45), kRed);
  EXPECT_EQ(Count(barColumn, kBack), barColumn.Width() * barColumn.Height());
}
