#include "KeyboardPicture.h"

#include <algorithm>
#include <climits>
#include <map>

#include "Theme.h"

namespace skin {

using namespace theme;

namespace {

// Arrow keys read better as arrows than as words.
std::string Legend(const std::string& label) {
  static const std::map<std::string, std::string> symbols = {
      {"Up", "\u2191"}, {"Down", "\u2193"}, {"Left", "\u2190"}, {"Right", "\u2192"}};
  const auto found = symbols.find(label);
  return found != symbols.end() ? found->second : label;
}

void Case(cairo_t* cr, const KeyboardLayout& layout) {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (const LayoutKey& key : layout.keys) {
    left = std::min(left, key.rect.left);
    top = std::min(top, key.rect.top);
    right = std::max(right, key.rect.right);
    bottom = std::max(bottom, key.rect.bottom);
  }
  if (layout.keys.empty()) return;
  // As wide a rim as the picture leaves room for, up to 14 pixels.
  const int margin = std::max(1, std::min({14, left, top, layout.width - right, layout.height - bottom}));
  const double x = left - margin, y = top - margin, w = right - left + 2 * margin, h = bottom - top + 2 * margin;
  RoundedRect(cr, x, y, w, h, std::min(12, margin + 2));
  SetVerticalGradient(cr, y, y + h, Hex(0x1A2029), Hex(0x0F1318));
  cairo_fill(cr);
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, std::min(12, margin + 2) - 0.5);
  SetColour(cr, Hex(0x2C343F));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // A light strip along the front edge, the way lit keyboards glow.
  cairo_pattern_t* strip = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgba(strip, 0, kTeal.r, kTeal.g, kTeal.b, 0.0);
  cairo_pattern_add_color_stop_rgba(strip, 0.25, kTeal.r, kTeal.g, kTeal.b, 0.6);
  cairo_pattern_add_color_stop_rgba(strip, 0.75, kAccent.r, kAccent.g, kAccent.b, 0.6);
  cairo_pattern_add_color_stop_rgba(strip, 1, kAccent.r, kAccent.g, kAccent.b, 0.0);
  cairo_rectangle(cr, x + 8, y + h - 2, w - 16, 1);
  cairo_set_source(cr, strip);
  cairo_fill(cr);
  cairo_pattern_destroy(strip);
}

// A cap fills its rectangle to the pixel: the skirt is clearly lighter than
// the case between the keys, so the key's edge is where the layout says.
void Cap(cairo_t* cr, const LayoutKey& key) {
  const double x = key.rect.left, y = key.rect.top, w = key.rect.Width(), h = key.rect.Height();
  if (w < 4 || h < 4) return;
  RoundedRect(cr, x, y, w, h, 4);
  SetVerticalGradient(cr, y, y + h, Hex(0x434C5A), Hex(0x2E3540));
  cairo_fill(cr);
  const double faceX = x + 3, faceY = y + 2, faceW = w - 6, faceH = h - 7;
  RoundedRect(cr, faceX, faceY, faceW, faceH, 3);
  SetVerticalGradient(cr, faceY, faceY + faceH, Hex(0x3A4350), Hex(0x313945));
  cairo_fill(cr);

  const std::string legend = Legend(key.label);
  if (legend.empty()) return;
  TextStyle style{legend.size() <= 1 || legend != key.label ? 13.0 : 10.5, false, Hex(0xE4E9EF)};
  double tw = 0, th = 0;
  MeasureText(cr, legend, style, tw, th);
  while (tw > faceW - 4 && style.sizePx > 7) {
    style.sizePx -= 0.5;
    MeasureText(cr, legend, style, tw, th);
  }
  DrawTextCentred(cr, legend, style, faceX, faceY, faceW, faceH);
}

}  // namespace

cairo_surface_t* PaintKeyboardPicture(const KeyboardLayout& layout) {
  if (layout.width < 1 || layout.height < 1) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, layout.width, layout.height);
  cairo_t* cr = cairo_create(surface);
  Case(cr, layout);
  for (const LayoutKey& key : layout.keys) Cap(cr, key);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace skin
