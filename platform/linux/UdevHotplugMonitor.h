#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/HidBackend.h"
#include "platform/HotplugMonitor.h"
#include "platform/linux/UdevEventLoop.h"

struct udev_device;

namespace platform {

// hidraw nodes appearing and disappearing, from the udev monitor. The
// identity of a node is worked out when it appears (its parents are gone
// by the time it is removed) and remembered until it goes.
class UdevHotplugMonitor : public HotplugMonitor {
 public:
  UdevHotplugMonitor();
  ~UdevHotplugMonitor() override;

  bool Start(Callback callback) override;
  void Stop() override;

  // The interface description of a hidraw device from its udev parents.
  static HidInterfaceInfo Describe(udev_device* device);

 private:
  void HandleDevice(udev_device* device);

  UdevEventLoop m_loop;
  std::thread m_thread;
  Callback m_callback;
  std::map<std::string, std::string> m_identities;  // devnode → identity; monitor thread only
};

// Parses a HID_ID property ("0003:0000C1A0:00000201") into bus, vendor and
// product. False when it is malformed.
bool ParseHidId(const std::string& text, unsigned& bus, uint16_t& vendorId, uint16_t& productId);

// The interface number at the end of a HID_PHYS property: the kernel names a
// USB interface "<usb path>/input<number>", and a virtual device that stands
// for one (uhid) carries the same text while it has no USB parent to read
// the number from. -1 when the text does not end that way (Bluetooth names
// the adapter's address, for example).
int InterfaceNumberFromPhys(const std::string& phys);

}  // namespace platform
