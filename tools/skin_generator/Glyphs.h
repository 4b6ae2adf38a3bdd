#pragma once

#include "Painting.h"

// The pictograms of the skin, drawn as vector shapes on a 24-unit grid so
// that one drawing serves every size from a 20-pixel media icon to a
// 36-pixel tab icon.
namespace skin {

// clang-format off
enum class Glyph {
  // pages and tabs
  Home, Keyboard, Macro, Light, Gear,
  // profile buttons
  Plus, Trash, Pencil, Import, Export,
  // record list and directions
  Clock, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Cross,
  // frame and dialogs
  Minus, Globe, Folder, Usb, Bolt,
  // media functions
  Note, VolumeDown, VolumeUp, Mute, Stop, Previous, Next, PlayPause,
  Mail, Calculator, WebBack, WebForward, WebStop, Refresh, Search, Star, Computer,
};
// clang-format on

// Draws `glyph` into the square (x, y, size, size) in `colour`; `stroke` is
// the line width in grid units (24 units span the square).
void DrawGlyph(cairo_t* cr, Glyph glyph, double x, double y, double size, const Rgba& colour, double stroke = 2.0);

}  // namespace skin
