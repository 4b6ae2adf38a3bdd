// Tab icons, page icons, the chooser's media icons and the list row icon.
#include <cmath>

#include "Glyphs.h"
#include "SkinPainters.h"
#include "Theme.h"

namespace skin {

using namespace theme;

namespace {

// Tab frames: normal, hovered, selected; the tab bar writes hovered and
// selected captions in red, so the icon turns to the accent with them.
Rgba TabColour(int frame) {
  // The frame index comes from the strip. Frame 0 and any index other than 1 or 2 fall through to
  // the dim colour.
  switch (frame) {
    case 1:
      return kText;
    case 2:
      return kAccentBright;
    default:
      return kGlyphDim;
  }
}

// Frame 0 draws a dim outline ring of radius 0.3 w. Any other frame draws a faint accent halo of
// radius 0.45 w and then a disc of radius 0.3 w shaded from bright accent at its top to accent at
// its bottom. With w = 20 the ring and disc have radius 6 and the halo has radius 9. Only the
// width sets the radius.
void ListIcon(cairo_t* cr, int frame, int w, int h) {
  const double cx = w / 2.0, cy = h / 2.0;
  if (frame == 0) {
    cairo_arc(cr, cx, cy, w * 0.3, 0, 2 * M_PI);
    SetColour(cr, kGlyphDim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return;
  }
  // Frames other than 0 draw the halo first, so the solid disc is painted over its centre.
  cairo_arc(cr, cx, cy, w * 0.45, 0, 2 * M_PI);
  SetColour(cr, WithAlpha(kAccent, 0.25));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, w * 0.3, 0, 2 * M_PI);
  SetVerticalGradient(cr, cy - w * 0.3, cy + w * 0.3, kAccentBright, kAccent);
  cairo_fill(cr);
}

}  // namespace

// Each table pairs a file path with a glyph. A loop then registers one strip painter per path.
// Because painters are assigned through operator[], a path that already had a painter gets the new
// one in its place.
void AddIconPainters(PainterMap& painters) {
  const std::pair<const char*, Glyph> tabs[] = {{"icon/tab_home.png", Glyph::Home},
                                                {"icon/tab_customkey.png", Glyph::Keyboard},
                                                {"icon/tab_macro.png", Glyph::Macro},
                                                {"icon/tab_light.png", Glyph::Light},
                                                {"icon/tab_config.png", Glyph::Gear}};
  for (const auto& entry : tabs) {
    const char* name = entry.first;
    const Glyph glyph = entry.second;  // clang 14 cannot capture a structured binding
    // The glyph is captured by value, so each lambda keeps its own glyph after the loop moves on.
    // Only the width sizes the drawing; the height argument is ignored.
    painters[name] = Strip([glyph](cairo_t* cr, int f, int w, int) {
      // Inset by 6% on each side, so the glyph spans 88% of the cell. With w = 36 it is drawn at
      // (2.16, 2.16) with a size of 31.68. Its colour follows the frame through TabColour.
      DrawGlyph(cr, glyph, w * 0.06, w * 0.06, w * 0.88, TabColour(f), 1.7);
    });
  }
  const std::pair<const char*, Glyph> pages[] = {{"icon/icon_keyboard.png", Glyph::Keyboard},
                                                 {"icon/icon_macro.png", Glyph::Macro},
                                                 {"icon/icon_lightmode.png", Glyph::Light},
                                                 {"icon/icon_config.png", Glyph::Gear}};
  for (const auto& entry : pages) {
    const char* name = entry.first;
    const Glyph glyph = entry.second;
    // Page icons ignore the frame, so every frame looks the same. They have a 5% inset and a
    // heavier 1.9-unit stroke.
    painters[name] =
        Strip([glyph](cairo_t* cr, int, int w, int) { DrawGlyph(cr, glyph, w * 0.05, w * 0.05, w * 0.9, kText, 1.9); });
  }
  const std::pair<const char*, Glyph> media[] = {{"icon/icon_multimedia.png", Glyph::Note},
                                                 {"icon/icon_vol_down.png", Glyph::VolumeDown},
                                                 {"icon/icon_vol_up.png", Glyph::VolumeUp},
                                                 {"icon/icon_vol_mute.png", Glyph::Mute},
                                                 {"icon/icon_stop.png", Glyph::Stop},
                                                 {"icon/icon_pre.png", Glyph::Previous},
                                                 {"icon/icon_playpause.png", Glyph::PlayPause},
                                                 {"icon/icon_next.png", Glyph::Next},
                                                 {"icon/icon_email.png", Glyph::Mail},
                                                 {"icon/icon_home.png", Glyph::Home},
                                                 {"icon/icon_cal.png", Glyph::Calculator},
                                                 {"icon/icon_web_backward.png", Glyph::WebBack},
                                                 {"icon/icon_web_foreward.png", Glyph::WebForward},
                                                 {"icon/icon_web_stop.png", Glyph::WebStop},
                                                 {"icon/icon_web_refresh.png", Glyph::Refresh},
                                                 {"icon/icon_web_search.png", Glyph::Search},
                                                 {"icon/icon_favorites.png", Glyph::Star},
                                                 {"icon/icon_pc.png", Glyph::Computer}};
  for (const auto& entry : media) {
    const char* name = entry.first;
    const Glyph glyph = entry.second;
    // Media icons fill the whole cell with no inset. They use one fixed light colour on every
    // frame.
    painters[name] =
        Strip([glyph](cairo_t* cr, int, int w, int) { DrawGlyph(cr, glyph, 0, 0, w, Hex(0xE8EDF2), 1.9); });
  }
  // The list row icon has two looks, told apart by the strip frame. See ListIcon.
  painters["icon/icon_circle.png"] = Strip(ListIcon);
}

}  // namespace skin
