/*
 * Converts packed ARGB colours into Cairo sources and builds rounded-rectangle paths, each helper
 * working on the caller's context.
 */
#include "framework/MCairo.h"

#include <algorithm>
#include <cmath>

namespace vela::cairo {

void SetSourceArgb(cairo_t* cr, ARGB colour) {
  // Each 8-bit channel is shifted out and scaled to Cairo's 0..1 range, so 0x80FF0000 gives red
  // 1.0 and alpha about 0.5.
  cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                        AlphaOf(colour) / 255.0);
}

void AddRoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double rx, double ry) {
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  // Scaling the unit circle by rx, ry draws an elliptical quarter arc. The save and restore keep
  // that scale out of the rest of the path.
  const auto corner = [&](double cx, double cy, double startAngle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, startAngle, startAngle + M_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(x + w - rx, y + ry, -M_PI / 2);
  corner(x + w - rx, y + h - ry, 0);
  corner(x + rx, y + h - ry, M_PI / 2);
  corner(x + rx, y + ry, M_PI);
  cairo_close_path(cr);
}

}  // namespace vela::cairo
