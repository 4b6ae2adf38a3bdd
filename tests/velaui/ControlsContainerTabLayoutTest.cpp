/*
 * Checks that an MTabLayout page lets the mouse through except over its own children. A press on
 * an empty part of the page reaches the button beneath it, a press on its child goes to that
 * child, and a hidden page takes neither.
 */
#include "ControlsTestFixture.h"
#include "MButton.h"
#include "MTabLayout.h"

namespace {
using Note = NoteDialog::Note;
}  // namespace

TEST_F(ControlsTest, PageTakesTheMouseOnlyWhereOneOfItsChildrenIs) {
  ASSERT_NE(Create<MButton>("MButton", 60, CRect(20, 20, 80, 50), "under"), nullptr);
  auto* page = Create<MTabLayout>("MTabLayout", 61, CRect(0, 0, 300, 200));
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->CreateControl("MButton", 62, CRect(150, 100, 200, 130), "on page", 1, 1), nullptr);

  const struct {
    CPoint at;
    std::vector<Note> notes;
  } cases[] = {
      {{40, 30}, {{60, 1, 0, 0}, {60, 2, 0, 0}}},    // empty part of the page: the control beneath
      {{170, 110}, {{62, 1, 0, 0}, {62, 2, 0, 0}}},  // the page's own child
      {{250, 20}, {}},                                // nothing anywhere
  };
  for (const auto& c : cases) {
    m_dialog.notes.clear();
    // Each click starts from a point outside every control, so no earlier hover carries into the
    // next case.
    Move(CPoint(5, 190));
    Click(c.at);
    EXPECT_EQ(m_dialog.notes, c.notes) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(page->OnCheckMouseResponse(0, CPoint(40, 30)), 1);
  page->SetVisible(0);
  m_dialog.notes.clear();
  Click(CPoint(170, 110));
  EXPECT_TRUE(m_dialog.notes.empty()) << "a hidden page takes nothing";
}
