#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

// Small drawing helpers shared by the painters: colours, rounded shapes,
// gradients and text in the program's font.
namespace skin {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

// A colour written as 0xRRGGBB, the way designers give them.
constexpr Rgba Hex(uint32_t rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// t = 0 gives a, t = 1 gives b.
Rgba Mix(const Rgba& a, const Rgba& b, double t);
Rgba WithAlpha(Rgba colour, double alpha);

void SetColour(cairo_t* cr, const Rgba& colour);
// A vertical gradient from `top` at y0 to `bottom` at y1 as the source.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, const Rgba& top, const Rgba& bottom);

// Path of a rectangle with rounded corners (radius limited to half a side).
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// Fills a rounded panel with a vertical gradient and strokes a 1-pixel
// border inside its edge, so the border stays sharp on the pixel grid.
void Panel(cairo_t* cr, double x, double y, double w, double h, double radius, const Rgba& top, const Rgba& bottom,
           const Rgba& border);

// Text in the program's font family ("Arial", which fontconfig resolves to a
// metric-compatible free face), `sizePx` pixels high.
struct TextStyle {
  double sizePx = 14;
  bool bold = false;
  Rgba colour = Hex(0xFFFFFF);
};
// Width and height of a one-line text in pixels.
void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double& width, double& height);
// Draws one line centred in the rectangle.
void DrawTextCentred(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w,
                     double h);
// Draws one line with its top-left corner at (x, y).
void DrawTextAt(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y);

// An ARGB32 surface with a context on it, released together.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* Context() const { return m_cr; }
  cairo_surface_t* Surface() const { return m_surface; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool Ok() const;

 private:
  int m_width;
  int m_height;
  cairo_surface_t* m_surface;
  cairo_t* m_cr;
};

// The PNG bytes of a surface; empty on failure.
std::string PngBytes(cairo_surface_t* surface);

}  // namespace skin
