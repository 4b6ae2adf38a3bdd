#pragma once

#include <cstdint>
#include <string>

// One connection mode of a model, in file order.
struct ModeRecord {
  std::string productName;
  int deviceType = 0;
  std::string layoutName;
  int connectionMode = 0;
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  std::string description;
  std::string interfaceText;
  int present = 0;  // set while a keyboard in this mode is plugged in
};
