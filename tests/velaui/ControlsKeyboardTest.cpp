#include <string>
#include <vector>

#include "ControlFactory.h"
#include "ControlsTestFixture.h"
#include "KeyboardCtrl.h"
#include "MPanel.h"
#include "keyboard_model/KeyboardLayout.h"

namespace {

using Note = NoteDialog::Note;
constexpr ARGB kPictureColour = 0xFF404040;
constexpr ARGB kTipColour = 0xFF203040;
constexpr WPARAM kNoKey = 0xFFFFFFFF;
constexpr UINT kId = 60;

// Key values of the four keys of the small keyboard below.
constexpr uint32_t kA = 0x04, kB = 0x05, kC = 0x06, kSpace = 0x2C;

// A keyboard control at (10, 20)-(290, 140) over a 200 × 100 picture, which
// it centres: the picture's top-left corner is at window (50, 20). Three
// keys in a row and a wide one under them, in window coordinates:
//   A (60, 30)-(100, 60)   B (110, 30)-(150, 60)   C (160, 30)-(200, 60)
//   Space (60, 70)-(200, 110)
// and no key at (230, 50), which is still on the control.
class ControlsKeyboardTest : public ControlsTest {
 protected:
  static constexpr CRect kRect{10, 20, 290, 140};
  static constexpr CPoint kEmpty{230, 50};

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("kb.png", 200, 100, {kPictureColour});
    Strip("img_tip_bk.png", 32, 32, {kTipColour});
    m_kb = Create<KeyboardCtrl>("KeyboardCtrl", kId, kRect, "Keyboard");
    ASSERT_NE(m_kb, nullptr);
    ASSERT_EQ(m_kb->SetKeyboardImage("kb.png"), 1);
    m_kb->SetWidthAndHeight(200, 100);
    m_kb->AddKeyItem("A", "Key A", kA, CRect(10, 10, 50, 40), "");
    m_kb->AddKeyItem("B", "Key B", kB, CRect(60, 10, 100, 40), "");
    m_kb->AddKeyItem("C", "Key C", kC, CRect(110, 10, 150, 40), "");
    m_kb->AddKeyItem("Space", "Space bar", kSpace, CRect(10, 50, 150, 90), "");
  }
  // The window centre of the key with `keyValue`.
  CPoint Centre(uint32_t keyValue) {
    for (KEY_INFO* key : m_kb->GetKeyItems()) {
      if (key->keyValue == keyValue) return m_kb->KeyWindowRect(*key).CenterPoint();
    }
    ADD_FAILURE() << "no key " << keyValue;
    return {};
  }
  void RightClick(CPoint p) {
    Move(p);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    Send(WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // One tick of the window's shared animation timer, as its thread posts it.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) Send(PaintManager::kAnimationTickMessage, 0, 0);
  }

  KeyboardCtrl* m_kb = nullptr;
};

}  // namespace

TEST_F(ControlsKeyboardTest, ClicksReportTheKeyUnderThePointerOrNoKey) {
  const struct {
    const char* name;
    bool right;
    CPoint at;
    Note note;
    int selected;
  } cases[] = {
      {"left on a key", false, Centre(kB), {kId, 2, 1, kB}, 1},
      {"left on the picture between keys", false, kEmpty, {kId, 2, kNoKey, 0}, -1},
      {"right on a key", true, Centre(kSpace), {kId, 5, 3, kSpace}, 3},
      {"right between keys", true, kEmpty, {kId, 5, kNoKey, 0}, -1},
  };
  for (const auto& c : cases) {
    m_kb->SetSelectItem(2);
    m_dialog.notes.clear();
    c.right ? RightClick(c.at) : Click(c.at);
    EXPECT_EQ(m_dialog.notes, std::vector<Note>{c.note}) << c.name;
    EXPECT_EQ(m_kb->GetSelectItem(), c.selected) << c.name;
    EXPECT_EQ(m_kb->GetCurrentKeyValue(), static_cast<uint32_t>(c.note.lParam)) << c.name;
  }

  // A disabled keyboard takes no clicks, and offers no context menu.
  m_kb->SetEnabled(0);
  m_dialog.notes.clear();
  Click(Centre(kA));
  RightClick(Centre(kA));
  EXPECT_TRUE(m_dialog.notes.empty());
}

TEST_F(ControlsKeyboardTest, HoverFollowsThePointerAndRepaintsUntilTheAnimationStepTakesOver) {
  const struct {
    CPoint at;
    int hover;
  } moves[] = {
      {Centre(kA), 0}, {CPoint(Centre(kA).x + 5, Centre(kA).y), 0}, {Centre(kC), 2}, {kEmpty, -1},
      {Centre(kSpace), 3}, {CPoint(5, 5), -1},  // off the control
  };
  for (const auto& m : moves) {
    Move(m.at);
    EXPECT_EQ(m_kb->GetHoverItem(), m.hover) << m.at.x << "," << m.at.y;
  }

  // A hover change asks for a new drawing of the keyboard...
  Paint();
  ASSERT_EQ(m_kb->GetUpdate(), 1);
  Move(Centre(kB));
  EXPECT_EQ(m_kb->GetUpdate(), 0);
  // ...until the animation step has run for the control, which repaints it
  // on its own from then on.
  m_kb->SetRunTimer(1);
  Tick();
  Paint();
  Move(Centre(kC));
  EXPECT_EQ(m_kb->GetHoverItem(), 2);
  EXPECT_EQ(m_kb->GetUpdate(), 1);
}

TEST_F(ControlsKeyboardTest, UserLightClicksToggleTheKeyBetweenTheCustomColourAndOff) {
  m_kb->SetCustomColor(0x0000FF);
  Click(Centre(kA));
  EXPECT_EQ(m_kb->GetKeyColor(kA), KeyboardCtrl::kDefaultKeyColour) << "other modes leave colours alone";

  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser);
  const COLORREF expected[] = {0x0000FF, 0, 0x0000FF};
  for (COLORREF colour : expected) {
    Click(Centre(kA));
    EXPECT_EQ(m_kb->GetKeyColor(kA), colour);
  }
  EXPECT_EQ(m_kb->GetKeyColor(kB), KeyboardCtrl::kDefaultKeyColour);
  Click(kEmpty);
  EXPECT_EQ(m_kb->GetKeyColor(kA), 0x0000FFu) << "a click beside the keys paints nothing";
}

TEST_F(ControlsKeyboardTest, ColourSettersReachTheKeysTheyName) {
  m_kb->SetKeyColor(kA, 0x112233);
  EXPECT_EQ(m_kb->GetKeyColor(kA), 0x112233u);

  // The selected key and the marked keys.
  m_kb->ResetAllItemsColor(0x000001);
  m_kb->SetSelectItem(1);
  m_kb->SetKeyCheck(kSpace, 1);
  m_kb->SetAllSelectColor(0x00FF00);
  EXPECT_EQ(m_kb->GetKeyColor(kA), 0x000001u);
  EXPECT_EQ(m_kb->GetKeyColor(kB), 0x00FF00u);
  EXPECT_EQ(m_kb->GetKeyColor(kC), 0x000001u);
  EXPECT_EQ(m_kb->GetKeyColor(kSpace), 0x00FF00u);

  m_kb->SetLightModeColor(1, 0x123456);
  EXPECT_EQ(m_kb->GetKeyColor(kC), 0xFFFFFFu) << "white wins over the colour";
  m_kb->SetLightModeColor(0, 0x123456);
  EXPECT_EQ(m_kb->GetKeyColor(kC), 0x123456u);

  // Music brightness: only a new value turns every key to the music colour.
  m_kb->SetMusicBrightness(255);
  EXPECT_EQ(m_kb->GetKeyColor(kC), 0x123456u);
  m_kb->SetMusicBrightness(128);
  EXPECT_EQ(m_kb->GetMusicBrightness(), 128);
  for (uint32_t key : {kA, kB, kC, kSpace}) EXPECT_EQ(m_kb->GetKeyColor(key), KeyboardCtrl::kMusicColour);
  m_kb->SetKeyColor(kA, 0x010203);
  m_kb->SetMusicBrightness(128);
  EXPECT_EQ(m_kb->GetKeyColor(kA), 0x010203u);
}

TEST_F(ControlsKeyboardTest, KeysAndIndicesThatNameNoKeyAreIgnored) {
  const uint32_t unknown = 0x99;
  m_kb->SetKeyColor(unknown, 0x123456);
  m_kb->SetKeyCheck(unknown, 1);
  m_kb->SetTipKey(unknown, "x", "y");
  m_kb->SetKeyDesc(unknown, "z");
  EXPECT_EQ(m_kb->GetKeyColor(unknown), 0u);
  EXPECT_EQ(m_kb->GetCheckItemCount(), 0);
  for (KEY_INFO* key : m_kb->GetKeyItems()) {
    EXPECT_NE(key->colour, 0x123456u);
    EXPECT_TRUE(key->tipLine1.empty());
    EXPECT_NE(key->name, "z");
  }

  m_kb->SetSelectItem(1);
  for (int index : {4, -2, 1000}) {
    m_kb->SetSelectItem(index);
    EXPECT_EQ(m_kb->GetSelectItem(), 1) << index;
  }
  m_kb->SetSelectItem(-1);
  EXPECT_EQ(m_kb->GetSelectItem(), -1);

  m_kb->SetKeyboardCtrlMode(99);
  EXPECT_EQ(m_kb->GetKeyboardCtrlMode(), KeyboardCtrl::kModeNone);

  // Clearing the keys forgets the hovered and selected ones: a press right
  // after must not report the key that now has the old index.
  const CPoint b = Centre(kB);
  Move(b);
  m_kb->SetSelectItem(1);
  m_kb->ClearItem();
  EXPECT_EQ(m_kb->GetItemCount(), 0);
  EXPECT_EQ(m_kb->AddKeyItem("A", "Key A", kA, CRect(10, 10, 50, 40), ""), 0) << "indices start again";
  m_kb->AddKeyItem("C", "Key C", kC, CRect(110, 10, 150, 40), "");
  m_dialog.notes.clear();
  Down(b);
  Up(b);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 2, kNoKey, 0}}));
}

TEST_F(ControlsKeyboardTest, MarksAndSelectionAreSetAndResetTogether) {
  m_kb->SetKeyCheck(kA, 1);
  m_kb->SetKeyCheck(kC, 1);
  m_kb->SetSelectItem(1);
  EXPECT_EQ(m_kb->GetCheckItemCount(), 2);
  m_kb->ResetAllItemCheck(1);
  EXPECT_EQ(m_kb->GetCheckItemCount(), 4);
  EXPECT_EQ(m_kb->GetSelectItem(), -1);
  m_kb->SetSelectItem(2);
  m_kb->ResetAllItemCheck();
  EXPECT_EQ(m_kb->GetCheckItemCount(), 0);
  EXPECT_EQ(m_kb->GetSelectItem(), -1);
}

TEST_F(ControlsKeyboardTest, PreviewStepsOneFrameEveryTicksPerFrameAndWraps) {
  // 100 keys and 1000 bytes: ten frames, frame f holding the byte f.
  m_kb->ClearItem();
  for (int i = 0; i < 100; ++i) m_kb->AddKeyItem("", "", 0x100 + i, CRect(2 * i, 0, 2 * i + 2, 2), "");
  std::vector<unsigned char> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i / 100);
  m_kb->SetLightModeData(data.data(), static_cast<int>(data.size()));
  EXPECT_EQ(m_kb->GetFrameCount(), 10);

  const struct {
    int speed, ticks;
  } speeds[] = {{0, 5}, {1, 4}, {2, 3}, {3, 2}, {4, 1}, {-1, 1}};
  for (const auto& s : speeds) {
    m_kb->SetLightSpeed(s.speed);
    EXPECT_EQ(m_kb->GetTicksPerFrame(), s.ticks) << s.speed;
  }

  // The program's instance on the lighting page runs the timer; ticks in
  // another mode show nothing new.
  m_kb->SetRunTimer(1);
  m_kb->SetLightSpeed(1);
  Tick(8);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 0);
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
  // At speed 1 a frame lasts four ticks (40 ms on the program's 10 ms timer).
  Tick(3);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 0);
  Tick(1);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 1);
  Tick(4 * 8);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 9);
  Tick(4);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 0) << "after the last frame comes the first";

  // A hidden keyboard does not step.
  m_kb->SetVisible(0);
  Tick(8);
  EXPECT_EQ(m_kb->GetCurrentFrame(), 0);
}

TEST_F(ControlsKeyboardTest, PreviewDataWithoutAWholeFrameShowsFullBrightnessAndNeverStepsOrReadsPastIt) {
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
  m_kb->SetRunTimer(1);
  m_kb->SetLightSpeed(4);
  const unsigned char bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* name;
    int keysBefore;  // keys when the data comes
    const unsigned char* data;
    int length;
    int keysAfter;  // keys once the data is in
    int frames;
  } cases[] = {
      {"shorter than one frame", 4, bytes, 3, 4, 0},
      {"no keys", 0, bytes, 8, 0, 0},
      {"a negative length", 4, bytes, -5, 4, 0},
      {"no data but a length", 4, nullptr, 8, 4, 0},
      {"keys added after the data: one frame of eight keys", 4, bytes, 8, 8, 1},
      {"keys removed after the data: four frames of two keys", 4, bytes, 8, 2, 4},
  };
  const auto setKeys = [&](int count) {
    m_kb->ClearItem();
    for (int i = 0; i < count; ++i) m_kb->AddKeyItem("", "", i, CRect(10 + 40 * i, 10, 40 + 40 * i, 40), "");
  };
  for (const auto& c : cases) {
    setKeys(c.keysBefore);
    m_kb->SetLightModeData(c.data, c.length);
    if (c.keysAfter != c.keysBefore) setKeys(c.keysAfter);
    EXPECT_EQ(m_kb->GetFrameCount(), c.frames) << c.name;
    Tick(3);
    EXPECT_EQ(m_kb->GetCurrentFrame(), c.frames ? 3 % c.frames : 0) << c.name;
    Paint();
    if (c.frames == 0 && c.keysAfter > 0) {
      // No frame to show: the outline is cyan at full brightness.
      EXPECT_EQ(Pixel(60, 45), 0xFF00FFFF) << c.name;
    }
  }
}

TEST_F(ControlsKeyboardTest, PreviewOutlinesAreAsBrightAsTheirFrameByte) {
  // Two frames of four keys: key A dark then lit, key B lit then dark.
  const unsigned char frames[] = {0, 255, 0, 0, 255, 0, 0, 0};
  m_kb->SetLightModeData(frames, sizeof frames);
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
  m_kb->SetRunTimer(1);
  m_kb->SetLightSpeed(4);
  Paint();
  EXPECT_EQ(Pixel(60, 45), kPictureColour) << "A, brightness 0";
  EXPECT_EQ(Pixel(110, 45), 0xFF00FFFF) << "B, brightness 255";
  Tick();
  Paint();
  EXPECT_EQ(Pixel(60, 45), 0xFF00FFFF);
  EXPECT_EQ(Pixel(110, 45), kPictureColour);
}

TEST_F(ControlsKeyboardTest, EachModeDrawsItsOutlinesOnThePicture) {
  // Points on the left edge of key A's and key B's outlines, and inside A.
  const CPoint edgeA(61, 45), edgeB(111, 45), insideA(70, 35);
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
  m_kb->SetKeyCheck(kA, 1);
  m_kb->UpdateControl(1, 0);
  Paint();
  EXPECT_EQ(Pixel(edgeA.x, edgeA.y), KeyboardCtrl::kMarkColour) << "marked";
  EXPECT_EQ(Pixel(edgeA.x - 1, edgeA.y), KeyboardCtrl::kMarkColour) << "two pixels wide";
  EXPECT_EQ(Pixel(edgeA.x - 2, edgeA.y), kPictureColour);
  EXPECT_EQ(Pixel(insideA.x, insideA.y), kPictureColour) << "an outline, not a fill";
  EXPECT_EQ(Pixel(edgeB.x, edgeB.y), kPictureColour) << "neither marked, hovered nor selected";
  Move(Centre(kB));
  Paint();
  EXPECT_EQ(Pixel(edgeB.x, edgeB.y), KeyboardCtrl::kMarkColour) << "hovered";
  EXPECT_EQ(Pixel(30, 50), kBack) << "the picture stays in its place";

  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser);
  m_kb->SetKeyColor(kA, RGB(0x10, 0x80, 0xF0));
  m_kb->UpdateControl(1, 0);
  Paint();
  EXPECT_EQ(Pixel(edgeA.x, edgeA.y), 0xFF1080F0) << "the key's colour, opaque";

  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeNone);
  Paint();
  EXPECT_EQ(Pixel(63, 33), KeyboardCtrl::kPlainKeyFill) << "a plain key, inset by a pixel";
  EXPECT_EQ(Pixel(60, 45), kBack) << "no picture in the plain mode";
  EXPECT_GT(CountNear(m_kb->KeyWindowRect(*m_kb->GetKeyItems()[3]), 0xFFFFFFFF, 40), 0) << "the label";

  // Without its picture a picture mode draws nothing at all.
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeMusic);
  EXPECT_EQ(m_kb->SetKeyboardImage("missing.png"), 0);
  Paint();
  EXPECT_EQ(Pixel(edgeA.x, edgeA.y), kBack);
}

TEST_F(ControlsKeyboardTest, FrameSelectionMarksTheKeysUnderTheBand) {
  const auto drag = [&](UINT down, UINT up, UINT button, CPoint from, CPoint to) {
    Move(from);
    Send(down, button, MAKELPARAM(from.x, from.y));
    Send(WM_MOUSEMOVE, button, MAKELPARAM(to.x, to.y));
    Send(up, 0, MAKELPARAM(to.x, to.y));
  };
  // Off by default: a drag is a click.
  m_dialog.notes.clear();
  drag(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, CPoint(55, 25), CPoint(205, 115));
  EXPECT_EQ(m_kb->GetCheckItemCount(), 0);

  m_kb->EnableFrameSelect(1);
  m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeCustom);
  // Left: the band from the press to the pointer marks A only, and the
  // release still reports the click.
  m_dialog.notes.clear();
  Move(CPoint(55, 25));
  Down(CPoint(55, 25));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(105, 55));
  EXPECT_TRUE(m_kb->IsFrameSelecting());
  Paint();
  EXPECT_EQ(Count(CRect(55, 25, 105, 55), 0xFF4CFF29) > 0, true) << "the dotted band";
  Up(CPoint(105, 55));
  EXPECT_FALSE(m_kb->IsFrameSelecting());
  std::vector<int> marks;
  for (KEY_INFO* key : m_kb->GetKeyItems()) marks.push_back(key->check);
  EXPECT_EQ(marks, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 2, kNoKey, 0}}));

  // A step of 20 pixels or less is not followed.
  Move(CPoint(55, 25));
  Down(CPoint(55, 25));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(75, 45));
  EXPECT_FALSE(m_kb->IsFrameSelecting());
  Up(CPoint(75, 45));

  // Right: the band over every key, and the release reports the band.
  m_dialog.notes.clear();
  drag(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, CPoint(55, 25), CPoint(205, 115));
  EXPECT_EQ(m_kb->GetCheckItemCount(), 4);
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 24, 0, 0}}));

  // A band 5 pixels wide marks nothing and clears every mark.
  drag(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, CPoint(80, 25), CPoint(85, 75));
  EXPECT_EQ(m_kb->GetCheckItemCount(), 0);
}

TEST_F(ControlsKeyboardTest, TipStandsAboveTheHoveredKeyWithItsLines) {
  // Tips are off by default: no window at all.
  Move(Centre(kA));
  Move(Centre(kA));
  EXPECT_EQ(m_kb->GetTipWindow(), nullptr);

  m_kb->EnableKBTips(true);
  m_kb->SetTipKey(kB, "Macro", "Run macro 1");
  const struct {
    uint32_t key;
    std::string lines[3];
  } cases[] = {
      {kA, {"Key A", "Keyboard", "Key A"}},  // no tip lines: the control's title
      {kB, {"Key B", "Macro", "Run macro 1"}},
  };
  for (const auto& c : cases) {
    // The first move finds the key, the next one inside it shows its tip.
    Move(Centre(c.key));
    Move(CPoint(Centre(c.key).x + 1, Centre(c.key).y));
    CKeyboardTips* tips = m_kb->GetTipWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->IsShown());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tips->GetLine(i), c.lines[i]) << c.key << " line " << i;
    // Centred above the key's top edge (the dialog's client starts at
    // screen (100, 100)).
    const CRect key = m_kb->KeyWindowRect(*m_kb->GetKeyItems()[c.key == kA ? 0 : 1]);
    CRect placed;
    ASSERT_TRUE(tips->GetWindowRect(placed));
    EXPECT_EQ(placed, CRect(100 + key.CenterPoint().x - 95, 100 + key.top - 100, 100 + key.CenterPoint().x + 95,
                            100 + key.top));
  }

  // The tip wears its picture.
  CKeyboardTips* tips = m_kb->GetTipWindow();
  tips->InvalidateRect(nullptr, false);
  ASSERT_TRUE(tips->GetPaintManager().OnPaint());
  EXPECT_EQ(vela::backend::WindowSystem::Get().ReadPixel(tips->GetSafeHwnd(), 5, 50), kTipColour);

  Move(kEmpty);
  EXPECT_FALSE(tips->IsShown()) << "off the keys";
  m_kb->ResetTipKey();
  Move(Centre(kB));
  Move(Centre(kB));
  EXPECT_EQ(tips->GetLine(1), "Keyboard");
  m_kb->EnableKBTips(false);
  EXPECT_FALSE(tips->IsShown());
}

// The keys come from the model files the program ships; the container level
// of the factory knows the class, as the program's pages create it there.
TEST_F(ControlsKeyboardTest, KeysOfAShippedLayoutAreClickable) {
  struct Sink : KeyboardPictureSink {
    KeyboardCtrl* kb;
    explicit Sink(KeyboardCtrl* k) : kb(k) {}
    void ClearItems() override { kb->ClearItem(); }
    void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& r,
                    const std::string& icon) override {
      kb->AddKeyItem(label, description, static_cast<uint32_t>(code), CRect(r.left, r.top, r.right, r.bottom), icon);
    }
    void SetPicture(const KeyRect& r, const std::string& image, int width, int height) override {
      kb->SetRect(CRect(r.left, r.top, r.right, r.bottom));
      kb->SetKeyboardImage(image);
      kb->SetWidthAndHeight(width, height);
    }
  };
  m_dialog.MoveWindow(CRect(100, 100, 1200, 600));
  auto* page = Create<MPanel>("MTabLayout", 70, CRect(0, 0, 1100, 500));
  ASSERT_NE(page, nullptr);
  auto* kb = dynamic_cast<KeyboardCtrl*>(page->CreateControl("KeyboardCtrl", kId, CRect(), "", 1, 1));
  ASSERT_NE(kb, nullptr);
  Sink sink(kb);
  const KeyboardPicture pictures[] = {{1, &sink}};
  KeyboardLayout layout;
  ASSERT_TRUE(LoadKeyboardLayoutFile(std::string(CLAVIO_SOURCE_DATA_DIR) + "/layouts/clavio_k7.xml", 1, pictures,
                                     layout));
  ASSERT_EQ(kb->GetItemCount(), static_cast<int>(layout.keys.size()));
  EXPECT_EQ(kb->GetPictureOffset(), CPoint(0, 0)) << "the control is as wide as the picture";

  for (size_t i : {size_t{0}, layout.keys.size() / 2, layout.keys.size() - 1}) {
    const LayoutKey& key = layout.keys[i];
    const CPoint at(layout.pictureRect.left + (key.rect.left + key.rect.right) / 2,
                    layout.pictureRect.top + (key.rect.top + key.rect.bottom) / 2);
    m_dialog.notes.clear();
    Click(at);
    EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 2, i, key.code}})) << key.label;
  }
}
