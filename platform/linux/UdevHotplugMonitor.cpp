/*
 * Reports hidraw nodes appearing and disappearing, using a UdevEventLoop filtered to "hidraw".
 * Start opens the loop, records an identity for each node already present, then runs the loop on
 * its own thread with only a device handler. HandleDevice stores the identity of an added node
 * under its devnode and looks it up again when that node is removed. m_identities is filled by
 * Start before the thread exists and afterwards only the thread touches it. Stop wakes the loop,
 * joins the thread, then closes the loop.
 */
#include "platform/linux/UdevHotplugMonitor.h"

#include <libudev.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr unsigned kBusBluetooth = 0x0005;

}  // namespace

bool ParseHidId(const std::string& text, unsigned& bus, uint16_t& vendorId, uint16_t& productId) {
  unsigned vendor = 0, product = 0;
  char extra = 0;
  // Exactly three conversions are required: "%c" catches any trailing text, so
  // "0003:0000C1A0:00000201" gives bus 3, vendor 0xC1A0 and product 0x201, while the same text
  // with an extra character gives 4 and fails. On failure bus may already have been written.
  if (std::sscanf(text.c_str(), "%x:%x:%x%c", &bus, &vendor, &product, &extra) != 3) return false;
  // The fields are read as full unsigned values, so one wider than 16 bits is rejected here
  // instead of being cut down.
  if (vendor > 0xFFFF || product > 0xFFFF) return false;
  vendorId = static_cast<uint16_t>(vendor);
  productId = static_cast<uint16_t>(product);
  return true;
}

int InterfaceNumberFromPhys(const std::string& phys) {
  static constexpr char kMark[] = "/input";
  // The last "/input" counts. "x/input2" gives 2; "x/input", "x/input1a" or a run of more than
  // three digits give -1, and that digit limit keeps stoi within range.
  const size_t mark = phys.rfind(kMark);
  if (mark == std::string::npos) return -1;
  const std::string digits = phys.substr(mark + sizeof kMark - 1);
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

UdevHotplugMonitor::UdevHotplugMonitor() = default;

UdevHotplugMonitor::~UdevHotplugMonitor() { Stop(); }

HidInterfaceInfo UdevHotplugMonitor::Describe(udev_device* device) {
  HidInterfaceInfo info;
  if (const char* node = udev_device_get_devnode(device)) info.path = node;
  // Without a hid parent, vendor, product and bluetooth keep their defaults.
  udev_device* hid = udev_device_get_parent_with_subsystem_devtype(device, "hid", nullptr);
  if (hid) {
    unsigned bus = 0;
    const char* id = udev_device_get_property_value(hid, "HID_ID");
    if (id && ParseHidId(id, bus, info.vendorId, info.productId)) info.bluetooth = bus == kBusBluetooth;
  }
  if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface")) {
    if (const char* number = udev_device_get_sysattr_value(usb, "bInterfaceNumber")) {
      // The attribute is parsed as hexadecimal.
      info.interfaceNumber = static_cast<int>(std::strtol(number, nullptr, 16));
    }
  } else if (hid) {
    // The same rule as the HID backend's, so both name the interface alike.
    if (const char* phys = udev_device_get_property_value(hid, "HID_PHYS")) info.interfaceNumber = InterfaceNumberFromPhys(phys);
  }
  return info;
}

bool UdevHotplugMonitor::Start(Callback callback) {
  // Already running: true, with nothing reopened and the new callback not taken.
  if (m_thread.joinable()) return true;
  if (m_loop.Open("hidraw") != UdevEventLoop::Failure::kNone) return false;
  // Interfaces present now are described while their parents still exist,
  // so their removal later carries the right identity.
  if (udev_enumerate* present = udev_enumerate_new(m_loop.Udev())) {
    udev_enumerate_add_match_subsystem(present, "hidraw");
    udev_enumerate_scan_devices(present);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(present)) {
      if (udev_device* device = udev_device_new_from_syspath(m_loop.Udev(), udev_list_entry_get_name(entry))) {
        if (const char* node = udev_device_get_devnode(device)) {
          // Keyed by devnode, the same key HandleDevice looks up on removal.
          m_identities[node] = CanonicalInterfaceIdentity(Describe(device));
        }
        udev_device_unref(device);
      }
    }
    udev_enumerate_unref(present);
  }
  // The callback is set before the thread starts, so the thread only ever sees the final value.
  m_callback = std::move(callback);
  m_thread = std::thread([this] {
    // Only Stop wakes the thread; a failed wait ends it as well.
    UdevEventLoop::Handlers handlers;
    handlers.device = [this](udev_device* device) { HandleDevice(device); };
    // Run's result is ignored; the thread ends either way.
    m_loop.Run(handlers);
  });
  return true;
}

void UdevHotplugMonitor::Stop() {
  if (m_thread.joinable()) {
    // No woken handler is given, so the wake makes Run return and the join completes.
    m_loop.Wake();
    m_thread.join();
  }
  // Runs even if Start never ran or failed; Close on a closed loop does nothing.
  m_loop.Close();
}

void UdevHotplugMonitor::HandleDevice(udev_device* device) {
  const char* action = udev_device_get_action(device);
  const char* node = udev_device_get_devnode(device);
  // Events without an action or a devnode are dropped; actions other than add and remove are
  // ignored.
  if (!action || !node) return;
  if (std::strcmp(action, "add") == 0) {
    const std::string identity = CanonicalInterfaceIdentity(Describe(device));
    m_identities[node] = identity;
    m_callback(Event::kArrival, identity);
  } else if (std::strcmp(action, "remove") == 0) {
    auto known = m_identities.find(node);
    std::string identity;
    if (known != m_identities.end()) {
      identity = known->second;
      m_identities.erase(known);
    } else {
      // An unknown node is described as it is now, and its parents may already be gone, so this
      // identity can differ from the one it would have had on arrival.
      identity = CanonicalInterfaceIdentity(Describe(device));
    }
    m_callback(Event::kRemoval, identity);
  }
}

}  // namespace platform
