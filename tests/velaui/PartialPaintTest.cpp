// A paint of part of a window keeps the whole last frame right: what lies
// outside the repainted part must still be the previous paint's pixels, and
// what the window surface shows must match the frame.

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "CColorButton.h"
#include "ControlsTestFixture.h"

namespace {

using vela::backend::WindowSystem;

class PartialPaintTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A background with see-through and opaque squares: repainting over the
    // previous frame instead of from nothing would blend and show.
    MDC back(300, 200);
    for (int y = 0; y < 200; y += 10)
      for (int x = 0; x < 300; x += 10)
        back.Clear(CRect(x, y, x + 10, y + 10),
                   ((x + y) / 10) % 2 ? 0x80406080
                                      : MakeARGB(255, static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y), 90));
    ASSERT_TRUE(back.SaveToPng(m_dir.File("skins/theme1/pattern.png").c_str()));
    ASSERT_EQ(m_dialog.LoadBKImage("pattern.png"), 1);
    const CRect rects[] = {{20, 20, 80, 60}, {90, 20, 150, 60}, {20, 80, 150, 140}};
    for (const CRect& r : rects) {
      auto* swatch = Create<CColorButton>("CColorButton", 30 + static_cast<UINT>(m_swatches.size()), r);
      ASSERT_NE(swatch, nullptr);
      swatch->SetVisibleBorder(true);
      swatch->SetColor(RGB(200, 30, 30));
      m_swatches.push_back(swatch);
    }
  }

  std::vector<uint32_t> Frame() {
    MDC* frame = Manager().GetLastFrame();
    if (!frame) return {};
    frame->Flush();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < frame->Height(); ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(frame->Pixels()) + y * frame->Stride());
      pixels.insert(pixels.end(), row, row + frame->Width());
    }
    return pixels;
  }

  // The window's SDL surface, found by a title no other window has.
  SDL_Surface* WindowSurface() {
    for (Uint32 id = 1; id < 100000; ++id) {
      SDL_Window* window = SDL_GetWindowFromID(id);
      if (window && std::strcmp(SDL_GetWindowTitle(window), kTitle) == 0) return SDL_GetWindowSurface(window);
    }
    return nullptr;
  }

  static constexpr const char* kTitle = "PartialPaintTest window";
  std::vector<CColorButton*> m_swatches;
};

}  // namespace

TEST_F(PartialPaintTest, APartialRepaintLeavesTheFrameAndTheWindowAsAFullRepaintWould) {
  const struct {
    const char* name;
    size_t swatch;      // the one whose colour changes
    CRect alsoInvalid;  // asked for on top of what the change asks for
  } cases[] = {
      {"only the changed swatch", 0, CRect()},
      {"a strip across two swatches and the background", 1, CRect(60, 40, 110, 100)},
      {"a rectangle hanging off the window", 2, CRect(250, 150, 400, 300)},
  };
  HWND hwnd = m_dialog.GetSafeHwnd();
  ASSERT_TRUE(WindowSystem::Get().SetTitle(hwnd, kTitle));
  SDL_Surface* surface = WindowSurface();
  ASSERT_NE(surface, nullptr);
  int step = 0;
  for (const bool picture : {true, false}) {
    if (!picture) {
      // Plain colours: a border and an inner colour, both slightly see-through.
      Manager().SetBackImage(nullptr);
      Manager().SetBackColor(RGB(10, 120, 200), RGB(240, 200, 20));
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(picture ? "picture, " : "colours, ") + c.name);
      Paint();
      const std::vector<uint32_t> before = Frame();

      m_swatches[c.swatch]->SetColor(RGB(20, 40 + 50 * ++step, 220));
      if (!c.alsoInvalid.IsRectEmpty()) m_dialog.InvalidateRect(&c.alsoInvalid, false);
      const CRect update = WindowSystem::Get().GetUpdateRect(hwnd);
      ASSERT_FALSE(update.IsRectEmpty());
      ASSERT_LT(update.Width() * update.Height(), 300 * 200) << "the case must repaint only part of the window";
      ASSERT_TRUE(Manager().OnPaint());
      const std::vector<uint32_t> partial = Frame();
      ASSERT_EQ(partial.size(), 300u * 200u);
      EXPECT_NE(partial, before) << "the change must show";

      // The surface shows the frame's colours (its spare byte aside).
      ASSERT_EQ(surface->w, 300);
      ASSERT_EQ(surface->h, 200);
      int wrongOnSurface = 0;
      for (int y = 0; y < 200; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < 300; ++x) {
          Uint8 r, g, b;
          SDL_GetRGB(row[x], surface->format, &r, &g, &b);
          const uint32_t p = partial[y * 300 + x];
          wrongOnSurface += MakeARGB(0, r, g, b) != (p & 0x00FFFFFF);
        }
      }
      EXPECT_EQ(wrongOnSurface, 0);

      Paint();
      const std::vector<uint32_t> full = Frame();
      int differing = 0;
      for (size_t i = 0; i < full.size(); ++i) differing += partial[i] != full[i];
      EXPECT_EQ(differing, 0) << "pixels differ from a full repaint";
    }
  }
}
