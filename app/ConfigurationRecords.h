#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/ModeRecord.h"
#include "keyboard_model/ModelState.h"

// One keyboard model of config.xml.
struct DeviceInfo {
  std::string name;  // also names the model's database
  int deviceType = 0;
  std::string layoutName;  // base name of the model file in layouts/
};

// The program's own entry of config.xml.
struct SoftwareInfo {
  std::string version;
  std::string websiteUrl;  // first web button
  std::string storeUrl;    // second web button
  std::string upgradeUrl;  // program update check
  std::string notice;      // copyright notice text
};

