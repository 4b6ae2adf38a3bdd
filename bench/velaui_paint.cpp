// Painting a full-size dialog: 200 controls that render their four visual
// states once into their drawing cache and copy the current one on every
// paint. Measures a full repaint and a hover change (which only swaps the
// cached slot of one control).

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "MControlFont.h"
#include "MDialog.h"
#include "MRender.h"

namespace {

class CachedButton : public MControlFont {
 public:
  CachedButton(MObject* parent, UINT id, CRect rect) : MControlFont(parent, id, rect, "Button", 1, 1, 1) {}
  int state = 0;

  void DrawControl(HDC& dc, CRect) override {
    const int w = m_rect.Width(), h = m_rect.Height();
    if (!m_cacheValid) {
      MDC& cache = UpdateMemDC(4 * w, h);
      static const ARGB kFills[] = {0xFF1E2A33, 0xFF2A3C48, 0xFF0F5C66, 0xFF1A1A1A};
      for (int s = 0; s < 4; ++s) {
        // The window's pixels under the control become each slot's ground.
        cache.Copy(*dc, m_rect, s * w, 0);
        MRender::DrawRoundRectangle(cache, s * w, 0, w, h, 4, kFills[s]);
        MRender::DrawText(cache, CRect(s * w, 0, s * w + w, h), m_title, 0xFFFFFFFF, GetGDIFont(),
                          kTextCenter | kTextVCenter | kTextSingleLine);
      }
    }
    dc->Blit(*m_cache, CRect(state * w, 0, state * w + w, h), m_rect.left, m_rect.top);
  }
};

struct PaintRig {
  PaintRig() {
    if (!dialog.Create(nullptr, "BenchDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1280, 720))) {
      error = "the dialog's window cannot be created";
      return;
    }
    for (int i = 0; i < 200; ++i) {
      const int x = 10 + (i % 10) * 126, y = 10 + (i / 10) * 35;
      buttons[i] = static_cast<CachedButton*>(dialog.GetPaintManager().AddControl(
          std::make_unique<CachedButton>(&dialog, 100 + i, CRect(x, y, x + 120, y + 30)), 1));
    }
    // Builds every cache once.
    if (!Paint(nullptr)) error = "the first paint drew nothing";
  }
  // False (and the benchmark stopped with the reason) when the rig could
  // not be built.
  bool Ready(benchmark::State& state) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }
  bool Paint(const CRect* rect) {
    dialog.InvalidateRect(rect, false);
    return dialog.GetPaintManager().OnPaint();
  }
  MDialog dialog;
  CachedButton* buttons[200] = {};
  std::string error;
};

void BM_FullRepaint(benchmark::State& state) {
  PaintRig rig;
  if (!rig.Ready(state)) return;
  for (auto _ : state) rig.Paint(nullptr);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintRebuildingCaches(benchmark::State& state) {
  PaintRig rig;
  if (!rig.Ready(state)) return;
  for (auto _ : state) {
    for (CachedButton* button : rig.buttons) button->SetUpdate(0, 0);
    rig.Paint(nullptr);
  }
}
BENCHMARK(BM_FullRepaintRebuildingCaches)->Unit(benchmark::kMillisecond);

void BM_HoverChange(benchmark::State& state) {
  PaintRig rig;
  if (!rig.Ready(state)) return;
  int i = 0;
  for (auto _ : state) {
    CachedButton* button = rig.buttons[i++ % 200];
    button->state = button->state == 0 ? 1 : 0;
    const CRect rect = button->GetRect();
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMillisecond);

}  // namespace
