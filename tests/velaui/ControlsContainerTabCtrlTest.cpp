/*
 * Exercises MTabCtrl. Covered are selection by index and when its note arrives relative to page
 * visibility, and column and row layout with padding, hidden tabs and per-item widths. Also
 * covered are how deletion moves the selection, selection and hover by mouse with their icon
 * frames, and the ten-tick slide between tabs. The fixture writes a three-frame strip of red,
 * green and blue and builds a column of tabs that use it as their icon.
 */
#include <memory>

#include "CArea.h"
#include "ControlsTestFixture.h"
#include "MTabCtrl.h"

namespace {

using Note = NoteDialog::Note;
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Records notifications together with which pages were visible when they
// arrived.
struct PageWatcher : MObject {
  // Filled in insertion order, so a position here matches the tab index the page was attached to.
  std::vector<CArea*> pages;
  std::vector<std::pair<Note, std::vector<int>>> seen;
  // Sampling visibility inside the callback lets the steps show that the note arrives while the
  // old page is still the visible one.
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    std::vector<int> visible;
    for (CArea* page : pages) visible.push_back(page->IsVisible());
    seen.push_back({{id, code, wParam, lParam}, visible});
    return 0;
  }
};

class ControlsTabCtrlTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("tab.png", 40, 30, {kRed, kGreen, kBlue});
  }
  // A column of `n` tabs with the three-frame icon, 60 high, at (20, 20).
  MTabCtrl* Column(int n) {
    auto* tabs = Create<MTabCtrl>("MTabCtrl", 70, CRect(20, 20, 120, 220));
    if (!tabs) return nullptr;
    tabs->SetTabType(TAB_VERTICAL);
    // Item i gets id 100 + i, and no page is attached.
    for (int i = 0; i < n; ++i) tabs->InsertItem(100 + i, "", "tab.png", nullptr);
    return tabs;
  }
};

}  // namespace

TEST_F(ControlsTabCtrlTest, SelectingNotifiesFirstThenSwitchesPages) {
  PageWatcher watcher;
  std::vector<std::unique_ptr<CArea>> pages;
  MTabCtrl tabs(&watcher, 71, CRect(0, 0, 100, 200), "", 1, 1);
  for (int i = 0; i < 3; ++i) {
    pages.push_back(std::make_unique<CArea>(nullptr, 80 + i, CRect(), 1, 1));
    watcher.pages.push_back(pages.back().get());
    tabs.InsertItem(100 + i, "t", "", pages.back().get());
  }
  // Only a move to a different valid index sends a note (code 2, new index as wParam) and returns
  // -1. Repeats and out-of-range indices return 1 and leave selection and pages unchanged.
  const struct {
    int index, returned;
    std::vector<std::pair<Note, std::vector<int>>> seen;
    int selected;
    std::vector<int> visible;
  } steps[] = {
      {1, -1, {{{71, 2, 1, 0}, {0, 0, 0}}}, 1, {0, 1, 0}},
      {1, 1, {}, 1, {0, 1, 0}},  // already selected
      {3, 1, {}, 1, {0, 1, 0}},  // out of range
      {-1, 1, {}, 1, {0, 1, 0}},
      {2, 1, {{{71, 2, 2, 0}, {0, 1, 0}}}, 2, {0, 0, 1}},
  };
  for (const auto& s : steps) {
    watcher.seen.clear();
    EXPECT_EQ(tabs.SetSelectItem(s.index), s.returned) << s.index;
    EXPECT_EQ(watcher.seen, s.seen) << s.index;
    EXPECT_EQ(tabs.GetSelectItem(), s.selected) << s.index;
    std::vector<int> visible;
    for (auto& page : pages) visible.push_back(page->IsVisible());
    EXPECT_EQ(visible, s.visible) << s.index;
  }
  // Ids are 100 + index, and any index outside 0…2 gives 0.
  EXPECT_EQ(tabs.GetItemID(2), 102u);
  EXPECT_EQ(tabs.GetItemID(3), 0u);
  EXPECT_EQ(tabs.GetItemID(-1), 0u);
}

TEST_F(ControlsTabCtrlTest, ColumnLayoutSkipsHiddenTabsAndDeletionKeepsTheSelectedTab) {
  MTabCtrl* tabs = Column(3);
  ASSERT_NE(tabs, nullptr);
  tabs->SetLeftRightPading(5, 0);
  tabs->SetTopBottomPading(8, 0);
  tabs->InsertItem(103, "", "", nullptr, -1, 70);  // no icon, own width
  tabs->InsertItem(104, "", "", nullptr);          // no icon: the item width
  tabs->SetItemVisible(1, 0);
  // Padding puts the first tab at x 25, y 28. Icon tabs are 40 × 60 with a 1-pixel gap (28…88,
  // 89…149). Hidden tab 1 has an empty rect and takes no room. Tab 103 is 70 wide (25…95), and tab
  // 104 falls back to the item width of 80 (25…105).
  const std::vector<CRect> expected = {
      {25, 28, 65, 88}, {}, {25, 89, 65, 149}, {25, 150, 95, 210}, {25, 211, 105, 271}};
  for (int i = 0; i < tabs->GetItemCount(); ++i) EXPECT_EQ(tabs->GetItemInfo(i)->rect, expected[i]) << i;
  EXPECT_EQ(tabs->GetItemInfo(0)->iconCount, 3);

  tabs->SetSelectItem(3);
  // Tab 103 was at index 3; removing index 0 shifts it to index 2.
  tabs->DeleteItem(0);
  EXPECT_EQ(tabs->GetSelectItem(), 2) << "still tab 103";
  EXPECT_EQ(tabs->GetItemID(tabs->GetSelectItem()), 103u);
  tabs->SetSelectItem(3);
  tabs->SetItemVisible(2, 0);
  // After this, the selected index 3 is past the end, and index 2 is hidden, so the selection
  // falls back to index 1.
  tabs->DeleteItem(3);
  EXPECT_EQ(tabs->GetSelectItem(), 1) << "past the end: the last visible tab";
  tabs->DeleteItem(7);  // out of range: nothing
  EXPECT_EQ(tabs->GetItemCount(), 3);

  // A row places the visible tabs side by side, item width each.
  tabs->SetTabType(TAB_HORIZONTAL);
  // In a row the visible tabs touch with no gap, each 80 wide from x 25. Hidden tab 2 still gets
  // an empty rect.
  tabs->SetItemVisible(0, 1);
  EXPECT_EQ(tabs->GetItemInfo(0)->rect, CRect(25, 28, 105, 88));
  EXPECT_EQ(tabs->GetItemInfo(1)->rect, CRect(105, 28, 185, 88));
  EXPECT_TRUE(tabs->GetItemInfo(2)->rect.IsRectEmpty());
  Paint();
}

TEST_F(ControlsTabCtrlTest, ClickSelectsTheTabAndEachTabShowsItsLook) {
  MTabCtrl* tabs = Column(3);
  ASSERT_NE(tabs, nullptr);
  // Tabs at y 20…80, 81…141, 142…202; the icon sits 5 pixels into each
  // (60 − 30 − 25) / 2 and is centred across the 100-pixel control.
  const auto iconPixel = [&](int tab) { return Pixel(25 + 40 / 2, 20 + 61 * tab + 5 + 15); };
  // y 100 lies in the second tab (81…141), so the only note is code 2 with index 1.
  Click(CPoint(50, 100));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{70, 2, 1, 0}}));
  EXPECT_EQ(tabs->GetSelectItem(), 1);
  Move(CPoint(50, 170));
  EXPECT_EQ(tabs->GetHoverItem(), 2);
  Paint();
  // Frame order in the strip: first normal, second hovered, third selected.
  EXPECT_EQ(iconPixel(0), kRed) << "normal";
  EXPECT_EQ(iconPixel(1), kBlue) << "selected";
  EXPECT_EQ(iconPixel(2), kGreen) << "hovered";
  // Leaving the control clears the hover, so tab 2 drops back to its normal frame.
  Move(CPoint(200, 170));
  Paint();
  EXPECT_EQ(iconPixel(2), kRed);
  EXPECT_EQ(tabs->GetUpdate(), 1) << "hover changes do not rebuild the cache";
}

TEST_F(ControlsTabCtrlTest, AnimatedChangeSlidesInOverTenTicks) {
  MTabCtrl* tabs = Column(3);
  ASSERT_NE(tabs, nullptr);
  tabs->EnableAnimateChangeTab(1);
  tabs->SetSelectItem(0);
  EXPECT_EQ(tabs->GetAnimationOffset(), 0) << "nothing to slide from";
  // The start offset is 200 whether the move skips one tab or none (0→2 here, 2→1 below). Each
  // tick takes 20 off it, reaching 0 on the tenth.
  tabs->SetSelectItem(2);
  EXPECT_EQ(tabs->GetAnimationOffset(), 200);
  EXPECT_NE(Manager().GetTimerId(tabs, MTabCtrl::kAnimationTimer), 0u);
  std::vector<int> offsets;
  for (int i = 0; i < 10; ++i) {
    tabs->OnTimer();
    offsets.push_back(tabs->GetAnimationOffset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{180, 160, 140, 120, 100, 80, 60, 40, 20, 0}));
  EXPECT_EQ(tabs->OnControlTimer(), 0) << "a finished slide ignores late ticks";
  tabs->SetSelectItem(1);
  EXPECT_EQ(tabs->GetAnimationOffset(), -200) << "back up the column";
  Paint();
}
