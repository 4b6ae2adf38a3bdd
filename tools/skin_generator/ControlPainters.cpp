// Buttons, boxes, fields, the slider, the chooser keys and the colour wheel.
// Strips follow the program's frame order: normal, hover, pressed, disabled,
// and for check-like controls the same four again checked.
#include <algorithm>
#include <cmath>

#include "Glyphs.h"
#include "SkinPainters.h"
#include "Theme.h"

namespace skin {

using namespace theme;

namespace {

// The highlight line sits 1.5 pixels down so its one-pixel height fills a whole pixel row, and
// spans x 5 to w − 5 so it stays clear of the rounded corners.
void PushButton(cairo_t* cr, int state, int w, int h) {
  const StateLook look = ButtonLook(state);
  // Corners stay within 5 pixels: the program cuts this image as a nine-patch
  // with corners of 8 or 10 pixels.
  Panel(cr, 0, 0, w, h, 5, look.top, look.bottom, look.border);
  // A disabled button has no highlight, and a pressed one gets a fainter line (2% against 7%).
  if (state != 3) {
    cairo_rectangle(cr, 5, 1.5, w - 10, 1);
    SetColour(cr, WithAlpha(kText, state == 2 ? 0.02 : 0.07));
    cairo_fill(cr);
  }
}

void ComboBox(cairo_t* cr, int state, int w, int h) {
  const StateLook look = ButtonLook(state);
  Panel(cr, 0, 0, w, h, 5, look.top, look.bottom, look.border);
  // Everything of the drop button stays in the right 36 pixels, the margin
  // the program keeps unscaled.
  const double split = w - 36 + 0.5;
  cairo_move_to(cr, split, 9);
  cairo_line_to(cr, split, h - 9);
  SetColour(cr, WithAlpha(look.border, 0.5));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // d flips the chevron: its tips and centre point swap rows, so the pressed frame draws it upside
  // down.
  const double cx = w - 18, cy = h / 2.0, d = state == 2 ? -1 : 1;  // open: the arrow points up
  cairo_move_to(cr, cx - 5, cy - 2.5 * d);
  cairo_line_to(cr, cx, cy + 2.5 * d);
  cairo_line_to(cr, cx + 5, cy - 2.5 * d);
  SetColour(cr, look.glyph);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Border of an unchecked box or radio per state; anything outside 1 to 3 uses the normal colour.
Rgba UncheckedBorder(int state) {
  switch (state) {
    case 1:
      return kTealBright;
    case 2:
      return kTeal;
    case 3:
      return kDisabledLine;
    default:
      return kGlyphDim;
  }
}

// Frames 0 to 3 draw an empty box and 4 to 7 a checked one, with frame % 4 choosing the state. The
// square is min(w, h) − 4 wide and centred: a 20 × 20 frame gives a 16-pixel box at 2, 2. The
// tick's points are fractions of that side, so it scales with the box.
void CheckBox(cairo_t* cr, int frame, int w, int h) {
  const int state = frame % 4;
  const double side = std::min(w, h) - 4, x = (w - side) / 2, y = (h - side) / 2;
  if (frame < 4) {
    const Rgba fill = state == 3 ? kDisabledFill : state == 2 ? kPanel : kSunken;
    Panel(cr, x, y, side, side, 3, fill, fill, UncheckedBorder(state));
    return;
  }
  const StateLook look = CheckedLook(state);
  Panel(cr, x, y, side, side, 3, look.top, look.bottom, look.border);
  cairo_move_to(cr, x + side * 0.22, y + side * 0.53);
  cairo_line_to(cr, x + side * 0.42, y + side * 0.72);
  cairo_line_to(cr, x + side * 0.78, y + side * 0.3);
  SetColour(cr, look.glyph);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void RadioBox(cairo_t* cr, int frame, int w, int h) {
  const int state = frame % 4;
  // The radius leaves 2.5 pixels so the 1.2-pixel ring stays inside the frame.
  const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 2.5;
  const bool checked = frame >= 4;
  const StateLook look = CheckedLook(state);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetColour(cr, state == 3 ? kDisabledFill : kSunken);
  cairo_fill_preserve(cr);
  SetColour(cr, checked ? look.border : UncheckedBorder(state));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  if (checked) {
    cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
    // The gradient spans the outer ring, not the dot, so the dot shows only its middle part of the
    // colours.
    SetVerticalGradient(cr, cy - r, cy + r, look.top, look.bottom);
    cairo_fill(cr);
  }
}

// Frames from 4 on use the checked look, so the strip has a toggled-on row as well.
void DirectionButton(cairo_t* cr, int frame, int w, int h, Glyph arrow) {
  const int state = frame % 4;
  const StateLook look = frame >= 4 ? CheckedLook(state) : ButtonLook(state);
  Panel(cr, 0, 0, w, h, 6, look.top, look.bottom, look.border);
  // The glyph is 62% of the width and centred on both axes, the same size used for height.
  const double size = w * 0.62;
  DrawGlyph(cr, arrow, (w - size) / 2, (h - size) / 2, size, look.glyph, 2.4);
}

// A glyph on a small rounded button.
void GlyphButton(cairo_t* cr, int state, int w, int h, Glyph glyph) {
  const StateLook look = ButtonLook(state);
  Panel(cr, 0, 0, w, h, 6, look.top, look.bottom, look.border);
  const double size = w * 0.6;
  DrawGlyph(cr, glyph, (w - size) / 2, (h - size) / 2, size, look.glyph, 2.0);
}

// Red, green and blue from a hue in degrees at full saturation, scaled
// towards white by 1 − saturation.
void HueColour(double hue, double saturation, double& r, double& g, double& b) {
  // Each channel follows the formula for a hue in degrees: hue 0 gives red 1, green 0, blue 0, and
  // hue 120 gives pure green. The result is 1 − saturation × (1 − pure), so saturation 0 yields
  // white.
  auto channel = [&](double n) {
    const double k = std::fmod(n + hue / 60.0, 6.0);
    const double pure = 1.0 - std::max(0.0, std::min({k, 4.0 - k, 1.0}));
    return 1.0 - saturation * (1.0 - pure);
  };
  r = channel(5);
  g = channel(3);
  b = channel(1);
}

void Colourful(cairo_t* cr, int state, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_save(cr);
  RoundedRect(cr, 1, 1, w - 2, h - 2, 4);
  cairo_clip(cr);
  // 72 sectors of 5 degrees each; every wedge overlaps its neighbours by 0.01 radians so
  // anti-aliased edges leave no seams.
  constexpr int kSectors = 72;
  for (int i = 0; i < kSectors; ++i) {
    double r, g, b;
    HueColour(i * 360.0 / kSectors, 1.0, r, g, b);
    cairo_move_to(cr, cx, cy);
    // The wedge radius is w and the rounded-rectangle clip trims it to the button.
    cairo_arc(cr, cx, cy, w, i * 2 * M_PI / kSectors - 0.01, (i + 1) * 2 * M_PI / kSectors + 0.01);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
  }
  // The disabled frame veils the wheel at 70% opacity inside the clip.
  if (state == 3) {
    SetColour(cr, WithAlpha(kDisabledFill, 0.7));
    cairo_paint(cr);
  }
  cairo_restore(cr);
  if (state == 1 || state == 2) {
    // Hover gets a one-pixel border and pressed a two-pixel one, inset by half the width so the
    // stroke stays within the clipped shape.
    const double width = state == 2 ? 2 : 1;
    RoundedRect(cr, 1 + width / 2, 1 + width / 2, w - 2 - width, h - 2 - width, 4);
    SetColour(cr, kText);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
}

void SliderTrack(cairo_t* cr, int, int w, int h) {
  // The image stacks two bands of h / 2 each, rounded by a quarter of h.
  const double half = h / 2.0;
  // Top half: the part left of the thumb, shown cut at the thumb.
  RoundedRect(cr, 0, 0, w, half, half / 2);
  cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgb(fill, 0, kAccent.r, kAccent.g, kAccent.b);
  cairo_pattern_add_color_stop_rgb(fill, 1, kAccentWarm.r, kAccentWarm.g, kAccentWarm.b);
  cairo_set_source(cr, fill);
  cairo_fill(cr);
  // cairo keeps its own reference once the pattern is the source, so it is released right after
  // the fill.
  cairo_pattern_destroy(fill);
  // Bottom half: the empty track, stretched to the slider's width.
  RoundedRect(cr, 0, half, w, half, half / 2);
  SetColour(cr, Hex(0x1F2B37));
  cairo_fill(cr);
}

void Thumb(cairo_t* cr, int frame, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0;
  // Only hover (frame 1) draws the larger knob and a faint accent halo of radius 14; every other
  // frame looks the same.
  const double r = frame == 1 ? 9 : 8;
  if (frame == 1) {
    cairo_arc(cr, cx, cy, 14, 0, 2 * M_PI);
    SetColour(cr, WithAlpha(kAccent, 0.22));
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetVerticalGradient(cr, cy - r, cy + r, kText, Hex(0xC9D2DC));
  cairo_fill_preserve(cr);
  SetColour(cr, kAccent);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// Frames 1 to 3 are hover, pressed and disabled; frame 0 and any other value take the default
// look.
void ChooserKey(cairo_t* cr, int frame, int w, int h) {
  switch (frame) {
    case 1:
      Panel(cr, 0, 0, w, h, 4, Hex(0x233241), Hex(0x1B2734), kTealBright);
      break;
    case 2:
      Panel(cr, 0, 0, w, h, 4, kAccent, kAccentDark, kAccentBright);
      break;
    case 3:
      Panel(cr, 0, 0, w, h, 4, kDisabledFill, kDisabledFill, kDisabledLine);
      break;
    default:
      Panel(cr, 0, 0, w, h, 4, Hex(0x1B2531), Hex(0x151E28), kLine);
      break;
  }
}

// Every pixel within the pickable radius carries the colour it stands for,
// since the wheel answers a click with the colour under the pointer: the hue
// runs round the centre and the colour fades to white towards the middle.
void ColourWheel(cairo_t* cr, int, int w, int h) {
  // Pixels are written straight into the image memory, so cairo is flushed first and told
  // afterwards with cairo_surface_mark_dirty. Each pixel is packed as premultiplied ARGB with
  // every channel scaled by the edge coverage.
  cairo_surface_t* surface = cairo_get_target(cr);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const double cx = w / 2.0, cy = h / 2.0, outer = std::min(w, h) / 2.0 - 2, pickable = 65.0;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, distance = std::hypot(dx, dy);
      // Coverage anti-aliases the rim: a pixel centre at exactly the outer radius gets 0.5, one
      // half a pixel beyond gets 0 and is left untouched.
      const double coverage = std::clamp(outer + 0.5 - distance, 0.0, 1.0);
      if (coverage <= 0) continue;
      double r, g, b;
      // dy is negated so hue grows anticlockwise on screen with 0 at the right, and adding 360
      // before fmod keeps it in 0 to 360. Saturation rises linearly to full at 65 pixels from the
      // centre, leaving the centre white.
      HueColour(std::fmod(std::atan2(-dy, dx) * 180 / M_PI + 360, 360), std::min(1.0, distance / pickable), r, g, b);
      auto byte = [&](double v) { return static_cast<uint32_t>(std::lround(v * coverage * 255)); };
      row[x] = (byte(1) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

// Registers a painter for each image file name, so a name is looked up to get the code that draws
// that strip.
void AddControlPainters(PainterMap& painters) {
  painters["btn_apply.png"] = Strip(PushButton);
  painters["img_combobox.png"] = Strip(ComboBox);
  painters["btn_checkbox.png"] = Strip(CheckBox);
  painters["btn_radiobox.png"] = Strip(RadioBox);
  const std::pair<const char*, Glyph> directions[] = {{"btn_direction_left.png", Glyph::ArrowLeft},
                                                      {"btn_direction_right.png", Glyph::ArrowRight},
                                                      {"btn_direction_top.png", Glyph::ArrowUp},
                                                      {"btn_direction_bottom.png", Glyph::ArrowDown}};
  for (const auto& entry : directions) {
    const char* name = entry.first;
    const Glyph arrow = entry.second;  // clang 14 cannot capture a structured binding
    // The arrow is captured by value, so each entry keeps its own glyph after the loop moves on.
    painters[name] = Strip([arrow](cairo_t* cr, int f, int w, int h) { DirectionButton(cr, f, w, h, arrow); });
  }
  const std::pair<const char*, Glyph> buttons[] = {
      {"imgbtn_add.png", Glyph::Plus},       {"imgbtn_del.png", Glyph::Trash},
      {"imgbtn_edit.png", Glyph::Pencil},    {"imgbtn_import.png", Glyph::Import},
      {"imgbtn_export.png", Glyph::Export},  {"btn_record_time.png", Glyph::Clock},
      {"btn_record_up.png", Glyph::ArrowUp}, {"btn_record_down.png", Glyph::ArrowDown},
      {"btn_record_del.png", Glyph::Cross},  {"btn_openfile.png", Glyph::Folder}};
  for (const auto& entry : buttons) {
    const char* name = entry.first;
    const Glyph glyph = entry.second;
    painters[name] = Strip([glyph](cairo_t* cr, int f, int w, int h) { GlyphButton(cr, f, w, h, glyph); });
  }
  painters["btn_colorful.png"] = Strip(Colourful);
  painters["img_slider_back.png"] = Strip(SliderTrack);
  painters["img_thumb.png"] = Strip(Thumb);
  // The edit field ignores its frame index, so every frame of its strip is drawn identically.
  painters["img_edit.png"] =
      Strip([](cairo_t* cr, int, int w, int h) { Panel(cr, 0, 0, w, h, 4, kEditField, kEditField, kTeal); });
  painters["img_customkey.png"] = Strip(ChooserKey);
  painters["img_circlepalette.png"] = Strip(ColourWheel);
}

}  // namespace skin
