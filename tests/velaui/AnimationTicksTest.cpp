#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "CGifPicture.h"
#include "ControlsTestFixture.h"
#include "ImageTestEncoders.h"
#include "KeyboardCtrl.h"
#include "PaintManager.h"

using vela::backend::WindowSystem;

namespace {

// The window of the controls' tests with the program's 10 ms animation
// timer, a three-frame GIF and a keyboard picture of four keys, both on the
// timer, and the window's own loop run as the program runs it.
class AnimationTicksTest : public ControlsTest {
 protected:
  static constexpr UINT kSpanTimer = 5000;

  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    using namespace render_test;
    std::vector<GifFrame> frames;
    for (uint8_t index : {0, 1, 2}) frames.push_back({0, 0, 4, 4, std::vector<uint8_t>(16, index), 100});
    m_dir.Write("skins/theme1/anim.gif", EncodeGif(4, 4, {0xFF0000, 0x00FF00, 0x0000FF}, frames));
    Strip("still.png", 4, 4, {0xFFFFFFFF});
    m_gif = Create<CGifPicture>("CGifPicture", 70, CRect(20, 20, 40, 40));
    ASSERT_NE(m_gif, nullptr);
    ASSERT_EQ(m_gif->SetImage("anim.gif", 1), 1);
    m_kb = Create<KeyboardCtrl>("KeyboardCtrl", 71, CRect(50, 20, 250, 120));
    ASSERT_NE(m_kb, nullptr);
    for (int i = 0; i < 4; ++i) m_kb->AddKeyItem("", "", 0x10 + i, CRect(10 * i, 0, 10 * i + 8, 8), "");
    m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview);
    m_kb->SetRunTimer(1);
    m_dialog.SetMTimer(10);
  }
  void TearDown() override {
    Manager().KillMTimer();
    ControlsTest::TearDown();
  }

  // Runs the window's loop for a span of `spanMs` from now, or until `enough`
  // ticks came; returns the animation ticks handled.
  int Ticks(UINT spanMs, int enough = 1 << 30) {
    const HWND hwnd = m_dialog.GetSafeHwnd();
    auto& system = WindowSystem::Get();
    system.SetTimer(hwnd, kSpanTimer, spanMs);
    int ticks = 0;
    MSG msg;
    for (int i = 0; i < 100000 && ticks < enough; ++i) {
      if (!system.GetMessage(msg)) break;
      if (msg.hwnd == hwnd && msg.message == WM_TIMER && msg.wParam == kSpanTimer) break;
      ticks += msg.hwnd == hwnd && msg.message == PaintManager::kAnimationTickMessage;
      system.Dispatch(msg);
    }
    system.KillTimer(hwnd, kSpanTimer);
    return ticks;
  }
  // Lets a step that was under way when the animation ended run out: the
  // ticks stop at the next step, and one may still be queued.
  void Settle() {
    MSG msg;
    for (int i = 0; i < 100 && Manager().GetMTimerId() != 0; ++i) Ticks(20, 1);
    while (WindowSystem::Get().PeekMessage(msg)) WindowSystem::Get().Dispatch(msg);
  }

  CGifPicture* m_gif = nullptr;
  KeyboardCtrl* m_kb = nullptr;
};

}  // namespace

TEST_F(AnimationTicksTest, TicksComeOnlyWhileAControlAnimates) {
  const unsigned char twoFrames[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  const struct {
    const char* name;
    std::function<void()> change;
    bool animates;
  } steps[] = {
      {"a still keyboard after its first step and a GIF not started", [] {}, false},
      {"the GIF started", [&] { m_gif->SetRunState(1, 0); }, true},
      {"the GIF hidden", [&] { m_gif->SetVisible(0); }, false},
      {"the GIF shown again", [&] { m_gif->SetVisible(1); }, true},
      {"the window hidden", [&] { m_dialog.ShowWindow(SW_HIDE); }, false},
      {"the window shown again", [&] { m_dialog.ShowWindow(SW_SHOW); }, true},
      {"the GIF stopped", [&] { m_gif->SetRunState(0, 0); }, false},
      {"a still picture started", [&] {
         m_gif->SetImage("still.png", 1);
         m_gif->SetRunState(1, 0);
       }, false},
      {"the keyboard given two preview frames", [&] { m_kb->SetLightModeData(twoFrames, 8); }, true},
      {"the keyboard out of the preview", [&] { m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser); }, false},
      {"the keyboard back in the preview", [&] { m_kb->SetKeyboardCtrlMode(KeyboardCtrl::kModePreview); }, true},
  };
  for (const auto& step : steps) {
    step.change();
    if (step.animates) {
      // Generous: three ticks of 10 ms within ten seconds.
      EXPECT_GE(Ticks(10000, 3), 3) << step.name;
    } else {
      Settle();
      EXPECT_EQ(Ticks(200), 0) << step.name;
      EXPECT_EQ(Manager().GetMTimerId(), 0u) << step.name << ": no timer thread runs";
    }
  }
}

TEST_F(AnimationTicksTest, AnAnimationStartedOnAnotherThreadBringsTheTicksBack) {
  // A control whose animation another thread starts, as a worker would.
  class Spinner : public MControl {
   public:
    using MControl::MControl;
    std::atomic<bool> spinning{false};
    int steps = 0;
    bool IsAnimationRunning() override { return spinning; }
    int OnControlTimer() override { return ++steps; }
    void DrawControl(HDC&, CRect) override {}
  };
  auto* spinner = static_cast<Spinner*>(
      Manager().AddControl(std::make_unique<Spinner>(&m_dialog, 72, CRect(0, 0, 10, 10), 1, 1, 0), 1));
  spinner->SetRunTimer(1);
  spinner->AddMTimer();
  Settle();
  ASSERT_EQ(Ticks(200), 0);

  std::thread worker([&] {
    spinner->spinning = true;
    spinner->WakeAnimation();
  });
  worker.join();
  EXPECT_GE(Ticks(10000, 3), 3);
  EXPECT_GE(spinner->steps, 3);
}
