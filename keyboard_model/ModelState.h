#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One light effect a model offers, in list order.
struct LightModeInfo {
  std::string name;  // number of its language text
  int mode = 0;
  int attribute = 0;  // capability bits of the effect
};

// Bits of the page flags: which pages (and page tabs) the model shows.
enum PageFlag : uint32_t {
  kKeyPage = 0x01,
  kMacroPage = 0x02,
  kLightPage = 0x04,
  kPageTab7 = 0x40,
};

// What the loaded model file says about the model.
struct ModelState {
  int deviceType = 201;
  std::string modelName;
  uint32_t pageFlags = 0x7F;
  bool sleepTime = false;
  std::string firmwareVersion;
  std::string firmwareFile;  // the model's firmware tool
  std::string firmwareUrl;
  bool perKeyColour = false;
  // Only a model with a firmware version and a tool to install it offers a
  // firmware update.
  bool HasFirmwareTool() const { return !firmwareVersion.empty() && !firmwareFile.empty(); }
  int defaultMode = 0;
  int defaultBrightness = 0;
  int defaultSpeed = 0;
  std::vector<LightModeInfo> lightModes;
};
