/*
 * Finds a key's light index in the map, treating an empty map as index 0 for every key.
 */
#include "keyboard_model/LightPositions.h"

bool LightPosition(const LightIndexMap& map, int keyCode, int& index) {
  if (map.empty()) {
    index = 0;
    return true;
  }
  const auto found = map.find(keyCode);
  if (found == map.end() || found->second < 0 || found->second >= kLightPositions) return false;
  index = found->second;
  return true;
}
