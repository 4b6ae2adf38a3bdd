#pragma once

#include <cstdint>
#include <vector>

#include "keyboard_model/LightPositions.h"

class DeviceLink;

// The keyboard models speak one of two command families, chosen once by the
// model's device type; each family's bytes live in its own file
// (OutputReportProtocol, FeatureReportProtocol).
enum class CommandFamily {
  kOutputReports,   // device types up to 200: 65-byte output reports
  kFeatureReports,  // 201–299: 8-byte feature reports, tunnelled off the cable
  kNone,            // 300 and above: the program sends nothing
};
CommandFamily FamilyOf(int deviceType);

// The parameters of one light effect as the commands send them. The caller
// builds it from the effect's stored setting; the commands never see stored
// rows.
struct LightCommand {
  int mode = 0;
  int brightness = 0;
  int speed = 0;
  int direction = 0;
  bool colourful = false;
  int colourIndex = 0;
  uint32_t colour = 0;        // 0x00BBGGRR
  bool perKeyLayout = false;  // the effect has per-key colours
};

// The colour of one key: its current colour on the keyboard picture, or its
// colour in a custom layout.
struct KeyColour {
  int keyCode = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
  bool operator==(const KeyColour&) const = default;
};

// Colour values are 0x00BBGGRR; the keyboard takes red, green, blue.
inline uint8_t RedOf(uint32_t colour) { return colour & 0xFF; }
inline uint8_t GreenOf(uint32_t colour) { return (colour >> 8) & 0xFF; }
inline uint8_t BlueOf(uint32_t colour) { return (colour >> 16) & 0xFF; }

// Asks any model for its firmware version (07 FD), reads the reply and reads
// once more when it does not start with the report ID. False when the
// request cannot be sent or no reply arrives at all.
bool ReadFirmwareVersion(DeviceLink& link, uint16_t& version);
