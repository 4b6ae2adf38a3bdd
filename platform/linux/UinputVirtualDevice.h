#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/InputCodes.h"
#include "platform/VirtualHidDevice.h"
#include "platform/linux/UinputReportDecoder.h"

struct libevdev_uinput;

namespace platform {

// The virtual device as one uinput device that is a keyboard, a mouse and a
// media-key device at once: it has every key, button and media key of the
// rows it is given, and relative axes so that the system takes it for a
// mouse too. Reports become key presses and releases on it. Any thread may
// call it.
class UinputVirtualDevice : public VirtualHidDevice {
 public:
  static constexpr char kName[] = "Clavio virtual input";
  static constexpr uint16_t kVendorId = 0xDEED;
  static constexpr uint16_t kProductId = 0xFEED;

  explicit UinputVirtualDevice(std::vector<InputCode> codes);
  ~UinputVirtualDevice() override;
  UinputVirtualDevice(const UinputVirtualDevice&) = delete;
  UinputVirtualDevice& operator=(const UinputVirtualDevice&) = delete;

  bool Open() override;
  void Close() override;
  bool IsOpen() const override;
  std::string LastError() const override;
  bool Write(std::span<const uint8_t> report) override;

 private:
  // Sends the changes as one frame. Called with m_lock held.
  bool Send(const std::vector<KeyChange>& changes);

  const std::vector<InputCode> m_codes;
  mutable std::mutex m_lock;
  UinputReportDecoder m_decoder;
  libevdev_uinput* m_device = nullptr;
  std::string m_error;
};

}  // namespace platform
