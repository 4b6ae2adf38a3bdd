#pragma once

#include <map>

// Where each key's colour goes in the keyboard's light tables: key code →
// light index (LED position), rebuilt whenever a layout is loaded.
using LightIndexMap = std::map<int, int>;

// The keyboard's light tables hold 110 positions.
inline constexpr int kLightPositions = 110;

// The light index of a key. With an empty map every key counts as index 0
// (a model without light indexes lights through position 0). False when
// the key has no position: its code is missing from a non-empty map, or its
// index lies outside the 110 positions (such keys are left out of every
// table rather than written anywhere else).
bool LightPosition(const LightIndexMap& map, int keyCode, int& index);
