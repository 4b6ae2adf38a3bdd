#pragma once

#include "Painting.h"
#include "keyboard_model/KeyboardLayout.h"

namespace skin {

// The picture of a keyboard model, `layout.width` × `layout.height`: a case
// around the keys and one cap per key item exactly at its rectangle, with
// the item's label as legend, so the keyboard control's key outlines sit on
// the caps. Owned by the caller; null when the layout has no picture size.
cairo_surface_t* PaintKeyboardPicture(const KeyboardLayout& layout);

}  // namespace skin
