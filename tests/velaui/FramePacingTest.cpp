#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "MControl.h"
#include "MDialog.h"
#include "PaintManager.h"
#include "backend/FramePacer.h"
#include "backend/WindowSystem.h"

using vela::backend::FramePacer;
using vela::backend::WindowSystem;
using Clock = std::chrono::steady_clock;

TEST(FramePacer, PaintsAtMostOncePerPeriodOnDeadlinesOfWholePeriods) {
  const struct {
    const char* name;
    std::vector<uint64_t> paints;  // when paints started (ms)
    uint64_t now;
    uint64_t wait;  // until the next paint may start
  } cases[] = {
      {"the first paint starts at once", {}, 1000, 0},
      {"right after a paint, the next frame", {1000}, 1000, 16},
      {"within the frame", {1000}, 1010, 6},
      {"at the deadline", {1000}, 1016, 0},
      {"a late paint keeps the deadlines", {1000, 1019}, 1019, 13},
      {"so do several late paints", {1000, 1019, 1035, 1050}, 1050, 14},
      {"after a pause a new run starts with the paint", {1000, 1100}, 1100, 16},
      {"so it does after a paint more than a frame late", {1000, 1040}, 1040, 16},
  };
  for (const auto& c : cases) {
    FramePacer pacer(16);
    for (uint64_t at : c.paints) {
      ASSERT_EQ(pacer.WaitFrom(at), 0u) << c.name << ": the loop paints only when due";
      pacer.Painted(at);
    }
    EXPECT_EQ(pacer.WaitFrom(c.now), c.wait) << c.name;
  }
  FramePacer unpaced;
  unpaced.Painted(1000);
  EXPECT_EQ(unpaced.WaitFrom(1000), 0u) << "no period, no pacing";
}

namespace {

// A control that changes on every paint, as a preview stepping faster than
// the screen would: each drawing asks for the next one at once.
class Restless : public MControl {
 public:
  Restless(MObject* parent, std::vector<Clock::time_point>* draws)
      : MControl(parent, 1, CRect(0, 0, 10, 10), 1, 1, 0), m_draws(draws) {}
  void DrawControl(HDC&, CRect) override {
    m_draws->push_back(Clock::now());
    if (m_manager) m_manager->InvalidateRect(&m_rect, false);
  }

 private:
  std::vector<Clock::time_point>* m_draws;
};

class FramePacing : public ::testing::Test {
 protected:
  static constexpr UINT kSpanTimer = 5000;

  void SetUp() override {
    if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver (set SDL_VIDEODRIVER=offscreen)";
    ASSERT_NE(m_dialog.Create(nullptr, "Pacing", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 40, 30)), nullptr);
    m_dialog.GetPaintManager().AddControl(std::make_unique<Restless>(&m_dialog, &m_draws), 1);
  }

  MDialog m_dialog;
  std::vector<Clock::time_point> m_draws;
};

}  // namespace

TEST_F(FramePacing, AWindowThatChangesOnEveryPaintIsPaintedOnWholeFramesFromItsFirst) {
  constexpr int kFrames = 20;
  const auto period = std::chrono::milliseconds(PaintManager::kFramePeriodMs);
  auto& system = WindowSystem::Get();
  const HWND hwnd = m_dialog.GetSafeHwnd();
  // A failing loop still ends.
  system.SetTimer(hwnd, kSpanTimer, 10000);
  const Clock::time_point start = Clock::now();
  MSG msg;
  for (int i = 0; i < 100000 && static_cast<int>(m_draws.size()) < kFrames; ++i) {
    if (!system.GetMessage(msg)) break;
    if (msg.hwnd == hwnd && msg.message == WM_TIMER && msg.wParam == kSpanTimer) break;
    system.Dispatch(msg);
  }
  system.KillTimer(hwnd, kSpanTimer);
  ASSERT_EQ(static_cast<int>(m_draws.size()), kFrames);
  // Frame k starts no sooner than k periods after the first could start
  // (2 ms for the loop's millisecond clock), whatever the load...
  for (int k = 1; k < kFrames; ++k) {
    EXPECT_GE(m_draws[k] - start, k * period - std::chrono::milliseconds(2)) << "frame " << k;
  }
  // ...and a frame waiting for its deadline is not forgotten in the loop's
  // wait.
  EXPECT_LT(m_draws.back() - start, kFrames * period + std::chrono::seconds(5));
}

TEST_F(FramePacing, PaintingOnDemandNeverWaits) {
  // Screenshots and tests paint through OnPaint directly, many times over:
  // however close together, no paint waits, not even for a frame.
  PaintManager& manager = m_dialog.GetPaintManager();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 100; ++i) {
    m_dialog.InvalidateRect(nullptr, false);
    ASSERT_TRUE(manager.OnPaint());
  }
  EXPECT_EQ(m_draws.size(), 100u);
  // A generous deadline: a hundred paints of this small window take a few
  // milliseconds; a pause of even 15 ms in each would take 1.5 s.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
}
