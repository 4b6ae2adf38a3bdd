#include "lighting/LiveFrame.h"

#include "keyboard_model/KeyboardLayout.h"

LiveFrame WalkKeyGrid(const KeyboardLayout& layout, const std::function<uint32_t(int row, int column)>& colourOf) {
  LiveFrame frame;
  // Cell() answers kEmptyCell outside the grid, so counts larger than the
  // grid (a hand-made layout) cannot read past it.
  for (int r = 0; r < layout.rowCount; ++r) {
    for (int c = 0; c < layout.colCount; ++c) {
      const int key = layout.Cell(r, c);
      if (key == KeyboardLayout::kEmptyCell) continue;
      const uint32_t colour = colourOf(r, c);
      frame.keys.push_back({key, colour});
      // Colours of 0 and 1 are what silence or a black screen give; such a
      // frame is painted but not worth sending.
      if (colour >= 2) frame.lit = true;
    }
  }
  return frame;
}
