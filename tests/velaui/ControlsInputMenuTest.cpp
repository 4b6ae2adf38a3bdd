/*
 * Checks a popup menu window created for the fixture's dialog at (420, 120) with a width argument
 * of 120: how its items are laid out, and which clicks post to the dialog and close the window.
 * Clicks are sent straight to the menu. Pump then drains the queue, keeping kMenuMessage posts
 * aimed at the dialog as (wParam, lParam) pairs and dispatching everything else, so the posts can
 * be compared in order.
 */
#include "ControlsTestFixture.h"
#include "MenuItem.h"
#include "MenuWnd.h"

namespace {

using vela::backend::WindowSystem;

constexpr UINT kMenuMessage = WM_USER + 200;

class ControlsMenuTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NE(m_menu.Create(m_dialog.GetSafeHwnd(), CPoint(420, 120), kMenuMessage, "", 0, 120, kBackNatural), 0);
  }
  void TearDown() override {
    m_menu.DestroyWindow();
    ControlsTest::TearDown();
  }
  // Runs the posted messages; returns the menu messages that reached the
  // parent as (wParam, lParam).
  std::vector<std::pair<WPARAM, LPARAM>> Pump() {
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    MSG msg;
    while (WindowSystem::Get().PeekMessage(msg)) {
      if (msg.message == kMenuMessage && msg.hwnd == m_dialog.GetSafeHwnd()) {
        posted.push_back({msg.wParam, msg.lParam});
      } else {
        WindowSystem::Get().Dispatch(msg);
      }
    }
    return posted;
  }
  void MenuClick(CPoint p, bool release = true) {
    m_menu.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    m_menu.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    if (release) m_menu.SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  MenuWnd m_menu{&m_dialog};
};

}  // namespace

TEST_F(ControlsMenuTest, ItemsStackUnderEachOtherAndTheMenuGrowsToFitThem) {
  MenuItem* copy = m_menu.AddMenu("Copy", 501);
  MenuItem* line = m_menu.AddSeparator(502);
  const std::string longText = "An entry far too long for one hundred and twenty pixels";
  MenuItem* wide = m_menu.AddMenu(longText, 503);
  const int width = m_menu.GetMenuWidth();
  // The width is the widest text plus kTextOffset plus 4. That beats the 120 asked for, so the
  // menu grows.
  EXPECT_EQ(width, MRender::GetTextBounds(wide->GetGDIFont(), longText).cx + MenuWnd::kTextOffset + 4);
  ASSERT_GT(width, 120);
  // Items are 35 high from y 6 with a 2-pixel side inset. The separator is 1 pixel high at y 42, a
  // pixel below Copy, and the next item starts two pixels after it.
  EXPECT_EQ(copy->GetRect(), CRect(2, 6, width - 2, 41));
  EXPECT_EQ(line->GetRect(), CRect(6, 42, width - 1, 43));
  EXPECT_EQ(wide->GetRect(), CRect(2, 45, width - 2, 80));
  const CRect window = WindowSystem::Get().GetWindowRect(m_menu.GetSafeHwnd());
  // The window is as tall as the last item's bottom, 80, plus 6.
  EXPECT_EQ(window, CRect(420, 120, 420 + width, 120 + 80 + 6));
}

TEST_F(ControlsMenuTest, ClickPostsTheItemIdToTheParentAndClosesTheMenu) {
  m_menu.AddMenu("Copy", 501);
  m_menu.AddMenu("Paste", 502);
  MenuClick(CPoint(30, 50));
  // y 50 falls in the second item. Its id arrives as lParam with wParam 0, and the menu closes.
  EXPECT_EQ(Pump(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 502}}));
  EXPECT_EQ(m_menu.GetSafeHwnd(), nullptr);
}

TEST_F(ControlsMenuTest, CheckItemReportsOnPressTogglesOnReleaseAndStaysOpen) {
  MenuItem* check = m_menu.AddMenu("Lights", 504, "", 1);
  MenuItem* grouped = m_menu.AddMenu("Mode A", 505, "", 1, 7);
  MenuClick(CPoint(30, 20));
  EXPECT_EQ(check->GetCheck(), 1);
  MenuClick(CPoint(30, 20));
  EXPECT_EQ(check->GetCheck(), 0);
  grouped->SetCheck(1);
  MenuClick(CPoint(30, 55));
  EXPECT_EQ(grouped->GetCheck(), 1) << "a group item stays checked";
  // The press reports the check it had before the release toggled it.
  EXPECT_EQ(Pump(), (std::vector<std::pair<WPARAM, LPARAM>>{{0, 504}, {1, 504}, {1, 505}}));
  EXPECT_NE(m_menu.GetSafeHwnd(), nullptr);
}

TEST_F(ControlsMenuTest, LosingActivationClosesWithoutPosting) {
  m_menu.AddMenu("Copy", 501);
  MenuClick(CPoint(30, 20), false);  // pressed, not released
  m_menu.SendMessageW(WM_NCACTIVATE, 0, 0);
  // Deactivation while the item is still pressed closes the menu and posts nothing.
  EXPECT_TRUE(Pump().empty());
  EXPECT_EQ(m_menu.GetSafeHwnd(), nullptr);
}
