/*
 * Exercises MWindow on the backend WindowSystem: binding a window object to its handle from
 * creation to destruction, wrapper calls when no window exists, and the modal loop's return codes,
 * owner disabling and quit handling. Further tests cover sends and posts from another thread,
 * timers and paint invalidation, centring, and the Alt+F4 filter in Manager::MessageLoop.
 * RecordingWindow logs every message that reaches OnWindowMessage, so tests can check what was
 * delivered and in what order, while ShowModal or the fixture's Pump drives dispatch. The window
 * tests skip when the window system is not ready; the last test checks MObject::IsClass without a
 * window.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "HeldKeys.h"
#include "MObject.h"
#include "MWindow.h"
#include "Manager.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

// A private message. RecordingWindow answers it with twice its wParam, so a reply of 42 to 21
// proves the handler ran.
constexpr UINT kPing = WM_USER + 1;

// A window that records its messages and can close itself from inside its
// own handler, as a dialog's buttons do.
class RecordingWindow : public MWindow {
 public:
  std::vector<UINT> messages;
  int timerTicks = 0;
  int inits = 0;
  int destroyed = 0;
  // Each message is recorded before anything else, so the first (WM_NCCREATE) and last delivered
  // messages are visible; kPing returns without reaching the base handler.
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back(message);
    if (message == WM_TIMER) ++timerTicks;
    if (message == kPing) return static_cast<LRESULT>(wParam) * 2;
    return MWindow::OnWindowMessage(message, wParam, lParam);
  }
  int OnInitDialog() override {
    ++inits;
    return 1;
  }
  void OnDestroyMessage(HWND) override { ++destroyed; }
};

// Skips each test when the backend cannot open windows, and offers a bounded message pump.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver (set SDL_VIDEODRIVER=offscreen)";
  }
  // Runs messages until `done` or a bound of messages (never forever).
  template <typename Done>
  void Pump(Done done) {
    MSG msg;
    // The 100000 bound keeps a condition that is never met from hanging the test; a false
    // GetMessage, as on a quit, also ends the pump.
    for (int i = 0; i < 100000 && !done(); ++i) {
      if (!WindowSystem::Get().GetMessage(msg)) break;
      WindowSystem::Get().Dispatch(msg);
    }
  }
};

}  // namespace

TEST_F(Windows, AWindowIsBoundFromItsFirstMessageToItsLast) {
  RecordingWindow window;
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  // Create delivers WM_NCCREATE first and calls OnInitDialog once before returning the handle. The
  // 100 × 50 rectangle becomes a client area of the same size at the origin.
  const HWND hwnd = window.Create(nullptr, "Test", WS_POPUP, 0, CRect(10, 20, 110, 70));
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(window.GetSafeHwnd(), hwnd);
  EXPECT_EQ(window.inits, 1);
  EXPECT_EQ(window.messages.front(), WM_NCCREATE);
  EXPECT_EQ(window.Create(nullptr, "Again", 0, 0, CRect()), hwnd) << "an existing window is returned";
  CRect rect;
  ASSERT_TRUE(window.GetClientRect(rect));
  EXPECT_EQ(rect, CRect(0, 0, 100, 50));
  std::string title;
  window.GetWindowTextW(title);
  EXPECT_EQ(title, "Test");
  // The backend finds the window by its class name and title.
  EXPECT_EQ(WindowSystem::Get().Find("VelaClient", "Test"), hwnd);

  // Destroying clears the object's handle and calls OnDestroyMessage exactly once.
  EXPECT_TRUE(window.DestroyWindow());
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
  EXPECT_EQ(window.destroyed, 1);
  EXPECT_EQ(window.messages.back(), WM_DESTROY) << "WM_NCDESTROY is the library's, not the subclass's";
  EXPECT_FALSE(WindowSystem::Get().IsWindow(hwnd)) << "handles are never reused";
}

// Without Create, every wrapper returns its failure value (false, 0, or 0xFFFFFFFF from
// ShowModal), leaves the out rectangle unchanged and delivers no message.
TEST_F(Windows, WrappersTolerateAMissingWindow) {
  RecordingWindow window;
  CRect rect(1, 2, 3, 4);
  EXPECT_FALSE(window.GetClientRect(rect));
  EXPECT_EQ(rect, CRect(1, 2, 3, 4));
  EXPECT_FALSE(window.SetWindowTextW("x"));
  EXPECT_FALSE(window.IsWindowVisible());
  EXPECT_FALSE(window.SetTimer(1, 10));
  EXPECT_FALSE(window.PostMessageW(kPing, 0, 0));
  EXPECT_EQ(window.SendMessageW(kPing, 1, 0), 0);
  EXPECT_EQ(window.ModifyStyle(0, WS_VISIBLE), 0);
  EXPECT_EQ(window.ShowModal(SW_SHOW), 0xFFFFFFFFu);
  EXPECT_EQ(window.messages.size(), 0u);
}

TEST_F(Windows, ShowModalReturnsTheCodeOfTheCloseAndFreesTheOwner) {
  RecordingWindow owner;
  ASSERT_NE(owner.Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 200, 100)), nullptr);
  for (UINT code : {1u, 2u, 6u, 7u}) {
    RecordingWindow dialog;
    ASSERT_NE(dialog.Create(owner.GetSafeHwnd(), "Dialog", WS_POPUP, 0, CRect(0, 0, 50, 50)), nullptr);
    // The close is posted before ShowModal, so the modal loop dispatches it and returns the code
    // carried in wParam.
    dialog.PostMessageW(WM_CLOSE, code, 0);
    EXPECT_EQ(dialog.ShowModal(SW_SHOW), code);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "closing destroys the window";
    // After each of the codes 1, 2, 6 and 7, the owner must be enabled again.
    EXPECT_TRUE(owner.IsWindowEnabled());
  }
}

TEST_F(Windows, TheOwnerIsDisabledWhileTheModalLoopRuns) {
  RecordingWindow owner;
  owner.Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 200, 100));
  class Probe : public RecordingWindow {
   public:
    RecordingWindow* owner = nullptr;
    int ownerEnabledDuringLoop = -1;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kPing) {
        // This runs inside ShowModal's loop, so it sees the owner as the loop left it: 0 means
        // disabled, and −1 would mean kPing never arrived.
        ownerEnabledDuringLoop = owner->IsWindowEnabled();
        PostMessageW(WM_CLOSE, 6, 0);
      }
      return RecordingWindow::OnWindowMessage(message, wParam, lParam);
    }
  } dialog;
  dialog.owner = &owner;
  dialog.Create(owner.GetSafeHwnd(), "Dialog", WS_POPUP, 0, CRect(0, 0, 50, 50));
  dialog.PostMessageW(kPing, 0, 0);
  EXPECT_EQ(dialog.ShowModal(SW_SHOW), 6u);
  EXPECT_EQ(dialog.ownerEnabledDuringLoop, 0);
}

TEST_F(Windows, AQuitInsideAModalLoopEndsItAndIsPostedAgain) {
  RecordingWindow dialog;
  dialog.Create(nullptr, "Dialog", WS_POPUP, 0, CRect(0, 0, 50, 50));
  // A quit queued before the loop ends ShowModal with 0. The loop posts WM_QUIT again with exit
  // code 3, so the outer GetMessage still receives it and returns false.
  WindowSystem::Get().PostQuit(3);
  EXPECT_EQ(dialog.ShowModal(SW_SHOW), 0u);
  MSG msg;
  EXPECT_FALSE(WindowSystem::Get().GetMessage(msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Windows, OtherThreadsPostAndSendAndWakeTheLoop) {
  RecordingWindow window;
  window.Create(nullptr, "Threads", WS_POPUP, 0, CRect(0, 0, 50, 50));
  std::atomic<LRESULT> reply{0};
  std::thread worker([&] {
    // The send blocks the worker until the UI thread's modal loop dispatches kPing; only then is
    // the close posted, so ShowModal returns 2 after the reply has been stored.
    reply = window.SendMessageW(kPing, 21, 0);  // waits for the UI thread
    window.PostMessageW(WM_CLOSE, 2, 0);
  });
  EXPECT_EQ(window.ShowModal(SW_SHOW), 2u);
  // The join comes after ShowModal returns, since the worker's send needs that loop running.
  worker.join();
  EXPECT_EQ(reply.load(), 42);
}

TEST_F(Windows, TimersTickUntilKilledAndPaintFollowsInvalidation) {
  RecordingWindow window;
  window.Create(nullptr, "Timers", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 40, 30));
  // Timer id 7 runs until Pump has counted three WM_TIMER messages; a second KillTimer of the same
  // id must fail.
  ASSERT_TRUE(window.SetTimer(7, 5));
  Pump([&] { return window.timerTicks >= 3; });
  EXPECT_GE(window.timerTicks, 3);
  EXPECT_TRUE(window.KillTimer(7));
  EXPECT_FALSE(window.KillTimer(7));

  const CRect part(5, 5, 10, 10);
  window.messages.clear();
  // Invalidating a 5 × 5 part without erasing queues WM_PAINT as the next message, and the update
  // region equals that part until the message is dispatched.
  window.InvalidateRect(&part, false);
  MSG msg;
  ASSERT_TRUE(WindowSystem::Get().PeekMessage(msg));
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(WindowSystem::Get().GetUpdateRect(window.GetSafeHwnd()), part);
  WindowSystem::Get().Dispatch(msg);  // the default handling validates
  EXPECT_TRUE(WindowSystem::Get().GetUpdateRect(window.GetSafeHwnd()).IsRectEmpty());
}

TEST_F(Windows, CenteringKeepsTheWindowInsideTheWorkArea) {
  const CRect area = WindowSystem::Get().WorkArea(nullptr);
  ASSERT_FALSE(area.IsRectEmpty());
  RecordingWindow small, huge;
  small.Create(nullptr, "Small", WS_POPUP, 0, CRect(0, 0, 100, 60));
  huge.Create(nullptr, "Huge", WS_POPUP, 0, CRect(0, 0, area.Width() + 300, area.Height() + 200));
  small.CenterWindow();
  huge.CenterWindow();
  CRect rect;
  small.GetWindowRect(rect);
  // The small window is centred on the work area: left is the area's midpoint minus half of 100,
  // and top is its midpoint minus half of 60. The window larger than the area is placed at the
  // area's top-left instead.
  EXPECT_EQ(rect.left, (area.left + area.right) / 2 - 50);
  EXPECT_EQ(rect.top, (area.top + area.bottom) / 2 - 30);
  huge.GetWindowRect(rect);
  EXPECT_EQ(rect.TopLeft(), area.TopLeft());
}

TEST_F(Windows, HoldingAltF4SwallowsMessagesInTheLibraryLoop) {
  RecordingWindow window;
  window.Create(nullptr, "Keys", WS_POPUP, 0, CRect(0, 0, 40, 30));
  auto& system = WindowSystem::Get();
  // HeldKeys makes Alt and F4 appear held while Manager::MessageLoop dispatches the posted
  // messages; the loop runs until the queued quit and returns its code 0.
  HeldKeys keys;
  keys.Hold(VK_MENU);
  keys.Hold(VK_F4);
  window.PostMessageW(WM_SYSKEYDOWN, VK_F4, 1);
  window.PostMessageW(WM_CLOSE, 1, 0);  // swallowed as well
  system.PostQuit(0);
  EXPECT_EQ(Manager::MessageLoop(), 0);
  // The window survives because its WM_CLOSE was swallowed, and the key-down was not the last
  // message it received.
  EXPECT_NE(window.GetSafeHwnd(), nullptr);
  EXPECT_TRUE(window.messages.empty() || window.messages.back() != WM_SYSKEYDOWN);

  // With F4 released but Alt still held, the same key-down reaches the window; Alt is released
  // only after that loop ends.
  keys.Release(VK_F4);
  window.PostMessageW(WM_SYSKEYDOWN, VK_F4, 1);
  system.PostQuit(0);
  Manager::MessageLoop();
  keys.Release(VK_MENU);
  EXPECT_EQ(window.messages.back(), WM_SYSKEYDOWN);
}

// IsClass compares case-sensitively against the name GetClassNameW returns and gives 1 or 0; a
// plain MObject does not match the empty string.
TEST(MObjectClass, ClassNamesCompareExactly) {
  struct Named : MObject {
    const char* GetClassNameW() override { return "MDialog"; }
  } named;
  EXPECT_EQ(named.IsClass("MDialog"), 1);
  EXPECT_EQ(named.IsClass("mdialog"), 0);
  MObject plain;
  EXPECT_EQ(plain.IsClass(""), 0);
}
