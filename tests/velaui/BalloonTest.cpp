/*
 * Tests the balloon and tooltip of a dialog's paint manager: where each balloon type lands beside
 * its anchor, which id may hide it, the auto-hide timer, tooltip placement and title, legible text
 * over a dark tip picture, and the range checks of the shadow setters. Tests that need a real
 * window are skipped when there is no video driver.
 */
#include <gtest/gtest.h>

#include "MAirBladder.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "backend/WindowSystem.h"
#include "support/TempDir.h"

using vela::backend::WindowSystem;

namespace {

// Each test gets a fresh, visible 400 × 300 popup placed at (100, 100).
class Balloons : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver";
    ASSERT_NE(m_dialog.Create(nullptr, "Balloons", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 500, 400)), nullptr);
  }
  MDialog m_dialog;
};

}  // namespace

// Each row names the sides of the anchor the placed rectangle must lie on, and a false flag skips
// that check. A row with neither side flag must be centred on the anchor: with anchor x = 300,
// (left + right) / 2 must equal 300.
TEST_F(Balloons, EachTypeSitsOnItsSideOfTheAnchor) {
  PaintManager& manager = m_dialog.GetPaintManager();
  const CPoint anchor(300, 300);
  const struct {
    int type;
    bool rightOf, leftOf, above, below;
  } cases[] = {
      {kBalloonRight, true, false, false, false},
      {kBalloonLeftAbove, false, true, true, false},
      {kBalloonRightBelow, true, false, false, true},
      {kBalloonAbove, false, false, true, false},
      {kBalloonRightShort, true, false, false, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(m_dialog.SetAirBladderMsg("Connected by cable", anchor, c.type), 1);
    MAirBladder* balloon = manager.GetAirBladder();
    ASSERT_NE(balloon, nullptr);
    const CRect r = balloon->GetPlacedRect();
    EXPECT_TRUE(balloon->IsShown());
    SCOPED_TRACE(c.type);
    EXPECT_TRUE(!c.rightOf || r.left >= anchor.x);
    EXPECT_TRUE(!c.leftOf || r.right <= anchor.x);
    EXPECT_TRUE(!c.above || r.bottom <= anchor.y);
    EXPECT_TRUE(!c.below || r.top >= anchor.y);
    EXPECT_TRUE(c.leftOf || c.rightOf || (r.left + r.right) / 2 == anchor.x);
  }
  // Per its message, this point counts as no anchor, so the call must return 0.
  EXPECT_EQ(m_dialog.SetAirBladderMsg("x", CPoint(0, 10), 1), 0) << "no anchor, no balloon";
}

// Hiding is keyed by the id passed to ShowAirBladder. The balloon is shown for id 42, a hide from
// id 7 is ignored, and only a hide from 42 works.
TEST_F(Balloons, OnlyTheOwnerHidesTheBalloonAndItHidesItselfAfterAWhile) {
  PaintManager& manager = m_dialog.GetPaintManager();
  m_dialog.SetAirBladderMsg("Hello", CPoint(200, 200), kBalloonRight);
  manager.ShowAirBladder(1, 42);
  manager.ShowAirBladder(0, 7);
  EXPECT_TRUE(manager.GetAirBladder()->IsShown()) << "another control cannot hide it";
  manager.ShowAirBladder(0, 42);
  EXPECT_FALSE(manager.GetAirBladder()->IsShown());

  m_dialog.SetAirBladderMsg("Again", CPoint(200, 200), kBalloonRight);
  ASSERT_TRUE(manager.GetAirBladder()->IsShown());
  // Sending the auto-hide timer message directly tests expiry without waiting for the timer.
  manager.GetAirBladder()->SendMessageW(WM_TIMER, MAirBladder::kAutoHideTimer, 0);
  EXPECT_FALSE(manager.GetAirBladder()->IsShown());
}

TEST_F(Balloons, TooltipsShowNearThePointerAndClearAway) {
  PaintManager& manager = m_dialog.GetPaintManager();
  // The pointer is moved inside the rectangle (30, 40)–(60, 60) before the tooltip is set for that
  // rectangle.
  m_dialog.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
  manager.SetTooltip("Record a macro", CRect(30, 40, 60, 60));
  MAirBladder* tip = manager.GetTooltipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsShown());
  EXPECT_EQ(tip->GetText(), "Record a macro");
  EXPECT_LE(tip->GetPlacedRect().Width(), 256);
  std::string title;
  tip->GetWindowTextW(title);
  EXPECT_EQ(title, "Tooltip Window");
  manager.ClearTooltip();
  EXPECT_FALSE(tip->IsShown());
}

// The tip background is a uniformly dark 20 × 20 picture. More than 10 balloon pixels whose lowest
// (blue) byte exceeds 160 show that the text was drawn light against it.
TEST_F(Balloons, TextStaysReadableOnADarkTipPicture) {
  TempDir skin;
  skin.Write("skins/theme1/.keep", "");
  MDC dark(20, 20);
  dark.Clear(dark.Rect(), 0xFF101418);
  ASSERT_TRUE(dark.SaveToPng(skin.File("skins/theme1/img_tip_bk.png").c_str()));
  MSkinCache::SetModuleFolder(skin.Path());
  MDialog dialog;
  ASSERT_NE(dialog.Create(nullptr, "Dark", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 100, 100)), nullptr);
  dialog.SetAirBladderMsg("WWWW", CPoint(50, 50), kBalloonRightBelow);
  const HWND balloon = dialog.GetPaintManager().GetAirBladder()->GetSafeHwnd();
  const CRect r = dialog.GetPaintManager().GetAirBladder()->GetPlacedRect();
  int light = 0;
  for (int x = 0; x < r.Width(); ++x) {
    for (int y = 0; y < r.Height(); ++y) light += (WindowSystem::Get().ReadPixel(balloon, x, y) & 0xFF) > 160;
  }
  // The skin folder is process-wide, so it is reset before later tests build dialogs.
  MSkinCache::SetModuleFolder("");
  EXPECT_GT(light, 10);
}

// No window is created here. Each setter returns 1 when its value is in range and 0 otherwise: 36
// and -36 are refused while 35 and -35 pass, and a refused SetPosition leaves the shadow
// unchanged.
TEST(ShadowParameters, AreCheckedAgainstTheirRanges) {
  MDialog dialog;
  EXPECT_EQ(dialog.SetSize(36), 0);
  EXPECT_EQ(dialog.SetPosition(0, -36), 0);
  EXPECT_EQ(dialog.GetShadow().y, 0) << "nothing changed";
  EXPECT_EQ(dialog.SetDarkness(255), 1);
  EXPECT_EQ(dialog.SetDarkness(256), 0);
  EXPECT_EQ(dialog.SetSharpness(35), 1);
  EXPECT_EQ(dialog.SetPosition(-35, 35), 1);
  EXPECT_EQ(dialog.GetShadow().x, -35);
}
