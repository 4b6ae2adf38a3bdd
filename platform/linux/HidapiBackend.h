#pragma once

#include "platform/HidBackend.h"

namespace platform {

// HID access through hidapi's hidraw backend. The library is initialised on
// first use and shut down when the last backend object goes away.
class HidapiBackend : public HidBackend {
 public:
  HidapiBackend();
  ~HidapiBackend() override;

  std::vector<HidInterfaceInfo> Enumerate() override;
  std::unique_ptr<HidDevice> Open(const std::string& path) override;
};

}  // namespace platform
