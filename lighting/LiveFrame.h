#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "device/CommandSet.h"

struct KeyboardLayout;

// One frame of live colours (music or screen), as the key grid gives it.
struct LiveFrame {
  std::vector<KeyColour> keys;  // in grid order, row by row
  bool lit = false;             // some colour is 2 or more: worth sending
};

// Walks the layout's key grid row by row over its row and column counts,
// skipping empty cells (255), and asks `colourOf(row, column)` for each key.
LiveFrame WalkKeyGrid(const KeyboardLayout& layout, const std::function<uint32_t(int row, int column)>& colourOf);
