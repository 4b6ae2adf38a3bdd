// Drawing speed of the two things every control paints: a skin frame
// stretched as a nine-patch, and a text label.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "MRender.h"

namespace {

// A 4-frame button strip of 40 × 30 frames with a border and a gradient
// body, like the skins' button pictures.
std::shared_ptr<MImage> ButtonStrip() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 160, 30);
  cairo_t* cr = cairo_create(surface);
  for (int frame = 0; frame < 4; ++frame) {
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, 30);
    cairo_pattern_add_color_stop_rgba(body, 0, 0.2, 0.4 + frame * 0.1, 0.6, 1);
    cairo_pattern_add_color_stop_rgba(body, 1, 0.1, 0.2, 0.3, 0.9);
    cairo_rectangle(cr, frame * 40 + 1, 1, 38, 28);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.3, 0.6, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_pattern_destroy(body);
  }
  cairo_destroy(cr);
  std::vector<MImage::Frame> frames;
  frames.push_back({surface, 0});
  return MImage::FromFrames(std::move(frames));
}

void NinePatchButton(benchmark::State& state) {
  const auto strip = ButtonStrip();
  MDC dc(320, 80);
  const CRect dest(10, 10, 310, 70);  // 300 × 60
  int frame = 0;
  for (auto _ : state) {
    MRender::DrawImageFrame(dc, strip.get(), dest, frame * 40, 0, 40, 30, 10);
    frame = (frame + 1) % 4;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NinePatchButton);

void TextLabel(benchmark::State& state) {
  MDC dc(320, 80);
  const MFont font{"Arial", 14, 0};
  const CRect rect(10, 10, 310, 70);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        MRender::DrawText(dc, rect, "Restore key defaults", 0xFFFFFFFF, font, kTextCenter | kTextVCenter));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextLabel);

void TextMeasure(benchmark::State& state) {
  const MFont font{"Arial", 14, 0};
  for (auto _ : state) benchmark::DoNotOptimize(MRender::GetTextBounds(font, "Restore key defaults"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TextMeasure);

}  // namespace
