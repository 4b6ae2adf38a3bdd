#pragma once

#include <cstdint>
#include <string>

#include "device/CommandSet.h"
#include "storage/Records.h"

class DataStore;
struct ModelState;

// The stored light settings: one LightSetting row per effect of the model,
// all under profile 1 (lighting is the program's, not a key profile's).

// Attribute bits of an effect (config_func): which controls it shows.
enum LightAttribute : int {
  kLightBrightness = 0x1,
  kLightSpeed = 0x2,
  kLightLeftRight = 0x4,
  kLightUpDown = 0x8,
  kLightRgb = 0x10,
  kLightCurrentColour = 0x20,
  kLightColourRow1 = 0x40,
  kLightColourRow2 = 0x80,
  kLightPerKey = 0x100,
  kLightMusic = 0x200,
  kLightScreen = 0x400,
  kLightAreas = 0x800,
  kLightColourRow3 = 0x1000,
};

inline constexpr int kLightProfile = 1;
inline constexpr uint32_t kStartLightColour = 0x0000FF;  // red, as 0x00BBGGRR

// Creates one row per effect of `model`, in its order, when profile 1 has
// none: the effect's name, mode and attribute bits, the model's default
// brightness and speed, direction 0, colourful, colour index 0, colour
// 0x0000FF; then makes the model's default mode the active one. True when
// rows exist afterwards.
bool EnsureLightSettings(DataStore& store, const ModelState& model);

// The command that sends a stored row.
LightCommand LightCommandOf(const LightSetting& row);

// The direction a row stores for the left (true) or right direction button:
// keyboards with device types 200–299 take 1 and 2, the others 0 and 1.
int StoredDirection(int deviceType, bool left);

// The six custom areas (0–5) keep their chosen colour (0–6) in 4-bit fields
// of the row: area 1 and area 6 in the high half of speed, area 2 and 3 in
// the low and high half of direction, area 4 and 5 in the low and high half
// of colorindex. Writing keeps the other half of the byte.
void SetAreaColour(LightSetting& row, int area, int colourNumber);
int AreaColour(const LightSetting& row, int area);

// A colour component typed into a number field: digits only, clamped to
// 0–255; anything that is not a number counts as 0.
int ClampColourComponent(const std::string& text);

inline uint32_t ComposeColour(int red, int green, int blue) {
  return static_cast<uint32_t>(red & 0xFF) | static_cast<uint32_t>(green & 0xFF) << 8 |
         static_cast<uint32_t>(blue & 0xFF) << 16;
}
