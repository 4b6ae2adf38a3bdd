// The main window frame, the dialogs' backgrounds, tips, the device list,
// the caption's small icons, the spinner and the program icon.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "Glyphs.h"
#include "SkinPainters.h"
#include "Theme.h"

namespace skin {

using namespace theme;

namespace {

void Glow(cairo_t* cr, double x, double y, double radius, const Rgba& colour) {
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(glow, 0, colour.r, colour.g, colour.b, colour.a);
  cairo_pattern_add_color_stop_rgba(glow, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
}

// Gentle gradients over a large dark area show steps of one colour level as
// rings; a fixed pattern of ±1 noise per channel hides them.
void Dither(cairo_t* cr, int w, int h) {
  cairo_surface_t* surface = cairo_get_target(cr);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  uint32_t seed = 0x9E3779B9u;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const int delta = static_cast<int>(seed % 3) - 1;
      uint32_t pixel = row[x];
      for (int shift = 0; shift < 24; shift += 8) {
        const int channel = std::clamp(static_cast<int>((pixel >> shift) & 0xFF) + delta, 0, 255);
        pixel = (pixel & ~(0xFFu << shift)) | (static_cast<uint32_t>(channel) << shift);
      }
      row[x] = pixel;
    }
  }
  cairo_surface_mark_dirty(surface);
}

void WindowBackground(cairo_t* cr, int, int w, int h) {
  SetVerticalGradient(cr, 0, h, Mix(kWindow, kPanel, 0.25), kWindow);
  cairo_paint(cr);
  // Two faint glows keep the large dark area from looking flat without
  // competing with the controls on it.
  Glow(cr, w * 0.15, -h * 0.15, h * 1.0, WithAlpha(kTeal, 0.10));
  Glow(cr, w * 0.95, h * 1.1, h * 0.9, WithAlpha(kAccent, 0.05));
  Dither(cr, w, h);
}

void Caption(cairo_t* cr, int, int w, int h) {
  SetVerticalGradient(cr, 0, h, Hex(0x141D28), Hex(0x0D141C));
  cairo_paint(cr);
  cairo_rectangle(cr, 0, 0, w, 1);
  SetColour(cr, WithAlpha(kText, 0.05));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, h - 1, w, 1);
  SetColour(cr, kBorder);
  cairo_fill(cr);
  // An accent stroke under the logo corner that fades out to the right.
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w * 0.3, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0, kAccent.r, kAccent.g, kAccent.b, 0.9);
  cairo_pattern_add_color_stop_rgba(fade, 1, kAccent.r, kAccent.g, kAccent.b, 0);
  cairo_rectangle(cr, 0, h - 2, w * 0.3, 2);
  cairo_set_source(cr, fade);
  cairo_fill(cr);
  cairo_pattern_destroy(fade);
}

void SystemButton(cairo_t* cr, int state, int w, int h, Glyph glyph, const Rgba& hoverBack) {
  const double cx = w / 2.0, cy = h / 2.0;
  if (state == 1 || state == 2) {
    cairo_arc(cr, cx, cy, w / 2.0 - 1, 0, 2 * M_PI);
    SetColour(cr, state == 1 ? hoverBack : Mix(hoverBack, kWindow, 0.35));
    cairo_fill(cr);
  }
  const Rgba colour = state == 3 ? kDisabledGlyph : state == 0 ? kGlyph : kText;
  const double size = w * 0.6;
  DrawGlyph(cr, glyph, cx - size / 2, cy - size / 2, size, colour, 2.2);
}

void TipBackground(cairo_t* cr, int, int w, int h) {
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 5.5);
  SetColour(cr, Hex(0x0E151D, 0.97));
  cairo_fill_preserve(cr);
  SetColour(cr, kTeal);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A balloon arrow: a triangle in the balloon's colour whose two slanted
// edges carry the balloon's border; the base joins the balloon.
void TipArrow(cairo_t* cr, double x0, double y0, double tipX, double tipY, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, tipX, tipY);
  cairo_line_to(cr, x1, y1);
  cairo_close_path(cr);
  SetColour(cr, Hex(0x0E151D, 0.97));
  cairo_fill(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, tipX, tipY);
  cairo_line_to(cr, x1, y1);
  SetColour(cr, kTeal);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void DeviceRow(cairo_t* cr, int frame, int w, int h) {
  if (frame == 0) {
    Panel(cr, 0, 0, w, h, 6, kPanel, kSunken, kLine);
    return;
  }
  Panel(cr, 0, 0, w, h, 6, Hex(0x183139), Hex(0x11232A), kTeal);
  // The bar lies inside the left edge column, so the nine-patch stretches it
  // with the row's height.
  RoundedRect(cr, 6, 10, 3, h - 20, 1.5);
  SetColour(cr, kAccent);
  cairo_fill(cr);
}

void MessageBack(cairo_t* cr, int, int w, int h) {
  RoundedRect(cr, 0, 0, w, h, 9);
  SetVerticalGradient(cr, 0, h, Hex(0x17222E), Hex(0x0C1219));
  cairo_fill(cr);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 8.5);
  SetColour(cr, kBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 7.5);
  SetColour(cr, WithAlpha(kText, 0.04));
  cairo_stroke(cr);
}

void BatteryOutline(cairo_t* cr, int, int, int) {
  RoundedRect(cr, 1.5, 2.5, 26, 11, 2.5);
  SetColour(cr, kGlyph);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  RoundedRect(cr, 28.5, 5.5, 2.5, 5, 1);
  cairo_fill(cr);
}

// The fill lies exactly inside the outline, so the gauge clips it by width.
void BatteryValue(cairo_t* cr, int, int, int) {
  RoundedRect(cr, 3.5, 4.5, 22, 7, 1);
  SetVerticalGradient(cr, 4.5, 11.5, Hex(0x5BDB9A), Hex(0x2E9E68));
  cairo_fill(cr);
}

// Twelve dots on a ring; the lit dot walks one place per step and the ones
// behind it fade. The dots are drawn as the accent at falling opacity over
// the wait dialog's grey, so every pixel lies on the line between the two
// colours and a 256-entry palette along that line shows them exactly.
void Spinner(cairo_t* cr, int step, int w, int h) {
  SetColour(cr, kWaitBack);
  cairo_paint(cr);
  constexpr int kDots = 12;
  const double cx = w / 2.0, cy = h / 2.0, ring = w * 0.3, dot = w * 0.048;
  for (int i = 0; i < kDots; ++i) {
    const int age = (step - i + kDots) % kDots;
    const double a = -M_PI / 2 + i * 2 * M_PI / kDots;
    cairo_arc(cr, cx + ring * std::cos(a), cy + ring * std::sin(a), dot * (1.0 - age * 0.03), 0, 2 * M_PI);
    SetColour(cr, WithAlpha(kAccent, std::max(0.16, 1.0 - age / 8.0)));
    cairo_fill(cr);
  }
}

}  // namespace

void PaintLogo(cairo_t* cr, double s) {
  // A key cap seen from above: the cap body, its lighter top face, and an
  // open ring on the face with a teal dot at the opening.
  const double inset = s * 0.04;
  RoundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, s * 0.22);
  SetVerticalGradient(cr, 0, s, kAccent, Hex(0x7E1A1E));
  cairo_fill(cr);
  const double faceX = s * 0.14, faceTop = s * 0.1, faceW = s - 2 * faceX, faceH = s * 0.72;
  RoundedRect(cr, faceX, faceTop, faceW, faceH, s * 0.16);
  SetVerticalGradient(cr, faceTop, faceTop + faceH, kAccentBright, kAccent);
  cairo_fill(cr);
  const double cx = s / 2, cy = faceTop + faceH / 2, r = s * 0.19;
  cairo_set_line_width(cr, std::max(1.2, s * 0.09));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_arc(cr, cx, cy, r, M_PI * 0.25, M_PI * 1.75);
  SetColour(cr, kText);
  cairo_stroke(cr);
  cairo_arc(cr, cx + r * 1.05, cy, std::max(0.8, s * 0.05), 0, 2 * M_PI);
  SetColour(cr, kTealBright);
  cairo_fill(cr);
}

void AddFramePainters(PainterMap& painters) {
  painters["main_bkg.png"] = Strip(WindowBackground);
  painters["pic_caption.png"] = Strip(Caption);
  painters["logo/logo.png"] = Strip([](cairo_t* cr, int, int w, int) { PaintLogo(cr, w); });
  painters["main_sysbtn_close.png"] =
      Strip([](cairo_t* cr, int f, int w, int h) { SystemButton(cr, f, w, h, Glyph::Cross, kAccent); });
  painters["main_sysbtn_min.png"] =
      Strip([](cairo_t* cr, int f, int w, int h) { SystemButton(cr, f, w, h, Glyph::Minus, WithAlpha(kText, 0.1)); });
  painters["main_sysbtn_website.png"] =
      Strip([](cairo_t* cr, int f, int w, int h) { SystemButton(cr, f, w, h, Glyph::Globe, WithAlpha(kText, 0.1)); });
  painters["icon/icon_battery_bkg.png"] = Strip(BatteryOutline);
  painters["icon/icon_batteryvalue.png"] = Strip(BatteryValue);
  painters["icon/icon_charge.png"] =
      Strip([](cairo_t* cr, int, int w, int h) { DrawGlyph(cr, Glyph::Bolt, (w - h) / 2.0, 0, h, Hex(0xFFC83D)); });
  painters["icon/mode_usb.png"] =
      Strip([](cairo_t* cr, int, int w, int) { DrawGlyph(cr, Glyph::Usb, 0, 0, w, kGlyph, 1.8); });
  painters["img_device_state.png"] = Strip(DeviceRow);
  painters["img_tip_bk.png"] = Strip(TipBackground);
  painters["img_tip_arrow_left.png"] =
      Strip([](cairo_t* cr, int, int w, int h) { TipArrow(cr, w, 0.5, 0.5, h / 2.0, w, h - 0.5); });
  painters["img_tip_arrow_right.png"] =
      Strip([](cairo_t* cr, int, int w, int h) { TipArrow(cr, 0, 0.5, w - 0.5, h / 2.0, 0, h - 0.5); });
  painters["img_tip_arrow_top.png"] =
      Strip([](cairo_t* cr, int, int w, int h) { TipArrow(cr, 0.5, h, w / 2.0, 0.5, w - 0.5, h); });
  painters["bk_prompt.png"] = Strip(MessageBack);

  painters["loading.gif"] = Animation(Spinner, 12);

  auto logo = [](cairo_t* cr, int, int w, int) { PaintLogo(cr, w); };
  painters["Clavio.png"] = Icon(logo);
  painters["Clavio.ico"] = Icon(logo, {16, 24, 32, 48, 64, 128, 256});
}

SkinPainter Strip(PaintFunction paint) {
  SkinPainter painter;
  painter.paint = std::move(paint);
  return painter;
}

SkinPainter Animation(PaintFunction paint, int steps) {
  SkinPainter painter = Strip(std::move(paint));
  painter.kind = SkinPainter::Kind::Animation;
  painter.steps = steps;
  return painter;
}

SkinPainter Icon(PaintFunction paint, std::vector<int> iconSizes) {
  SkinPainter painter = Strip(std::move(paint));
  painter.kind = SkinPainter::Kind::Icon;
  painter.iconSizes = std::move(iconSizes);
  return painter;
}

PainterMap AllSkinPainters() {
  PainterMap painters;
  AddFramePainters(painters);
  AddControlPainters(painters);
  AddIconPainters(painters);
  return painters;
}

}  // namespace skin
