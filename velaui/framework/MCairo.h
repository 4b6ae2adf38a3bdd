#pragma once

// Cairo helpers shared by the drawing functions; private to the library.

#include <cairo.h>

#include "MTypes.h"

namespace vela::cairo {

// Sets an ARGB colour (straight alpha) as the source.
void SetSourceArgb(cairo_t* cr, ARGB colour);

// Adds the path of a rectangle with elliptical corners of radii rx, ry
// (limited to half the width and height; a plain rectangle when either is 0).
void AddRoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double rx, double ry);

}  // namespace vela::cairo
