#pragma once

#include <string>
#include <vector>

#include "Painting.h"

namespace skin {

// One picture of the sheet: its preview (not owned) with its frames shown
// apart, and three lines of caption.
struct SheetItem {
  std::string name;
  std::string detail;
  std::string usedBy;
  cairo_surface_t* preview = nullptr;
  int frames = 1;
};

// One page with every picture of the skin, each with its frames set apart
// and its name, size and use underneath, for reviewing the theme at a
// glance. Returns the PNG bytes; empty on failure.
std::string PaintSkinSheet(const std::string& title, const std::vector<SheetItem>& items);

}  // namespace skin
