#include "lighting/LightSettings.h"

#include <iterator>

#include "keyboard_model/ModelState.h"
#include "storage/DataStore.h"

bool EnsureLightSettings(DataStore& store, const ModelState& model) {
  // Rows are made once; afterwards they hold the user's choices and must not
  // be reset by a later load of the same model.
  if (store.CountLightSettings(kLightProfile) >= 1) return true;
  for (const LightModeInfo& effect : model.lightModes) {
    LightSetting row;
    row.profile = kLightProfile;
    row.name = effect.name;
    row.mode = effect.mode;
    row.brightness = model.defaultBrightness;
    row.speed = model.defaultSpeed;
    row.direction = 0;
    row.colorful = 1;
    row.colorindex = 0;
    row.color_value = static_cast<int>(kStartLightColour);
    row.config_func = effect.attribute;
    store.AddLightSetting(row);
  }
  if (store.CountLightSettings(kLightProfile) < 1) return false;
  store.SetActiveLightMode(kLightProfile, model.defaultMode);
  return true;
}

LightCommand LightCommandOf(const LightSetting& row) {
  LightCommand command;
  command.mode = row.mode;
  command.brightness = row.brightness;
  command.speed = row.speed;
  command.direction = row.direction;
  command.colourful = row.colorful == 1;
  command.colourIndex = row.colorindex;
  command.colour = static_cast<uint32_t>(row.color_value);
  command.perKeyLayout = (row.config_func & kLightPerKey) != 0;
  return command;
}

int StoredDirection(int deviceType, bool left) {
  const bool featureFamilyNumbers = deviceType >= 200 && deviceType <= 299;
  if (featureFamilyNumbers) return left ? 1 : 2;
  return left ? 0 : 1;
}

namespace {

// Where an area's colour number lives: a field of the row and the shift of
// its four bits. Areas 0 and 5 share the high half of speed, so the low half
// (the effect's real speed) is never overwritten by an area colour.
struct AreaField {
  int LightSetting::*field;
  int shift;
};

constexpr AreaField kAreaFields[] = {
    {&LightSetting::speed, 4},      {&LightSetting::direction, 0},  {&LightSetting::direction, 4},
    {&LightSetting::colorindex, 0}, {&LightSetting::colorindex, 4}, {&LightSetting::speed, 4},
};
constexpr int kAreaCount = static_cast<int>(std::size(kAreaFields));

}  // namespace

void SetAreaColour(LightSetting& row, int area, int colourNumber) {
  if (area < 0 || area >= kAreaCount) return;
  const AreaField& where = kAreaFields[area];
  // Only four bits are written, so a stray number cannot spill into the
  // neighbouring area's half of the byte.
  const int mask = 0xF << where.shift;
  int& field = row.*where.field;
  field = (field & ~mask) | ((colourNumber & 0xF) << where.shift);
}

int AreaColour(const LightSetting& row, int area) {
  if (area < 0 || area >= kAreaCount) return 0;
  const AreaField& where = kAreaFields[area];
  return (row.*where.field >> where.shift) & 0xF;
}

int ClampColourComponent(const std::string& text) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    // Stop growing once past the limit: a long run of digits must clamp,
    // not overflow.
    if (value <= 255) value = value * 10 + (c - '0');
  }
  return value > 255 ? 255 : value;
}
