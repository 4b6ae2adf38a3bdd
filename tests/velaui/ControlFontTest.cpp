/*
 * Tests skinned drawing by controls built on MControlFont, with the skins coming from a temporary
 * folder. It covers state frames cut from a picture strip, titles in the control's colour, repaint
 * requests, and a dialog background with the message overlay. Labelled draws the frame chosen by
 * its state field and then its title, and every check reads window pixels after a full paint.
 */
#include <gtest/gtest.h>

#include "MControlFont.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "Manager.h"
#include "backend/WindowSystem.h"
#include "support/TempDir.h"

using vela::backend::WindowSystem;

namespace {

class Labelled : public MControlFont {
 public:
  using MControlFont::MControlFont;
  int state = 0;
  void DrawControl(HDC& dc, CRect) override {
    DrawSkinFrame(*dc, m_rect, state, 2);
    DrawTitle(*dc, m_rect, m_textColour);
  }
};

// A skin folder with a 4-frame strip: red, green, blue, white frames of
// 10 × 10, and a 300 × 200 background.
class SkinnedDialog : public ::testing::Test {
 protected:
  // The strip is 40 × 10, made of four 10-wide colour blocks, so a count of 4 gives 10 × 10
  // frames. The skin folder is process-wide and is cleared in TearDown.
  void SetUp() override {
    if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver";
    MDC strip(40, 10);
    const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) strip.Clear(CRect(10 * i, 0, 10 * i + 10, 10), colours[i]);
    m_dir.Write("skins/theme1/btn_test.png", "");
    ASSERT_TRUE(strip.SaveToPng(m_dir.File("skins/theme1/btn_test.png").c_str()));
    MDC back(300, 200);
    back.Clear(back.Rect(), 0xFF102030);
    ASSERT_TRUE(back.SaveToPng(m_dir.File("skins/theme1/bk.png").c_str()));
    MSkinCache::SetModuleFolder(m_dir.Path());
    ASSERT_NE(m_dialog.Create(nullptr, "Skinned", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 300, 200)), nullptr);
  }
  void TearDown() override { MSkinCache::SetModuleFolder(""); }
  ARGB Pixel(int x, int y) { return WindowSystem::Get().ReadPixel(m_dialog.GetSafeHwnd(), x, y); }
  // Invalidating the whole client area first gives OnPaint the entire window to repaint.
  void Paint() {
    m_dialog.InvalidateRect(nullptr, false);
    ASSERT_TRUE(m_dialog.GetPaintManager().OnPaint());
  }

  TempDir m_dir;
  MDialog m_dialog;
};

}  // namespace

// (40, 30) is the centre of the control at (20, 20)–(60, 40). State 0 must show the strip's first
// frame and state 2 its third, and the failed load in between must not replace the picture.
TEST_F(SkinnedDialog, TheSkinStripShowsTheFrameOfTheState) {
  auto* control = static_cast<Labelled*>(m_dialog.GetPaintManager().AddControl(
      std::make_unique<Labelled>(&m_dialog, 5, CRect(20, 20, 60, 40), "", 1, 1, 1), 1));
  ASSERT_EQ(control->SetImage("btn_test.png", 4), 1);
  EXPECT_EQ(control->GetImageSize(), CSize(10, 10));
  EXPECT_EQ(control->SetImage("missing.png", 4), 0);
  EXPECT_EQ(control->GetImagePath(), "btn_test.png") << "a failed load keeps the previous picture";
  for (int state : {0, 2}) {
    control->state = state;
    Paint();
    EXPECT_EQ(Pixel(40, 30), state == 0 ? 0xFFFF0000u : 0xFF0000FFu) << state;
  }
}

// Counting exact yellow pixels in the control shows that the title used the text colour. After
// Validate empties the update region, a change to a hidden control must leave it empty.
TEST_F(SkinnedDialog, TitlesDrawInTheControlsColourAndChangesAskForARepaint) {
  auto* control = static_cast<Labelled*>(m_dialog.GetPaintManager().AddControl(
      std::make_unique<Labelled>(&m_dialog, 6, CRect(10, 10, 290, 60), "WWWWWW", 1, 1, 1), 1));
  control->SetFont(Manager::GetFontName(), 30, MFont::kFontBold);
  control->SetTextColor(0xFFFFFF00);
  Paint();
  int yellow = 0;
  for (int x = 10; x < 290; ++x) {
    for (int y = 10; y < 60; ++y) yellow += Pixel(x, y) == 0xFFFFFF00u;
  }
  EXPECT_GT(yellow, 50) << "the title is drawn";
  EXPECT_FALSE(control->GetGDIFont().family.empty());

  WindowSystem::Get().Validate(m_dialog.GetSafeHwnd());
  control->SetVisible(0, 0);
  control->SetTitle("hidden");
  EXPECT_TRUE(WindowSystem::Get().GetUpdateRect(m_dialog.GetSafeHwnd()).IsRectEmpty())
      << "a hidden control asks for no repaint";
}

// The top-left pixel must come from the background picture rather than a border. Pixels inside the
// overlay whose lowest byte is below 80 show that dark text was drawn there.
TEST_F(SkinnedDialog, BackgroundImagesReplaceTheBorderAndTheOverlayShowsText) {
  EXPECT_EQ(m_dialog.LoadBKImage("nothing.png"), 0);
  ASSERT_EQ(m_dialog.LoadBKImage("bk.png"), 1);
  m_dialog.SetMessage("Saved", CRect(), kMsgInfo);
  Paint();
  EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
  int dark = 0;
  const CRect overlay = m_dialog.GetPaintManager().GetOverlay().rect;
  for (int x = overlay.left; x < overlay.right; ++x) {
    for (int y = overlay.top; y < overlay.bottom; ++y) dark += (Pixel(x, y) & 0xFF) < 80;
  }
  EXPECT_GT(dark, 10) << "dark text on the light overlay";
}
