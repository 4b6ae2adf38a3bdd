/*
 * Draws a fixed set of icons as cairo paths on a 24 × 24 grid. DrawGlyph sets up the transform,
 * stroke width, round caps and joins, and colour, then clears the path. Draw switches on the glyph
 * and builds it from small helpers. The helpers only add path pieces; Fill and Stroke consume the
 * accumulated path, so the order of those calls decides which pieces are filled and which are
 * outlined.
 */
#include "Glyphs.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace skin {

namespace {

using Point = std::pair<double, double>;

// Starts with move_to, so each polyline is its own subpath and never joins a previous piece. It is
// left open unless `closed` is set.
void Polyline(cairo_t* cr, std::initializer_list<Point> points, bool closed = false) {
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) {
      cairo_move_to(cr, x, y);
      first = false;
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  if (closed) cairo_close_path(cr);
}

// Adds a separate subpath. Several lines can pile up and be drawn by one Stroke.
void Line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
}

void Circle(cairo_t* cr, double x, double y, double r) {
  // Without a new subpath, cairo_arc would add a line from the current point to the start of the
  // circle.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

void Fill(cairo_t* cr) { cairo_fill(cr); }
void Stroke(cairo_t* cr) { cairo_stroke(cr); }

// An arrow along a line with an open head at its end.
void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1, double head) {
  Line(cr, x0, y0, x1, y1);
  const double angle = std::atan2(y1 - y0, x1 - x0);
  for (double side : {-1.0, 1.0}) {
    // The two head strokes leave the tip at 45° either side of straight back. For a rightward
    // arrow (angle 0) with head 4, they end at (x1 − 2.83, y1 ± 2.83).
    const double a = angle + M_PI + side * M_PI / 4;
    Line(cr, x1, y1, x1 + head * std::cos(a), y1 + head * std::sin(a));
  }
  Stroke(cr);
}

void Speaker(cairo_t* cr) {
  Polyline(cr, {{2, 9}, {6, 9}, {11, 4.5}, {11, 19.5}, {6, 15}, {2, 15}}, true);
  // The fill consumes the speaker path, so the caller's later Stroke outlines only the marks added
  // after it.
  Fill(cr);
}

void House(cairo_t* cr) {
  Polyline(cr, {{3, 11.5}, {12, 3.5}, {21, 11.5}});
  Polyline(cr, {{5.5, 9.5}, {5.5, 20.5}, {18.5, 20.5}, {18.5, 9.5}});
  Polyline(cr, {{10, 20.5}, {10, 15}, {14, 15}, {14, 20.5}});
  Stroke(cr);
}

// A circle with an arrow through it, for the browser functions.
void Ringed(cairo_t* cr, double fromX, double toX) {
  Circle(cr, 12, 12, 9.5);
  Stroke(cr);
  Arrow(cr, fromX, 12, toX, 12, 4);
}

void Star(cairo_t* cr) {
  // Ten points alternate between radius 9.5 and 4.2, 36° apart, starting straight up from centre
  // (12, 12.8). This gives five outer tips.
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? 4.2 : 9.5;
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double x = 12 + r * std::cos(a), y = 12.8 + r * std::sin(a);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
  Stroke(cr);
}

void Gear(cairo_t* cr) {
  constexpr int kTeeth = 8;
  // There are 32 points, 11.25° apart with a half-step offset. Points with i % 4 of 1 and 2 sit on
  // radius 10 and form a tooth top; points with 0 and 3 sit on radius 7.2 and form the root
  // between teeth.
  for (int i = 0; i < kTeeth * 4; ++i) {
    // Each tooth: rise, flat top, fall, flat root.
    const double r = (i % 4 == 1 || i % 4 == 2) ? 10 : 7.2;
    const double a = (i - 0.5) * 2 * M_PI / (kTeeth * 4);
    const double x = 12 + r * std::cos(a), y = 12 + r * std::sin(a);
    if (i == 0) {
      cairo_move_to(cr, x, y);
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
  Stroke(cr);
  Circle(cr, 12, 12, 3.2);
  Stroke(cr);
}

void Draw(cairo_t* cr, Glyph glyph) {
  switch (glyph) {
    case Glyph::Home:
      House(cr);
      break;
    case Glyph::Keyboard: {
      cairo_save(cr);
      RoundedRect(cr, 2, 6, 20, 13, 2.5);
      Stroke(cr);
      cairo_restore(cr);
      for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
          // All ten key squares, two rows of five, are added first and then filled together.
          cairo_rectangle(cr, 4.6 + col * 3.2, 8.6 + row * 3.3, 1.8, 1.8);
        }
      }
      Fill(cr);
      Line(cr, 7.5, 16.2, 16.5, 16.2);
      Stroke(cr);
      break;
    }
    case Glyph::Macro:
      Line(cr, 3, 6, 14, 6);
      Line(cr, 3, 11, 14, 11);
      Line(cr, 3, 16, 9, 16);
      Stroke(cr);
      Circle(cr, 17.5, 16.5, 4.5);
      Fill(cr);
      break;
    case Glyph::Light:
      // The arc runs clockwise from 135° to 45° over the top, so the bulb opens at the bottom.
      // Polyline starts a new subpath: close_path closes only the neck, whose top edge spans the
      // arc's ends at about (16.24, 14.24) and (7.76, 14.24).
      cairo_arc(cr, 12, 10, 6, M_PI * 0.75, M_PI * 2.25);
      Polyline(cr, {{16.2, 14.3}, {15, 17}, {9, 17}, {7.8, 14.3}});
      cairo_close_path(cr);
      Stroke(cr);
      // The base bar and three short rays are stroked together after the bulb.
      Line(cr, 9.5, 20.5, 14.5, 20.5);
      Line(cr, 12, 1.2, 12, 2.2);
      Line(cr, 3.2, 4.2, 4, 5);
      Line(cr, 20.8, 4.2, 20, 5);
      Stroke(cr);
      break;
    case Glyph::Gear:
      Gear(cr);
      break;
    case Glyph::Plus:
      Line(cr, 12, 5, 12, 19);
      Line(cr, 5, 12, 19, 12);
      Stroke(cr);
      break;
    case Glyph::Trash:
      Line(cr, 4, 6.5, 20, 6.5);
      Polyline(cr, {{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}});
      Polyline(cr, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
      Line(cr, 10, 10, 10, 17);
      Line(cr, 14, 10, 14, 17);
      Stroke(cr);
      break;
    case Glyph::Pencil:
      Polyline(cr, {{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}}, true);
      Line(cr, 13.5, 7, 17, 10.5);
      Stroke(cr);
      break;
    case Glyph::Import:
      Polyline(cr, {{4, 14}, {4, 20}, {20, 20}, {20, 14}});
      Stroke(cr);
      Arrow(cr, 12, 3, 12, 15, 5);
      break;
    case Glyph::Export:
      Polyline(cr, {{4, 14}, {4, 20}, {20, 20}, {20, 14}});
      Stroke(cr);
      Arrow(cr, 12, 15, 12, 3, 5);
      break;
    case Glyph::Clock:
      Circle(cr, 12, 12, 9.5);
      Polyline(cr, {{12, 6.5}, {12, 12}, {16, 14.5}});
      Stroke(cr);
      break;
    case Glyph::ArrowUp:
      Arrow(cr, 12, 20, 12, 4, 7);
      break;
    case Glyph::ArrowDown:
      Arrow(cr, 12, 4, 12, 20, 7);
      break;
    case Glyph::ArrowLeft:
      Arrow(cr, 20, 12, 4, 12, 7);
      break;
    case Glyph::ArrowRight:
      Arrow(cr, 4, 12, 20, 12, 7);
      break;
    case Glyph::Cross:
      Line(cr, 6, 6, 18, 18);
      Line(cr, 18, 6, 6, 18);
      Stroke(cr);
      break;
    case Glyph::Minus:
      Line(cr, 6, 12.5, 18, 12.5);
      Stroke(cr);
      break;
    case Glyph::Globe:
      Circle(cr, 12, 12, 9.5);
      cairo_save(cr);
      cairo_translate(cr, 12, 12);
      // The scale turns the circle into an ellipse of half-width 3.99 and half-height 9.5.
      // Restoring before the stroke keeps the stroke width even, because cairo applies the line
      // width under the transform current at stroke time.
      cairo_scale(cr, 0.42, 1);
      Circle(cr, 0, 0, 9.5);
      cairo_restore(cr);
      Line(cr, 2.5, 12, 21.5, 12);
      Line(cr, 4.3, 7, 19.7, 7);
      Line(cr, 4.3, 17, 19.7, 17);
      Stroke(cr);
      break;
    case Glyph::Folder:
      Polyline(cr, {{3, 6}, {9, 6}, {11, 8.5}, {21, 8.5}, {21, 19}, {3, 19}}, true);
      Line(cr, 3, 11.5, 21, 11.5);
      Stroke(cr);
      break;
    case Glyph::Usb:
      RoundedRect(cr, 7.5, 2.5, 9, 8, 1.5);
      Stroke(cr);
      cairo_rectangle(cr, 9.5, 5, 1.8, 1.8);
      cairo_rectangle(cr, 12.7, 5, 1.8, 1.8);
      Fill(cr);
      Polyline(cr, {{9, 10.5}, {9, 14}, {12, 16}, {15, 14}, {15, 10.5}});
      Line(cr, 12, 16, 12, 22);
      Stroke(cr);
      break;
    case Glyph::Bolt:
      Polyline(cr, {{14, 1.5}, {5, 13.5}, {11, 13.5}, {9.5, 22.5}, {19, 9.5}, {13, 9.5}}, true);
      Fill(cr);
      break;
    case Glyph::Note:
      Line(cr, 8.5, 17.5, 8.5, 5.5);
      Line(cr, 19, 15.5, 19, 3.5);
      Stroke(cr);
      cairo_save(cr);
      // The beam is drawn 3 grid units thick. Restoring the state returns the caller's stroke
      // width for the rest of the glyph.
      cairo_set_line_width(cr, 3);
      Line(cr, 8.5, 5.5, 19, 3.5);
      Stroke(cr);
      cairo_restore(cr);
      for (const auto& [x, y] : {Point{6, 17.5}, Point{16.5, 15.5}}) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Each note head becomes an ellipse 3.12 wide and 2.4 tall. Both heads are filled together
        // after the loop.
        cairo_scale(cr, 1.3, 1);
        Circle(cr, 0, 0, 2.4);
        cairo_restore(cr);
      }
      Fill(cr);
      break;
    case Glyph::VolumeDown:
      Speaker(cr);
      Line(cr, 15, 12, 21, 12);
      Stroke(cr);
      break;
    case Glyph::VolumeUp:
      Speaker(cr);
      Line(cr, 15, 12, 21, 12);
      Line(cr, 18, 9, 18, 15);
      Stroke(cr);
      break;
    case Glyph::Mute:
      Speaker(cr);
      Line(cr, 15, 9, 21, 15);
      Line(cr, 21, 9, 15, 15);
      Stroke(cr);
      break;
    case Glyph::Stop:
      RoundedRect(cr, 6, 6, 12, 12, 1.5);
      Fill(cr);
      break;
    case Glyph::Previous:
      cairo_rectangle(cr, 4, 6, 2.6, 12);
      Polyline(cr, {{19.5, 6}, {19.5, 18}, {8, 12}}, true);
      Fill(cr);
      break;
    case Glyph::Next:
      cairo_rectangle(cr, 17.4, 6, 2.6, 12);
      Polyline(cr, {{4.5, 6}, {4.5, 18}, {16, 12}}, true);
      Fill(cr);
      break;
    case Glyph::PlayPause:
      Polyline(cr, {{3, 6}, {3, 18}, {12, 12}}, true);
      cairo_rectangle(cr, 14, 6, 2.6, 12);
      cairo_rectangle(cr, 18.6, 6, 2.6, 12);
      Fill(cr);
      break;
    case Glyph::Mail:
      cairo_rectangle(cr, 3, 6, 18, 13);
      Polyline(cr, {{3, 7}, {12, 13.5}, {21, 7}});
      Stroke(cr);
      break;
    case Glyph::Calculator:
      RoundedRect(cr, 5.5, 2.5, 13, 19, 2);
      cairo_rectangle(cr, 8.5, 5.5, 7, 3.5);
      Stroke(cr);
      for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) cairo_rectangle(cr, 8.1 + col * 3, 11.4 + row * 3, 1.8, 1.8);
      }
      Fill(cr);
      break;
    case Glyph::WebBack:
      // The arrow runs from x 17 to x 7, so it points left. WebForward reverses it.
      Ringed(cr, 17, 7);
      break;
    case Glyph::WebForward:
      Ringed(cr, 7, 17);
      break;
    case Glyph::WebStop:
      Circle(cr, 12, 12, 9.5);
      Line(cr, 8.5, 8.5, 15.5, 15.5);
      Line(cr, 15.5, 8.5, 8.5, 15.5);
      Stroke(cr);
      break;
    case Glyph::Refresh: {
      // Nearly a full turn clockwise from just right of the top, ending
      // just left of it in a solid head that points into the gap.
      const double r = 8, end = 3 * M_PI / 2 - 0.5;
      cairo_arc(cr, 12, 12, r, -M_PI / 2 + 0.6, end);
      Stroke(cr);
      const double ex = 12 + r * std::cos(end), ey = 12 + r * std::sin(end);
      // (tx, ty) is the tangent in the direction of increasing angle. The head's tip lies 4.5
      // units ahead of the arc's end, and its base spans 3.5 units on either side across the
      // radius.
      const double tx = -std::sin(end), ty = std::cos(end);  // direction of travel
      const double nx = std::cos(end), ny = std::sin(end);   // outwards
      Polyline(cr, {{ex + 4.5 * tx, ey + 4.5 * ty}, {ex + 3.5 * nx, ey + 3.5 * ny}, {ex - 3.5 * nx, ey - 3.5 * ny}},
               true);
      Fill(cr);
      break;
    }
    case Glyph::Search:
      Circle(cr, 10, 10, 6.5);
      Line(cr, 14.8, 14.8, 21, 21);
      Stroke(cr);
      break;
    case Glyph::Star:
      Star(cr);
      break;
    case Glyph::Computer:
      RoundedRect(cr, 2.5, 3.5, 19, 13, 1.5);
      Line(cr, 12, 16.5, 12, 20);
      Line(cr, 7.5, 20.5, 16.5, 20.5);
      Stroke(cr);
      break;
  }
}

}  // namespace

void DrawGlyph(cairo_t* cr, Glyph glyph, double x, double y, double size, const Rgba& colour, double stroke) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, size / 24.0, size / 24.0);
  // Cairo reads the line width in user space when a path is stroked, so `stroke` is in grid units
  // and grows with `size`. For example, size 48 doubles the scale and a stroke of 2 draws 4 pixels
  // wide.
  cairo_set_line_width(cr, stroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, colour);
  // Clears any path the caller left behind, so it is not filled or stroked along with the glyph.
  cairo_new_path(cr);
  Draw(cr, glyph);
  // Returns the caller's transform, line width, caps, joins and source colour.
  cairo_restore(cr);
}

}  // namespace skin
