// The small status controls: the device list of the home page, the battery
// gauge of the caption, and the update and download buttons.

#include <optional>

#include "BatteryCtrl.h"
#include "CDeviceCtrl.h"
#include "ControlsTestFixture.h"
#include "DownloadButton.h"
#include "MTabLayout.h"
#include "Manager.h"
#include "UpgradeButton.h"

namespace {

using Note = NoteDialog::Note;
using Cursor = WindowServices::Cursor;

// Opaque ARGB colours with alpha in the top byte. kGrey is the colour searched for to spot a
// greyed title or an unconnected row's text. Text colours are picked so that no blend of them with
// a frame comes near it.
constexpr ARGB kWhite = 0xFFFFFFFF, kGrey = 0xFF808080, kRed = 0xFFFF0000, kCyan = 0xFF00FFFF;

// Records each cursor handed to SetCursor, in call order. Last is empty until the first call, so a
// check against it fails cleanly instead of reading an empty vector.
class CursorWatch : public HeldKeys {
 public:
  std::vector<Cursor> cursors;
  void SetCursor(Cursor cursor) override { cursors.push_back(cursor); }
  std::optional<Cursor> Last() const {
    return cursors.empty() ? std::nullopt : std::optional<Cursor>(cursors.back());
  }
};

// ------------------------------------------------------------------ device list

constexpr ARGB kAbsentFrame = 0xFF402020, kConnectedFrame = 0xFF204020;

// A list at (20, 20) with room for three rows and a 20-pixel strip below
// them: Alpha (type 10), Beta (type 20, flagged) and Gamma (type 30).
class DeviceListTest : public ControlsTest {
 protected:
  // The list's control id; it comes back as the first field of every Note the list sends to the
  // dialog.
  static constexpr UINT kId = 56;

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Two solid 80 × 50 frames. As the pixel checks show, frame 0 is drawn behind unconnected rows
    // and frame 1 behind connected ones.
    Strip("img_device_state.png", 80, 50, {kAbsentFrame, kConnectedFrame});
    // The list is 200 × 170. Three 50-pixel rows end at y 170, which leaves the empty strip from y
    // 170 to 190 that the tests probe at 175 and 180.
    m_list = Create<CDeviceCtrl>("CDeviceCtrl", kId, CRect(20, 20, 220, 190));
    ASSERT_NE(m_list, nullptr);
    // SetImage returns 1 on success. The ASSERT ends setup early, so no test runs against a list
    // with no frames.
    ASSERT_EQ(m_list->SetImage("img_device_state.png", 2), 1);
    // Cyan: no edge of it, blended over either frame, comes near grey.
    m_list->SetTextColor(kCyan);
    // The fourth argument is the type that SetDeviceState looks up. Beta's third argument comes
    // back as value2, and its final true gives it the kFlagged state, as the first test checks.
    m_list->AddDevice("Alpha", 0, 0, 10, false);
    m_list->AddDevice("Beta", 1, 2, 20, true);
    m_list->AddDevice("Gamma", 0, 0, 30, false);
  }
  // Dialog-space rectangle of a drawn row, 50 high from y 20; for example, row 1 is (20, 70)–(220,
  // 120).
  CRect Row(int row) { return CRect(20, 20 + 50 * row, 220, 70 + 50 * row); }
  // Entry rectangles are in the list's own coordinates, with the origin at its top-left. That is
  // why they compare with (0, 0, 200, 50) rather than with Row(0). A failed GetDevice records a
  // failure and returns a default rect.
  CRect EntryRect(int index) {
    CDeviceCtrl::Entry entry;
    EXPECT_TRUE(m_list->GetDevice(index, entry));
    return entry.rect;
  }
  CursorWatch m_cursors;
  CDeviceCtrl* m_list = nullptr;
};

}  // namespace

TEST_F(DeviceListTest, ConnectedModelsComeFirstInTheirOwnLook) {
  CDeviceCtrl::Entry beta;
  ASSERT_TRUE(m_list->GetDevice(1, beta));
  EXPECT_EQ(beta.state, CDeviceCtrl::kFlagged);
  EXPECT_EQ(beta.value2, 2);

  // Connecting type 30 moves Gamma, still entry 2, to the top slot. Alpha and Beta each drop one
  // row but keep the order they were added in.
  m_list->SetDeviceState(30, 1);
  EXPECT_EQ(EntryRect(2), CRect(0, 0, 200, 50)) << "Gamma, connected";
  EXPECT_EQ(EntryRect(0), CRect(0, 50, 200, 100));
  EXPECT_EQ(EntryRect(1), CRect(0, 100, 200, 150));
  Paint();
  // (22, 22) is two pixels inside row 0, so it reads the frame colour rather than any text.
  EXPECT_EQ(Pixel(22, 22), kConnectedFrame);
  EXPECT_EQ(Pixel(22, 72), kAbsentFrame);
  EXPECT_EQ(Pixel(22, 122), kAbsentFrame) << "a flagged model is not a connected one";
  EXPECT_EQ(Pixel(22, 175), kBack) << "below the rows";
  // A connected row draws its text in the set cyan. An unconnected row draws grey text whatever
  // SetTextColor holds.
  EXPECT_GT(CountNear(Row(0), kCyan, 40), 0);
  EXPECT_EQ(CountNear(Row(0), kGrey, 40), 0);
  EXPECT_GT(CountNear(Row(1), kGrey, 40), 0);
  EXPECT_EQ(CountNear(Row(1), kCyan, 40), 0);

  // ResetAllState marks every entry unconnected and puts the slots back in the order they were
  // added.
  m_list->ResetAllState();
  EXPECT_EQ(EntryRect(0), CRect(0, 0, 200, 50)) << "back in the order they were added";
  Paint();
  EXPECT_EQ(Pixel(22, 22), kAbsentFrame);
}

TEST_F(DeviceListTest, TheCurrentTypeCountsOnlyWhileAModelIsConnected) {
  EXPECT_EQ(m_list->GetCurDeviceType(), 0);
  // Each step either resets or sets one type's state, then checks the current type and the
  // connected count. The row with state 2 on type 20 shows that GetCurDeviceType reports 0 until
  // some model is connected, even though that entry became current.
  const struct {
    bool reset;
    int type, state;
    int current, connected;
  } steps[] = {
      {false, 30, 1, 30, 1},
      {false, 99, 1, 30, 1},  // no such model: nothing changes
      {false, 30, 7, 30, 1},  // no such state
      {false, 10, 1, 10, 2},
      {false, 10, 0, 10, 1},  // keeps the current entry, one connected fewer
      {true, 0, 0, 0, 0},
      {false, 20, 2, 0, 0},   // current, but nothing connected
      {false, 20, 1, 20, 1},
  };
  for (const auto& s : steps) {
    if (s.reset) {
      m_list->ResetAllState();
    } else {
      m_list->SetDeviceState(s.type, s.state);
    }
    // Every failure message prints the step's inputs, so a failing row can be found in the table.
    EXPECT_EQ(m_list->GetCurDeviceType(), s.current) << s.reset << " " << s.type << " " << s.state;
    EXPECT_EQ(m_list->GetConnectedCount(), s.connected) << s.reset << " " << s.type << " " << s.state;
  }

  // After ClearList, even (30, 30), which lies inside the old row 0, maps to no entry.
  m_list->ClearList();
  EXPECT_EQ(m_list->GetDeviceCount(), 0);
  EXPECT_EQ(m_list->GetCurDeviceType(), 0);
  EXPECT_EQ(m_list->EntryAt(CPoint(30, 30)), -1);
}

TEST_F(DeviceListTest, APressOnARowReportsItsEntryAndMakesItCurrent) {
  // Gamma is connected, so it draws in row 0. A point there therefore hovers entry index 2, which
  // is not the row number. The click at y 90 lands in row 1, which is Alpha, entry 0.
  m_list->SetDeviceState(30, 1);
  Move(CPoint(60, 40));
  EXPECT_EQ(m_list->GetHoverIndex(), 2);
  EXPECT_EQ(m_cursors.Last(), Cursor::kHand);
  Click(CPoint(60, 40));
  Click(CPoint(60, 90));
  // Each press on a row sends code 1 with the entry index as the third field, and the last row
  // pressed becomes current.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{kId, 1, 2, 0}, {kId, 1, 0, 0}}));
  EXPECT_EQ(m_list->GetCurIndex(), 0);

  m_dialog.notes.clear();
  // y 180 lies in the strip below the rows. Hover drops to -1, the cursor returns to the arrow,
  // and a click there changes nothing.
  Move(CPoint(60, 180));
  EXPECT_EQ(m_list->GetHoverIndex(), -1);
  EXPECT_EQ(m_cursors.Last(), Cursor::kArrow);
  Click(CPoint(60, 180));
  EXPECT_TRUE(m_dialog.notes.empty()) << "no row below the last one";
  EXPECT_EQ(m_list->GetCurIndex(), 0);
}

// ------------------------------------------------------------------ battery

namespace {

constexpr ARGB kOutline = 0xFF404040, kFill = 0xFF00C000, kMark = 0xFFFFFF00;

// The gauge at (20, 20), 100 × 20: outline and fill 32 × 16 at (20, 22),
// the charge mark 10 × 16 at (57, 22), the text from x 71.
class BatteryTest : public ControlsTest {
 protected:
  // The gauge is 16 pixels high, which is why FillColumns divides the fill pixel count by
  // kGauge.Height().
  static constexpr CRect kGauge{20, 22, 52, 38};
  static constexpr CRect kMarkRect{57, 22, 67, 38};
  static constexpr CRect kText{71, 20, 120, 40};

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_dir.Write("skins/theme1/icon/.keep", "");
    Strip("icon/icon_battery_bkg.png", 32, 16, {kOutline});
    Strip("icon/icon_batteryvalue.png", 32, 16, {kFill});
    Strip("icon/icon_charge.png", 10, 16, {kMark});
    // The gauge is made by the dialog's CreateArea because a page's CreateControl refuses
    // BatteryCtrl, as the next test checks. The image names use backslashes, while Strip wrote
    // them with forward slashes.
    m_battery = dynamic_cast<BatteryCtrl*>(m_dialog.CreateArea("BatteryCtrl", 46, CRect(20, 20, 120, 40), "", 1, 1));
    ASSERT_NE(m_battery, nullptr);
    ASSERT_EQ(m_battery->SetImage("icon\\icon_battery_bkg.png", 1), 1);
    ASSERT_EQ(m_battery->SetBatteryIcon("icon\\icon_batteryvalue.png", "icon\\icon_charge.png"), 1);
    m_battery->SetTextColor(kWhite);
  }
  // Columns of the gauge the fill covers.
  int FillColumns() {
    // Paints, counts exact kFill pixels in the gauge and divides by the height of 16. A partly
    // covered column would therefore be cut off by integer division.
    Paint();
    return Count(kGauge, kFill) / kGauge.Height();
  }
  BatteryCtrl* m_battery = nullptr;
};

}  // namespace

TEST_F(BatteryTest, TheFillFollowsTheLevelWithinTheGauge) {
  auto* page = Create<MTabLayout>("MTabLayout", 50, CRect(0, 0, 300, 200));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->CreateControl("BatteryCtrl", 45, CRect(0, 0, 10, 10), "", 1, 1), nullptr) << "dialogs only";

  const struct {
    int level, kept, columns;
  } cases[] = {{50, 50, 16}, {0, 0, 0}, {100, 100, 32}, {150, 100, 32}, {-5, 0, 0}, {3, 3, 0}};
  for (const auto& c : cases) {
    m_battery->SetBatteryInfo(c.level, 0);
    EXPECT_EQ(m_battery->GetLevel(), c.kept) << c.level;
    EXPECT_EQ(FillColumns(), c.columns) << c.level;
    // The outline shows only where the fill does not cover it: 16 rows of the 32 − columns
    // uncovered columns.
    EXPECT_EQ(Count(kGauge, kOutline), kGauge.Height() * (32 - c.columns)) << c.level;
    EXPECT_EQ(CountNear(kText, kWhite, 60) > 0, c.kept != 0) << "the level as text unless 0: " << c.level;
    EXPECT_EQ(Count(kMarkRect, kMark), 0) << c.level;
  }
}

TEST_F(BatteryTest, ChargingShowsTheMarkAndSweepsTheFillFromTheLevelToFull) {
  m_battery->SetBatteryInfo(50, 1);
  EXPECT_TRUE(m_battery->IsCharging());
  EXPECT_EQ(FillColumns(), 16);
  // 160 is the whole 10 × 16 mark.
  EXPECT_EQ(Count(kMarkRect, kMark), 160);

  std::vector<int> shown;
  // Each OnTimer raises the shown level by 10 up to 100, then wraps back to the real level.
  // Starting from 50, seven ticks give 60 through 100, then 50, then 60. That final 60 draws 32 ×
  // 60 / 100 = 19.2, so 19 columns.
  for (int tick = 0; tick < 7; ++tick) {
    m_battery->OnTimer();
    shown.push_back(m_battery->GetShownLevel());
  }
  EXPECT_EQ(shown, (std::vector<int>{60, 70, 80, 90, 100, 50, 60}));
  EXPECT_EQ(FillColumns(), 32 * 60 / 100);
  EXPECT_EQ(m_battery->GetLevel(), 50) << "the sweep leaves the level alone";

  // A higher level while charging restarts the sweep from it.
  m_battery->SetBatteryInfo(80, 1);
  EXPECT_EQ(m_battery->GetShownLevel(), 80);

  m_battery->SetBatteryInfo(80, 0);
  EXPECT_EQ(m_battery->GetShownLevel(), 80);
  // When not charging, OnTimer returns 0 and the shown level stays at the real one, 80, which
  // gives 25 columns.
  EXPECT_EQ(m_battery->OnTimer(), 0);
  EXPECT_EQ(FillColumns(), 32 * 80 / 100);
  EXPECT_EQ(Count(kMarkRect, kMark), 0);
}

// ------------------------------------------------------------------ update and download buttons

namespace {

// The four frames of btn_apply.png in the order OnPage's SetImage with 4 frames reads them:
// normal, hover, pressed and disabled.
constexpr ARGB kNormal = 0xFF303030, kHover = 0xFF505050, kPressed = 0xFF707070, kDisabled = 0xFF202020;

class UpdateButtonsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Strip("btn_apply.png", 100, 32, {kNormal, kHover, kPressed, kDisabled});
    m_page = Create<MTabLayout>("MTabLayout", 54, CRect(0, 0, 300, 200));
    ASSERT_NE(m_page, nullptr);
  }
  // Creates the control on the page and downcasts it. A refused creation or a different class
  // gives null, which skips SetImage and is what the tests assert against.
  template <class T>
  T* OnPage(const std::string& className, UINT id, CRect rect, const std::string& title) {
    auto* control = dynamic_cast<T*>(m_page->CreateControl(className, id, rect, title, 1, 1));
    if (control) control->SetImage("btn_apply.png", 4);
    return control;
  }
  MTabLayout* m_page = nullptr;
};

}  // namespace

TEST_F(UpdateButtonsTest, TheBadgeShowsWhileAnUpdateIsAvailable) {
  // An UpgradeButton can only be created on a page; the dialog's own CreateControl returns null
  // for it.
  EXPECT_EQ(m_dialog.CreateControl("UpgradeButton", 249, CRect(0, 0, 100, 32), "", 1, 1), nullptr)
      << "pages only";
  auto* button = OnPage<UpgradeButton>("UpgradeButton", 250, CRect(20, 20, 120, 52), "Update");
  ASSERT_NE(button, nullptr);
  button->SetTextColor(kWhite);
  // The badge is the 16 × 16 top-right corner of the button at (20, 20)–(120, 52).
  const CRect badge(104, 20, 120, 36);

  Paint();
  EXPECT_EQ(CountNear(badge, kRed, 8), 0);
  button->SetUpgradeStatus(1);
  Paint();
  const int red = CountNear(badge, kRed, 8);
  // A 16-pixel disc covers about 201 pixels. The bounds of more than 150 and fewer than 216 allow
  // for its white text, and they also rule out a filled square of 256.
  EXPECT_GT(red, 150) << "a 16-pixel disc, less its text";
  EXPECT_LT(red, 16 * 16 - 40) << "a disc, not a square";
  EXPECT_GT(CountNear(CRect(108, 22, 116, 34), kWhite, 60), 0) << "its \"1\"";
  // (105, 21) is a corner of the badge square, outside the disc, so it shows the button frame.
  EXPECT_EQ(Pixel(105, 21), kNormal) << "outside the disc";

  // Every look carries it.
  Move(CPoint(40, 40));
  Paint();
  EXPECT_EQ(Pixel(30, 45), kHover);
  EXPECT_GT(CountNear(badge, kRed, 8), 150);

  button->SetUpgradeStatus(0);
  Paint();
  EXPECT_EQ(CountNear(badge, kRed, 8), 0);
  EXPECT_EQ(Pixel(30, 45), kHover);
}

TEST_F(UpdateButtonsTest, UpdateButtonsPressClickAndGreyOutLikeButtons) {
  auto* upgrade = OnPage<UpgradeButton>("UpgradeButton", 250, CRect(20, 20, 120, 52), "Update");
  // Wider than its skin frame: drawn as a nine-patch over all of it.
  auto* download = OnPage<DownloadButton>("DownloadButton", 260, CRect(20, 60, 220, 100), "Get");
  ASSERT_NE(upgrade, nullptr);
  ASSERT_NE(download, nullptr);
  // Red: no edge of it, blended over the frame, comes near grey.
  upgrade->SetTextColor(kRed);

  Click(CPoint(40, 30));
  Click(CPoint(40, 80));
  // Each click sends the button's id with code 1 and then code 2, and each button does this in
  // turn.
  EXPECT_EQ(m_dialog.notes, (std::vector<Note>{{250, 1, 0, 0}, {250, 2, 0, 0}, {260, 1, 0, 0}, {260, 2, 0, 0}}));
  Move(CPoint(280, 190));
  Paint();
  // x 216 is still inside the 200-wide download button, which shows its skin stretched across its
  // whole width. x 221 is just past its right edge.
  EXPECT_EQ(Pixel(216, 80), kNormal);
  EXPECT_EQ(Pixel(221, 80), kBack);

  // The red title has no grey near it while enabled. Once disabled, the title is drawn grey over
  // the disabled frame.
  EXPECT_EQ(CountNear(upgrade->GetRect(), kGrey, 30), 0);
  upgrade->SetEnabled(0);
  EXPECT_EQ(upgrade->GetState(), MButton::kDisabled);
  Paint();
  EXPECT_EQ(Pixel(30, 45), kDisabled);
  EXPECT_GT(CountNear(upgrade->GetRect(), kGrey, 30), 0) << "a grey title";
}

TEST_F(UpdateButtonsTest, TheDownloadBarFillsWithTheProgress) {
  auto* button = OnPage<DownloadButton>("DownloadButton", 260, CRect(20, 60, 220, 100), "Get");
  ASSERT_NE(button, nullptr);
  const CRect bar = button->GetBarRect();
  // The bar is 184 × 3, inset 8 pixels from each side of the button and ending 4 pixels above its
  // bottom.
  ASSERT_EQ(bar, CRect(28, 93, 212, 96));
  const ARGB fill = Manager::GetSelectColor();

  const struct {
    int percent, kept, columns;
  } cases[] = {{50, 50, 92}, {0, 0, 0}, {100, 100, 184}, {250, 100, 184}, {-3, 0, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    button->SetDownloadProcess(c.percent);
    EXPECT_EQ(button->GetDownloadProcess(), c.kept) << c.percent;
    Paint();
    EXPECT_EQ(Count(bar, fill), c.columns * bar.Height()) << c.percent;
    if (c.kept == 0) {
      // At 0 nothing is drawn over the bar area, which still shows the button's normal frame.
      EXPECT_EQ(Count(bar, kNormal), bar.Width() * bar.Height()) << "no track without a download";
    }
  }

  // The icon strip shows the frame of the button's look.
  m_dir.Write("skins/theme1/icon/.keep", "");
  Strip("icon/download.png", 16, 16, {0xFF0000FF, 0xFF00FFFF, 0xFFFF00FF, 0xFF808000});
  ASSERT_EQ(button->SetIconImage("icon/download.png", 4), 1);
  Paint();
  // Four icon frames follow the button's look: the first while normal, the second once the pointer
  // hovers.
  EXPECT_EQ(Pixel(36, 80), 0xFF0000FF);
  Move(CPoint(100, 80));
  Paint();
  EXPECT_EQ(Pixel(36, 80), 0xFF00FFFF);
}
