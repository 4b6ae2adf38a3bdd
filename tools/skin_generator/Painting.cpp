/*
 * Drawing helpers built on cairo, with text laid out through Pango. Colours are plain doubles
 * handed straight to cairo sources. The shape helpers only build paths for the caller to fill or
 * stroke, except Panel, which does both. Each text call builds a fresh Pango layout on the given
 * context, uses it and releases it, so nothing is kept between calls. Canvas pairs an image
 * surface with its context, and PngBytes streams any surface into a byte string.
 */
#include "Painting.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace skin {

Rgba Mix(const Rgba& a, const Rgba& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba colour, double alpha) {
  colour.a = alpha;
  return colour;
}

void SetColour(cairo_t* cr, const Rgba& colour) { cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, colour.a); }

// The gradient runs along y only, so it covers any x at the same shade.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, gradient);
  // The context holds its own reference to the source, so the local reference can be dropped right
  // away.
  cairo_pattern_destroy(gradient);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Clamped so opposite arcs never cross. A 10 × 6 rectangle with radius 8 gets r = 3; a negative
  // radius becomes 0.
  const double r = std::max(0.0, std::min(radius, std::min(w, h) / 2));
  // A new sub-path keeps cairo from drawing a line from the current point to the first arc.
  cairo_new_sub_path(cr);
  // The corners go clockwise from top-right, and each arc's start joins the previous arc's end
  // with a straight side.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Panel(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgba& top, const Rgba& bottom,
           const Rgba& border) {
  RoundedRect(cr, x, y, w, h, radius);
  SetVerticalGradient(cr, y, y + h, top, bottom);
  cairo_fill(cr);
  // Moving the outline in by half a pixel puts a 1-pixel stroke on pixel centres, covering exactly
  // the outermost ring of pixels.
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, std::max(0.0, radius - 0.5));
  SetColour(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

namespace {

// The caller owns the returned layout and must unref it. The font description can be freed once
// set, because the layout keeps its own copy.
PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Arial");
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in device units, so sizePx means pixels, not points.
  pango_font_description_set_absolute_size(font, style.sizePx * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

}  // namespace

void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double& width, double& height) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle logical;
  // The logical box, which includes line spacing, is what the width and height report. The ink box
  // is not asked for.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  width = logical.width;
  height = logical.height;
  g_object_unref(layout);
}

void DrawTextAt(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  cairo_move_to(cr, x, y);
  SetColour(cr, style.colour);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w,
                     double h) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  // Centre the letters themselves vertically (the logical box carries the
  // line's descent, which would push capitals up) and the advance horizontally.
  const double left = std::round(x + (w - logical.width) / 2.0);
  // Subtracting ink.y moves the top of the inked letters to the centred position. With h = 20,
  // ink.height = 10 and ink.y = 4, the layout starts at y + 1. Rounding keeps glyphs on whole
  // pixels.
  const double top = std::round(y + (h - ink.height) / 2.0 - ink.y);
  cairo_move_to(cr, left, top);
  SetColour(cr, style.colour);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// No status is checked here. A failed surface or context shows up only through Ok().
Canvas::Canvas(int width, int height)
    : m_width(width),
      m_height(height),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)) {}

Canvas::~Canvas() {
  // The context is destroyed before the surface it draws on.
  cairo_destroy(m_cr);
  cairo_surface_destroy(m_surface);
}

bool Canvas::Ok() const {
  return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

std::string PngBytes(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_flush(surface);
  // Cairo calls the lambda once per chunk of output. The lambda has no captures, so it converts to
  // the C callback, and the string arrives through the closure pointer.
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  // A failure partway through leaves part of a PNG in the string, so it is cleared to keep the
  // empty-on-failure rule.
  if (status != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

}  // namespace skin
