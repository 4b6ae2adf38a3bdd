// The key-function chooser on a page of a widened test dialog: its table of
// items, marking, pressing, hovering with cursor and tooltip, and its look
// from the skin strip.

#include <algorithm>
#include <optional>
#include <set>

#include "ControlsTestFixture.h"
#include "KeyFuncControl.h"
#include "MTabLayout.h"

namespace {

using Note = NoteDialog::Note;
using Cursor = WindowServices::Cursor;

constexpr ARGB kNormal = 0xFFC00000, kHover = 0xFF00C000, kPressed = 0xFF0000C0, kUnused = 0xFFC0C0C0;
constexpr ARGB kStripe = 0xFFFFFFFF, kIcon = 0xFFFFFF00, kLabel = 0xFF00FFFF;
constexpr UINT kChooserId = 69;

// Records the pointer shapes the controls ask for.
class CursorWatch : public HeldKeys {
 public:
  std::vector<Cursor> cursors;
  void SetCursor(Cursor cursor) override { cursors.push_back(cursor); }
  std::optional<Cursor> Last() const {
    return cursors.empty() ? std::nullopt : std::optional<Cursor>(cursors.back());
  }
};

class ChooserTest : public ControlsTest {
 protected:
  static constexpr CRect kChooserRect{10, 10, 930, 260};

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_dialog.MoveWindow(100, 100, 960, 300));
    // Four frames of 36 × 28, each with a white stripe down its first four
    // columns: stretched over a wider item the stripe widens, in a
    // nine-patch (corner 8) it keeps its four columns.
    MDC strip(4 * 36, 28);
    const ARGB frames[] = {kNormal, kHover, kPressed, kUnused};
    for (int i = 0; i < 4; ++i) {
      strip.Clear(CRect(36 * i, 0, 36 * (i + 1), 28), frames[i]);
      strip.Clear(CRect(36 * i, 0, 36 * i + 4, 28), kStripe);
    }
    ASSERT_TRUE(strip.SaveToPng(m_dir.File("skins/theme1/img_customkey.png").c_str()));
    // One icon of the top row exists (my computer); the others are missing.
    m_dir.Write("skins/theme1/icon/.keep", "");
    MDC icon(20, 20);
    icon.Clear(icon.Rect(), kIcon);
    ASSERT_TRUE(icon.SaveToPng(m_dir.File("skins/theme1/icon/icon_pc.png").c_str()));

    m_page = Create<MTabLayout>("MTabLayout", 51, CRect(0, 0, 960, 300));
    ASSERT_NE(m_page, nullptr);
    m_chooser = dynamic_cast<KeyFuncControl*>(m_page->CreateControl("KeyFuncControl", kChooserId, kChooserRect, "", 1, 1));
    ASSERT_NE(m_chooser, nullptr);
    ASSERT_EQ(m_chooser->SetImage("img_customkey.png", 4), 1);
    m_chooser->SetTextColor(kLabel);
    m_chooser->SetFontWidth(10);
    m_chooser->InitItemInfo();
  }

  int IndexOf(int code) {
    KeyFuncControl::Item item;
    for (int i = 0; m_chooser->GetItem(i, item); ++i) {
      if (item.itemData == code) return i;
    }
    return -1;
  }
  CPoint CentreOf(int index) { return m_chooser->GetItemRect(index).CenterPoint(); }
  // The pixel inside an item, `dx` from its left edge, above its label.
  ARGB ItemPixel(int index, int dx) {
    const CRect rect = m_chooser->GetItemRect(index);
    return Pixel(rect.left + dx, rect.top + 2);
  }
  CursorWatch m_cursors;
  MTabLayout* m_page = nullptr;
  KeyFuncControl* m_chooser = nullptr;
};

}  // namespace

TEST_F(ChooserTest, OnlyContainersCreateTheChooser) {
  EXPECT_EQ(m_dialog.CreateControl("KeyFuncControl", 70, kChooserRect, "", 1, 1), nullptr);
  EXPECT_STREQ(m_chooser->GetClassNameW(), "KeyFuncControl");
}

TEST_F(ChooserTest, TheTableHasEveryKeyOnceWithoutOverlaps) {
  ASSERT_EQ(m_chooser->GetItemCount(), 122);
  std::vector<KeyFuncControl::Item> items(122);
  for (int i = 0; i < 122; ++i) ASSERT_TRUE(m_chooser->GetItem(i, items[i]));

  std::set<int> codes;
  for (const auto& item : items) {
    EXPECT_TRUE(codes.insert(item.itemData).second) << "code " << item.itemData << " twice";
    EXPECT_EQ(item.value, 0);
    EXPECT_EQ(item.value2, 0);
    EXPECT_TRUE(item.rect.left >= 0 && item.rect.top >= 0 && item.rect.right <= 903 && item.rect.bottom <= 236)
        << item.text;
  }
  for (size_t a = 0; a < items.size(); ++a) {
    for (size_t b = a + 1; b < items.size(); ++b) {
      EXPECT_FALSE(items[a].rect.Intersects(items[b].rect)) << a << " '" << items[a].text << "' and " << b << " '"
                                                            << items[b].text << "'";
    }
  }

  // The order of the table and the places that do not follow a row's pitch.
  const struct {
    int index;
    const char* text;
    int code;
    CRect rect;
  } cases[] = {
      {0, "", 249, {0, 0, 43, 28}},
      {1, "", 242, {50, 0, 93, 28}},
      {17, "", 247, {850, 0, 893, 28}},
      {18, "Esc", 41, {0, 38, 36, 66}},
      {19, "F1", 58, {78, 38, 114, 66}},
      {32, "Scroll Lock", 71, {655, 38, 691, 66}},
      {47, "Back", 42, {507, 76, 595, 104}},
      {54, "-", 86, {867, 76, 903, 104}},
      {55, "Tab", 43, {0, 109, 75, 137}},
      {68, "\\", 49, {546, 109, 595, 137}},
      {75, "+", 87, {867, 109, 903, 170}},
      {76, "Caps", 57, {0, 142, 85, 170}},
      {88, "Enter", 40, {517, 142, 595, 170}},
      {92, "Shift", 225, {0, 175, 101, 203}},
      {103, "Shift", 229, {494, 175, 595, 203}},
      {108, "Enter", 88, {867, 175, 903, 236}},
      {112, "Space", 44, {159, 208, 383, 236}},
      {116, "Ctrl", 228, {545, 208, 595, 236}},
      {121, ".", 99, {789, 208, 864, 236}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(items[c.index].text, c.text) << c.index;
    EXPECT_EQ(items[c.index].itemData, c.code) << c.index;
    EXPECT_EQ(items[c.index].rect, c.rect) << c.index;
  }
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(items[i].itemData >= 232 && items[i].itemData <= 249) << i;
  EXPECT_NE(items[0].icon, nullptr);
  EXPECT_EQ(items[1].icon, nullptr) << "a missing icon file leaves the item without icon";

  // Building again replaces the items rather than adding to them.
  m_chooser->InitItemInfo();
  EXPECT_EQ(m_chooser->GetItemCount(), 122);
}

TEST_F(ChooserTest, MarkingFindsTheFirstItemWithAllThreeValues) {
  const struct {
    int code, value, value2;
    int marked;
  } cases[] = {
      {4, 0, 0, IndexOf(4)},  // "A"
      {4, 1, 0, -1},
      {4, 0, 1, -1},
      {249, 0, 0, 0},
      {0, 0, 0, -1},  // code 0 marks nothing
      {999, 0, 0, -1},
  };
  ASSERT_EQ(cases[0].marked, 77);
  for (const auto& c : cases) {
    m_chooser->SetItemCheckByItemData(4, 0, 0);  // an earlier mark that must go
    m_chooser->SetItemCheckByItemData(c.code, c.value, c.value2);
    EXPECT_EQ(m_chooser->GetMarkedIndex(), c.marked) << c.code << " " << c.value << " " << c.value2;
  }

  m_chooser->SetItemCheckByItemData(4, 0, 0);
  Paint();
  EXPECT_EQ(ItemPixel(IndexOf(4), 20), kPressed);
  EXPECT_EQ(ItemPixel(IndexOf(22), 20), kNormal) << "S";
  m_chooser->SetItemCheckByItemData(4, 1, 0);
  Paint();
  EXPECT_EQ(ItemPixel(IndexOf(4), 20), kNormal);
}

TEST_F(ChooserTest, APressReportsTheItemUnderThePointer) {
  const int esc = IndexOf(41);
  Click(CentreOf(esc));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kChooserId, 1, static_cast<WPARAM>(esc), 0}}));
  int first = 7, code = 0, value = -1, value2 = -1;
  std::string text;
  ASSERT_TRUE(m_chooser->GetCurItemData(first, code, value, value2, text));
  EXPECT_EQ(first, 7);
  EXPECT_EQ(code, 41);
  EXPECT_EQ(text, "Esc");
  EXPECT_EQ(value, 0);
  EXPECT_EQ(value2, 0);
  Paint();
  EXPECT_EQ(ItemPixel(esc, 10), kPressed) << "the pressed item stays pressed until the page marks one";

  // Between Esc and F1 lies no item: the press says so and forgets Esc.
  m_dialog.notes.clear();
  const CRect escRect = m_chooser->GetItemRect(esc);
  Click(CPoint(escRect.right + 20, escRect.top + 10));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kChooserId, 1, static_cast<WPARAM>(-1), 0}}));
  EXPECT_FALSE(m_chooser->GetCurItemData(first, code, value, value2, text));

  // Marking forgets the pressed item too.
  Click(CentreOf(esc));
  m_chooser->SetItemCheckByItemData(4, 0, 0);
  EXPECT_FALSE(m_chooser->GetCurItemData(first, code, value, value2, text));

  // After the items are gone a press finds none.
  m_chooser->ClearItems();
  m_dialog.notes.clear();
  Click(CentreOf(esc));
  Click(CPoint(escRect.left + 5, escRect.top + 5));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kChooserId, 1, static_cast<WPARAM>(-1), 0}}));
  EXPECT_FALSE(m_chooser->GetCurItemData(first, code, value, value2, text));
}

TEST_F(ChooserTest, HoverShowsTheHandTheHoverFrameAndTheTooltipOfNamedIconButtons) {
  m_chooser->SetItemDesc(249, "My Computer");
  m_chooser->SetItemDesc(999, "nobody");
  const int esc = IndexOf(41);

  Move(CentreOf(0));
  EXPECT_EQ(m_chooser->GetHoverIndex(), 0);
  EXPECT_EQ(m_cursors.Last(), Cursor::kHand);
  EXPECT_EQ(Manager().GetTooltipText(), "My Computer");
  EXPECT_EQ(Manager().GetTooltipCtrlID(), static_cast<int>(kChooserId));
  Paint();
  EXPECT_EQ(ItemPixel(0, 10), kHover);

  Move(CentreOf(1));  // calculator: no text
  EXPECT_EQ(m_chooser->GetHoverIndex(), 1);
  EXPECT_EQ(Manager().GetTooltipText(), "");
  Move(CentreOf(esc));
  EXPECT_EQ(m_chooser->GetHoverIndex(), esc);
  EXPECT_EQ(Manager().GetTooltipText(), "") << "key items have no tooltip";
  Paint();
  EXPECT_EQ(ItemPixel(esc, 10), kHover);
  EXPECT_EQ(ItemPixel(0, 10), kNormal);

  // A gap inside the chooser: arrow, nothing hovered.
  const CRect escRect = m_chooser->GetItemRect(esc);
  Move(CPoint(escRect.right + 20, escRect.top + 10));
  EXPECT_EQ(m_chooser->GetHoverIndex(), -1);
  EXPECT_EQ(m_cursors.Last(), Cursor::kArrow);

  // Back to the named button, then out of the chooser: its tooltip goes.
  Move(CentreOf(0));
  ASSERT_EQ(Manager().GetTooltipText(), "My Computer");
  Move(CPoint(945, 290));
  EXPECT_EQ(m_chooser->GetHoverIndex(), -1);
  EXPECT_EQ(Manager().GetTooltipText(), "");
  EXPECT_EQ(m_cursors.Last(), Cursor::kArrow);
}

TEST_F(ChooserTest, OutsideTheChooserTheCursorIsLeftToItsNeighbours) {
  // A page hands a move that enters one of its controls to all of them in
  // order: here a button first, then a chooser.
  m_page->RemoveControl(m_chooser);
  ASSERT_NE(m_page->CreateControl("MButton", 80, CRect(10, 265, 110, 295), "OK", 1, 1), nullptr);
  m_chooser = dynamic_cast<KeyFuncControl*>(m_page->CreateControl("KeyFuncControl", kChooserId, kChooserRect, "", 1, 1));
  ASSERT_NE(m_chooser, nullptr);
  m_chooser->InitItemInfo();

  Move(CPoint(945, 290));
  Move(CPoint(40, 280));
  EXPECT_EQ(m_cursors.Last(), Cursor::kHand) << "the button's hand, not the chooser's arrow";

  // Leaving the chooser gives the arrow back.
  Move(CentreOf(IndexOf(41)));
  ASSERT_EQ(m_cursors.Last(), Cursor::kHand);
  Move(CPoint(945, 290));
  EXPECT_EQ(m_cursors.Last(), Cursor::kArrow);
}

TEST_F(ChooserTest, ItemsStretchTheirFrameUpToSixtyPixelsAndDrawTheirIconOrLabel) {
  Paint();
  // The stripe of the frame's first four columns: stretched over items up
  // to 60 pixels wide, kept at four columns by the nine-patch of wider ones.
  const struct {
    int code;
    bool stripeAtFour;
  } cases[] = {
      {41, false},   // Esc, 36: its natural width
      {224, true},   // Ctrl, 50: stretched
      {49, true},    // "\\", 49: stretched, the stripe 4 × 49 / 36 columns wide
      {43, false},   // Tab, 75: nine-patch
      {44, false},   // Space, 224
  };
  for (const auto& c : cases) {
    const int index = IndexOf(c.code);
    EXPECT_EQ(ItemPixel(index, 1), kStripe) << c.code;
    EXPECT_EQ(ItemPixel(index, 4) == kStripe, c.stripeAtFour) << c.code;
  }
  // The ninth column of a wide item is the frame's centre, not its stripe.
  EXPECT_EQ(ItemPixel(IndexOf(44), 12), kNormal);

  // The icon: 20 × 20, centred.
  const CRect pc = m_chooser->GetItemRect(0);
  EXPECT_EQ(Count(pc, kIcon), 400);
  EXPECT_EQ(Pixel(pc.left + 11, pc.top + 4), kIcon);
  EXPECT_EQ(Pixel(pc.left + 10, pc.top + 4), kNormal);
  EXPECT_EQ(Pixel(pc.left + 30, pc.top + 23), kIcon);
  EXPECT_EQ(Pixel(pc.left + 31, pc.top + 23), kNormal);
  EXPECT_EQ(Pixel(pc.left + 30, pc.top + 24), kNormal);
  // A label is drawn in the text colour; an item with no icon and no text
  // shows only its frame.
  EXPECT_GT(CountNear(m_chooser->GetItemRect(IndexOf(41)), kLabel, 60), 0);
  EXPECT_EQ(CountNear(m_chooser->GetItemRect(1), kLabel, 60), 0);
  // An icon button's text is its tooltip; only one whose icon is missing
  // draws it instead.
  m_chooser->SetItemDesc(249, "My Computer");
  m_chooser->SetItemDesc(242, "Calculator");
  Paint();
  EXPECT_EQ(CountNear(pc, kLabel, 60), 0);
  EXPECT_EQ(Count(pc, kIcon), 400);
  EXPECT_GT(CountNear(m_chooser->GetItemRect(1), kLabel, 60), 0);
}

TEST_F(ChooserTest, TheWheelIsTakenWithoutScrolling) {
  m_chooser->SetVirtualHeight(600);
  ASSERT_TRUE(m_chooser->IsScrolling());
  const CPoint at = CentreOf(IndexOf(41));
  Move(at);
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, MAKELPARAM(at.x + 100, at.y + 100));
  EXPECT_EQ(m_chooser->GetScrollOffset(), CSize(0, 0));
  EXPECT_EQ(m_chooser->GetScrollVertical()->GetPos(), 0);
}
