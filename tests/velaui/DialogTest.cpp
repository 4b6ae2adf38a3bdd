/*
 * Tests the dialog, its paint manager and the control base class by driving a real window through
 * the window system. Each Probe control logs the mouse, wheel, key and timer events it gets as
 * text lines of the form "#id event x,y" into a vector it shares with the fixture, so a test
 * compares that log against an expected sequence. The Dialogs fixture makes a visible 300 × 200
 * popup at (100, 100), or skips the test when no video driver is ready. Add stacks probes on the
 * paint manager, with later ones above earlier ones. HeldKeys supplies modifier state, so key
 * tests do not read the real keyboard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "ControlFactory.h"
#include "HeldKeys.h"
#include "MControl.h"
#include "MDialog.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

// A control that fills its rectangle and writes down what happens to it.
class Probe : public MControl {
 public:
  // The log is not owned: the vector it points to must outlive the probe.
  Probe(MObject* parent, UINT id, CRect rect, std::vector<std::string>* log)
      : MControl(parent, id, rect, 1, 1, 1), m_log(log) {}
  // Runs after the release is logged; one test uses it to change the page from inside the probe's
  // own click.
  std::function<void()> onClick;
  // Opaque green, so a pixel read can tell the probe's drawing apart from the dialog's background.
  ARGB fill = 0xFF00FF00;
  int draws = 0;

  // Fills the probe's whole rectangle rather than the clip passed in, and counts each call.
  void DrawControl(HDC& dc, CRect) override {
    ++draws;
    dc->Clear(m_rect, fill);
  }
  // Every handler returns 1, and Log always returns 1, so each logged event counts as handled.
  int OnControlLButtonDown(UINT, CPoint p) override { return Log("down", p); }
  int OnControlLButtonUp(UINT, CPoint p) override {
    Log("up", p);
    if (onClick) onClick();
    return 1;
  }
  int OnControlLButtonDblClk(UINT, CPoint p) override { return Log("dbl", p); }
  // Logs only moves with a negative x, which is how the mouse-leave test sees the point (-1, -1).
  // Ordinary moves return 0 and stay out of the log, so click logs hold just down and up.
  int OnControlMouseMove(UINT, CPoint p) override { return p.x < 0 ? Log("left", p) : 0; }
  // A nonzero second argument is logged as "wheel down", zero as "wheel up".
  int OnControlScroll(int, UINT down, CPoint) override {
    m_log->push_back(Name() + (down ? " wheel down" : " wheel up"));
    return 1;
  }
  // Logs the virtual key and the modifier value as decimal numbers. For example, 'A' pressed with
  // Shift and Ctrl gives "#2 key 65/17".
  int OnControlKeyDown(UINT key, UINT, UINT modifiers) override {
    m_log->push_back(Name() + " key " + std::to_string(key) + "/" + std::to_string(modifiers));
    return 1;
  }
  int OnControlTimer() override {
    m_log->push_back(Name() + " tick");
    return 1;
  }

 private:
  // The control's id after a '#', which is how every log line starts.
  std::string Name() const { return "#" + std::to_string(m_id); }
  int Log(const char* what, CPoint p) {
    m_log->push_back(Name() + " " + what + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    return 1;
  }
  std::vector<std::string>* m_log;
};

// Records each notification from its controls as id:code:wParam, so tests can check what reaches
// the parent.
class TestDialog : public MDialog {
 public:
  std::vector<std::string> notes;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM) override {
    notes.push_back(std::to_string(id) + ":" + std::to_string(code) + ":" + std::to_string(wParam));
    return 0;
  }
};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver (set SDL_VIDEODRIVER=offscreen)";
    ASSERT_NE(m_dialog.Create(nullptr, "Dialogs", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 400, 300)), nullptr);
  }
  // Puts a probe on list 1 unless told otherwise, and casts the manager's result back to Probe
  // because it is the object just made.
  Probe* Add(UINT id, CRect rect, UINT list = 1) {
    return static_cast<Probe*>(
        m_dialog.GetPaintManager().AddControl(std::make_unique<Probe>(&m_dialog, id, rect, &m_log), list));
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return m_dialog.SendMessageW(message, wParam, lParam); }
  // Moves to the point before pressing, as a real pointer would, so the hover state matches the
  // control being pressed.
  void Click(CPoint p) {
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  PaintManager& Manager() { return m_dialog.GetPaintManager(); }

  // Declared before the dialog, so it is built first and destroyed last, and its held keys stay in
  // place for the dialog's whole life.
  HeldKeys m_keys;
  TestDialog m_dialog;
  std::vector<std::string> m_log;
};

}  // namespace

// Each ending is called before ShowModal. The test expects ShowModal to return that ending's code
// at once and to leave the window destroyed. The codes follow the usual Win32 dialog results: OK
// 1, Cancel and Close 2, Yes 6, No 7.
TEST_F(Dialogs, EachEndingReturnsItsCodeFromShowModal) {
  const struct {
    void (MDialog::*end)();
    UINT code;
  } cases[] = {{&MDialog::DoOK, 1}, {&MDialog::DoCancel, 2}, {&MDialog::DoClose, 2}, {&MDialog::DoYes, 6},
               {&MDialog::DoNo, 7}};
  for (const auto& c : cases) {
    // A fresh dialog for each case, because each ending destroys its window.
    TestDialog dialog;
    dialog.Create(nullptr, "Ending", WS_POPUP, 0, CRect(0, 0, 100, 80));
    (dialog.*c.end)();
    EXPECT_EQ(dialog.ShowModal(SW_SHOW), c.code);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  }
}

// Only names registered with ControlFactory are built, matched case-sensitively. A failed create
// adds nothing to the dialog's controls.
TEST_F(Dialogs, UnknownOrUnbuiltClassNamesCreateNothing) {
  EXPECT_EQ(m_dialog.CreateControl("NoSuchControl", 5, CRect(0, 0, 10, 10), "", 1, 1), nullptr);
  EXPECT_EQ(m_dialog.CreateControl("", 5, CRect(0, 0, 10, 10), "", 1, 1), nullptr);
  EXPECT_EQ(m_dialog.CreateControl("KeyFuncControl", 5, CRect(0, 0, 10, 10), "", 1, 1), nullptr)
      << "a container-only class at dialog level";
  EXPECT_TRUE(m_dialog.GetControls().empty());

  std::vector<std::string> log;
  // The lambda captures the local log by reference, so controls it makes must not log after this
  // test ends.
  ControlFactory::Register("CTimerButton", [&log](MObject* parent, UINT id, CRect rect, const std::string&, int, int) {
    return std::make_unique<Probe>(parent, id, rect, &log);
  });
  MControl* made = m_dialog.CreateControl("CTimerButton", 5, CRect(0, 0, 10, 10), "", 1, 1);
  ASSERT_NE(made, nullptr);
  // A control made through the factory is expected to be attached to the dialog's paint manager
  // and found by its id.
  EXPECT_EQ(made->GetManager(), &Manager());
  EXPECT_EQ(m_dialog.GetControl(5), made);
  EXPECT_EQ(m_dialog.CreateControl("ctimerbutton", 6, CRect(), "", 1, 1), nullptr) << "names compare exactly";
}

// Only a probe is added and no background image is loaded. The test expects the default look: a
// border colour on the outer pixels, at (0,0) and (299,199), and a darker fill one pixel in.
TEST_F(Dialogs, AWindowWithoutBackgroundImageHasABorderAroundTheBackground) {
  Add(1, CRect(50, 50, 60, 60));
  m_dialog.InvalidateRect(nullptr, false);
  ASSERT_TRUE(Manager().OnPaint());
  auto& system = WindowSystem::Get();
  const HWND hwnd = m_dialog.GetSafeHwnd();
  // Painted with alpha 254, so a channel may read one off after blending.
  const auto near = [](ARGB a, ARGB b) {
    // Shifts 0, 8 and 16 pick blue, green and red from the ARGB value; alpha is left out of the
    // comparison.
    for (int shift : {0, 8, 16}) {
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(system.ReadPixel(hwnd, 0, 0), 0x285055u)) << "border, red 40 green 80 blue 85";
  EXPECT_TRUE(near(system.ReadPixel(hwnd, 299, 199), 0x285055u));
  EXPECT_TRUE(near(system.ReadPixel(hwnd, 1, 1), 0x090D13u)) << "background, red 9 green 13 blue 19";
  // Compared exactly, because the probe's opaque fill fully replaces what lay beneath.
  EXPECT_EQ(system.ReadPixel(hwnd, 55, 55), 0xFF00FF00u) << "the control drew over it";
}

// (60,30) lies inside both probes and goes to #2, the one added later; (20,50) lies only inside
// #1, and that click also moves the focus to #1. A press on an empty spot followed by a move drags
// the window by the same offset. After EnableWndDrag(0), the same gesture leaves the window where
// it is.
TEST_F(Dialogs, ClicksGoToTheControlUnderThePointerAndEmptyAreaDragsTheWindow) {
  Probe* low = Add(1, CRect(10, 10, 110, 60));
  Add(2, CRect(50, 20, 90, 40));  // on top of #1
  Click(CPoint(60, 30));
  Click(CPoint(20, 50));
  EXPECT_EQ(m_log, (std::vector<std::string>{"#2 down 60,30", "#2 up 60,30", "#1 down 20,50", "#1 up 20,50"}));
  EXPECT_EQ(Manager().GetFocusControl(), low);

  CRect before;
  m_dialog.GetWindowRect(before);
  // (200,150) lies outside both probes, so the press that follows starts a drag of the window.
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(230, 140));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(230, 140));
  CRect after;
  m_dialog.GetWindowRect(after);
  // The move went from (200,150) to (230,140): 230 - 200 = 30 across and 140 - 150 = -10 down.
  EXPECT_EQ(after.left - before.left, 30);
  EXPECT_EQ(after.top - before.top, -10);

  m_dialog.EnableWndDrag(0);
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 150));
  Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 160));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(260, 160));
  m_dialog.GetWindowRect(before);
  EXPECT_EQ(before, after) << "dragging switched off";
}

// When the mouse leaves the window, the hover is cleared and the former hover control is sent a
// move to (-1,-1), the only kind of move a Probe logs.
TEST_F(Dialogs, LeavingTheWindowTellsTheHoverControl) {
  Add(3, CRect(0, 0, 50, 50));
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  ASSERT_NE(Manager().GetHoverControl(), nullptr);
  Send(WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Manager().GetHoverControl(), nullptr);
  EXPECT_EQ(m_log.back(), "#3 left -1,-1");
}

TEST_F(Dialogs, WheelNotchesAndKeysReachTheHoverControlFirst) {
  Add(1, CRect(0, 0, 50, 50));
  Add(2, CRect(60, 0, 110, 50));
  Send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 10));
  CRect window;
  m_dialog.GetWindowRect(window);
  // The wheel delta sits in the high word of wParam, and the position is in screen coordinates, so
  // the window's origin is added to the client point (70,10) inside #2. A delta of -360 is three
  // notches of 120 downward, which gives three log lines.
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-360)) << 16, MAKELPARAM(window.left + 70, window.top + 10));
  Send(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(119)) << 16, MAKELPARAM(window.left + 70, window.top + 10));
  EXPECT_EQ(m_log, (std::vector<std::string>(3, "#2 wheel down"))) << "119 is less than one notch";

  m_log.clear();
  // Modifiers are held only around the key press and released before the checks.
  m_keys.Hold(VK_SHIFT);
  m_keys.Hold(VK_CONTROL);
  Send(WM_KEYDOWN, 'A', 1);
  m_keys.Release(VK_SHIFT);
  m_keys.Release(VK_CONTROL);
  EXPECT_EQ(m_log.front(), "#2 key 65/17") << "Shift (16) OR Ctrl (17)";
  EXPECT_EQ(m_dialog.notes.front(), "2:14:65") << "the key is also reported to the parent";
}

// Tab is handled in PreTranslateMessage, which returns 1 when it uses the message. With no focus
// yet, the first Tab goes to #1. A tab-stop control that is hidden is passed over, and the order
// wraps in both directions.
TEST_F(Dialogs, TabCyclesTheFocusAndShiftTabWrapsBackwards) {
  Probe* first = Add(1, CRect(0, 0, 10, 10));
  Probe* second = Add(2, CRect(20, 0, 30, 10));
  Probe* hidden = Add(3, CRect(40, 0, 50, 10));
  Probe* third = Add(4, CRect(60, 0, 70, 10));
  for (Probe* p : {first, second, hidden, third}) p->SetTabStop(1);
  hidden->SetVisible(0);
  const auto press = [&](bool shift) {
    // Shift is set for each press and released after it, so every press starts from a known state.
    m_keys.Set(VK_SHIFT, shift);
    MSG msg{m_dialog.GetSafeHwnd(), WM_KEYDOWN, VK_TAB, 1};
    const int consumed = m_dialog.PreTranslateMessage(&msg);
    m_keys.Release(VK_SHIFT);
    return consumed;
  };
  EXPECT_EQ(press(false), 1);
  EXPECT_EQ(Manager().GetFocusControl(), first);
  press(false);
  press(false);
  EXPECT_EQ(Manager().GetFocusControl(), third) << "the hidden control is skipped";
  press(false);
  EXPECT_EQ(Manager().GetFocusControl(), first) << "wraps to the start";
  press(true);
  EXPECT_EQ(Manager().GetFocusControl(), third) << "Shift+Tab from the first wraps to the last";
}

// A control timer is keyed by its control and its own number, here 5, and setting it twice fails.
// After a kill, another control's new timer takes the next id, 18, while the first control's
// restart gets 17 again. A WM_TIMER carrying the id reaches the owner's OnControlTimer until the
// timer is killed.
TEST_F(Dialogs, ControlTimersRecycleIdsAndComeBackUnderTheirOldId) {
  Probe* probe = Add(1, CRect(0, 0, 10, 10));
  Probe* other = Add(2, CRect(0, 0, 10, 10));
  EXPECT_EQ(Manager().SetTimer(probe, 5, 100), 1);
  EXPECT_EQ(Manager().SetTimer(probe, 5, 100), 0) << "already running";
  const UINT id = Manager().GetTimerId(probe, 5);
  EXPECT_EQ(id, 17u) << "(4096 + 1) mod 240";
  Manager().KillTimer(probe, 5);
  EXPECT_EQ(Manager().SetTimer(other, 5, 100), 1);
  EXPECT_EQ(Manager().SetTimer(probe, 5, 200), 1);
  EXPECT_EQ(Manager().GetTimerId(probe, 5), id);
  EXPECT_EQ(Manager().GetTimerId(other, 5), 18u);

  Send(WM_TIMER, id, 0);
  EXPECT_EQ(m_log, std::vector<std::string>{"#1 tick"});
  Manager().KillTimer(probe, 5);
  Send(WM_TIMER, id, 0);
  EXPECT_EQ(m_log.size(), 1u) << "a killed timer does not tick";
}

// 250 probes each get timer 5 with a 60-second period, long enough that none fires by itself while
// the test sends WM_TIMER. Each id must be nonzero and reach only its own probe.
TEST_F(Dialogs, EveryControlTimerTickReachesItsOwnerPastTheOverlayIdsAndAFullCycle) {
  // More timers than one cycle of ids holds: the ids must step over the
  // overlay's own timers, over 0 ("none") and over ids still running.
  constexpr int kTimers = 250;
  std::vector<Probe*> probes;
  for (int i = 0; i < kTimers; ++i) {
    probes.push_back(Add(1000 + i, CRect(0, 0, 10, 10)));
    ASSERT_EQ(Manager().SetTimer(probes.back(), 5, 60000), 1) << "timer " << i;
  }
  for (int i = 0; i < kTimers; ++i) {
    const UINT id = Manager().GetTimerId(probes[i], 5);
    ASSERT_NE(id, 0u) << "timer " << i << " got the id that means none";
    m_log.clear();
    Send(WM_TIMER, id, 0);
    EXPECT_EQ(m_log, std::vector<std::string>{"#" + std::to_string(1000 + i) + " tick"})
        << "timer " << i << " (id " << id << ")";
  }
  // An alpha of 0 means the overlay is not showing, so no id that was sent was taken as one of the
  // overlay's timers.
  EXPECT_EQ(Manager().GetOverlay().alpha, 0) << "no control tick reached the message overlay";
}

// UpdateControl on #2 is expected to invalidate the union of its rectangle and those of the
// controls above it that overlap it: (10,10,40,40) with (30,30,80,80) gives (10,10,80,80). The
// flag read by GetUpdate drops to 0 for #2 and for #3 above it, while #1 below and #4 apart keep
// 1.
TEST_F(Dialogs, ARepaintRequestMakesOverlappingControlsAboveRedrawTheirCaches) {
  Probe* below = Add(1, CRect(0, 0, 50, 50));
  Probe* requester = Add(2, CRect(10, 10, 40, 40));
  Probe* above = Add(3, CRect(30, 30, 80, 80));
  Probe* apart = Add(4, CRect(200, 100, 220, 120));
  for (Probe* p : {below, requester, above, apart}) p->UpdateMemDC(10, 10);
  // Clears anything still pending, so the update rectangle checked below comes from the request
  // alone.
  WindowSystem::Get().Validate(m_dialog.GetSafeHwnd());
  requester->UpdateControl(1, 0);
  EXPECT_EQ(below->GetUpdate(), 1);
  EXPECT_EQ(requester->GetUpdate(), 0);
  EXPECT_EQ(above->GetUpdate(), 0);
  EXPECT_EQ(apart->GetUpdate(), 1);
  EXPECT_EQ(WindowSystem::Get().GetUpdateRect(m_dialog.GetSafeHwnd()), CRect(10, 10, 80, 80));

  const CRect before = WindowSystem::Get().GetUpdateRect(m_dialog.GetSafeHwnd());
  above->SetVisible(1);  // already visible: no request
  EXPECT_EQ(WindowSystem::Get().GetUpdateRect(m_dialog.GetSafeHwnd()), before);
}

// SetProgress sets a target, and each progress tick moves the shown percent 2 closer: 0 to 30
// takes 15 ticks. A step under 6 shows at once, so 30 to 32 needs no tick. From 32 to 100 takes
// (100 - 32) / 2 = 34 ticks. Reaching 100 starts a fade, driven by the fade timer.
TEST_F(Dialogs, ProgressJumpsForSmallStepsAnimatesLargeOnesAndFadesAtTheEnd) {
  auto& overlay = Manager().GetOverlay();
  m_dialog.SetProgress(30, "Downloading", CRect());
  EXPECT_EQ(overlay.shownPercent, 0);
  for (int i = 0; i < 15; ++i) Send(WM_TIMER, PaintManager::kProgressTimer, 0);
  EXPECT_EQ(overlay.shownPercent, 30) << "steps of 2 every tick";
  m_dialog.SetProgress(32, "Downloading", CRect());
  EXPECT_EQ(overlay.shownPercent, 32) << "a step below 6 shows at once";

  m_dialog.SetProgress(100, "Done", CRect());
  int ticks = 0;
  while (overlay.shownPercent < 100 && ticks < 100) {
    Send(WM_TIMER, PaintManager::kProgressTimer, 0);
    ++ticks;
  }
  EXPECT_EQ(ticks, 34);
  int fades = 0;
  while (overlay.alpha > 0 && fades < 100) {
    Send(WM_TIMER, PaintManager::kMessageFadeTimer, 0);
    ++fades;
  }
  EXPECT_EQ(fades, 24) << "255 to below 20 in steps of 10";
}

// An empty rectangle gives the message its default place. The hold timer ends the full-alpha
// phase, and each fade tick then lowers alpha by 10, so 255 becomes 245.
TEST_F(Dialogs, AMessageUsesTheDefaultStripAndFadesAfterItsHold) {
  m_dialog.SetMessage("Saved", CRect(), kMsgInfo);
  const auto& overlay = Manager().GetOverlay();
  // In the 300 × 200 client area: left is (300 - 200) / 2 = 50, top is 200 - 60 = 140 and bottom
  // is 200 - 2 = 198.
  EXPECT_EQ(overlay.rect, CRect(50, 140, 250, 198)) << "200 wide, centred, 60 to 2 above the bottom";
  EXPECT_EQ(overlay.alpha, 255);
  Send(WM_TIMER, PaintManager::kMessageHoldTimer, 0);
  Send(WM_TIMER, PaintManager::kMessageFadeTimer, 0);
  EXPECT_EQ(overlay.alpha, 245);
}

// The probe's click handler empties the page from inside its own release, which deletes the
// control the dialog is dispatching to. The second click finds no control, so the log keeps only
// the two lines from the first.
TEST_F(Dialogs, AControlThatClearsThePageFromItsOwnClickDoesNotPullTheFloorAway) {
  Probe* probe = Add(1, CRect(0, 0, 50, 50));
  probe->onClick = [&] { Manager().ClearControls(); };
  Click(CPoint(10, 10));
  EXPECT_TRUE(m_dialog.GetControls().empty());
  Click(CPoint(10, 10));  // nothing left to hit
  EXPECT_EQ(m_log.size(), 2u);
}

// The cases expect these results in the range 0 to 200. Mode 0 measures from the start (15), or
// from the end when the second field is set (200 - 15 = 185). Mode 1 measures from the middle (100
// + 10 = 110, 100 - 10 = 90). Mode 2 takes a percentage: 25 gives 50, and 150 is held at the end,
// 200. The unknown mode 7 gives 0.
TEST(ControlBase, RelativePositions) {
  const struct {
    FS_POSITION_ITEM item;
    int expected;
  } cases[] = {
      {{0, 0, 15}, 15}, {{0, 1, 15}, 185}, {{1, 0, 10}, 110}, {{1, 1, 10}, 90},
      {{2, 0, 150}, 200}, {{2, 0, 25}, 50}, {{7, 0, 5}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MControl::PositionItem2Value(c.item, 0, 200), c.expected);
}

// The container's OnMousePointChange adds 100 to y. #1 sits at the right edge and is expected to
// get its press unshifted at (195,20), as a scroll bar would; #5 gets (20,20) as (20,120). A
// double-click on a probe without SetDblClk(1) arrives as a press, and after SetDblClk(1) it
// arrives as a double-click.
TEST(ControlBase, ScrollBarsGetUnscrolledPointsAndDoubleClicksCanBeTwoPresses) {
  std::vector<std::string> log;
  // A container scrolled by 100 pixels.
  class Scrolled : public Probe {
   public:
    using Probe::Probe;
    void OnMousePointChange(CPoint& p) override { p.y += 100; }
  } container(nullptr, 9, CRect(0, 0, 200, 200), &log);
  container.AddChild(std::make_unique<Probe>(nullptr, 1, CRect(190, 0, 200, 200), &log));
  container.AddChild(std::make_unique<Probe>(nullptr, 5, CRect(0, 100, 100, 300), &log));
  container.OnLButtonDown(0, CPoint(195, 20));
  container.OnLButtonDown(0, CPoint(20, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"#1 down 195,20", "#5 down 20,120"}));

  log.clear();
  Probe single(nullptr, 7, CRect(0, 0, 10, 10), &log);
  single.OnLButtonDblClk(0, CPoint(5, 5));
  single.SetDblClk(1);
  single.OnLButtonDblClk(0, CPoint(5, 5));
  EXPECT_EQ(log, (std::vector<std::string>{"#7 down 5,5", "#7 dbl 5,5"}));
}

// Both probes run a timer and are added with AddMTimer, but only the visible one is stepped. The
// loop pumps the window system's real queue until three ticks arrive or 100000 messages pass.
// KillMTimer comes before the checks, so the timer stops firing even when a check fails.
TEST_F(Dialogs, TheAnimationTimerStepsAnimatedControlsOnTheWindowsThread) {
  Probe* animated = Add(1, CRect(0, 0, 10, 10));
  Probe* hidden = Add(2, CRect(0, 0, 10, 10));
  animated->SetRunTimer(1);
  hidden->SetRunTimer(1);
  hidden->SetVisible(0);
  animated->AddMTimer();
  hidden->AddMTimer();
  m_dialog.SetMTimer(2);
  MSG msg;
  for (int i = 0; i < 100000 && m_log.size() < 3; ++i) {
    if (!WindowSystem::Get().GetMessage(msg)) break;
    WindowSystem::Get().Dispatch(msg);
  }
  Manager().KillMTimer();
  ASSERT_GE(m_log.size(), 3u);
  for (const auto& line : m_log) EXPECT_EQ(line, "#1 tick") << "the hidden control does not step";
}

// Validate first clears anything pending. Invalidate is then called from another thread, and back
// on this thread the queue is expected to hold WM_PAINT, with an update rectangle of exactly the
// part given.
TEST_F(Dialogs, InvalidationFromAnotherThreadReachesTheWindow) {
  const HWND hwnd = m_dialog.GetSafeHwnd();
  WindowSystem::Get().Validate(hwnd);
  std::thread other([&] {
    const CRect part(20, 30, 40, 50);
    WindowSystem::Get().Invalidate(hwnd, &part);
  });
  other.join();
  MSG msg;
  ASSERT_TRUE(WindowSystem::Get().PeekMessage(msg));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(WindowSystem::Get().GetUpdateRect(hwnd), CRect(20, 30, 40, 50));
}
