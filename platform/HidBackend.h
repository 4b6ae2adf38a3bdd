#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One HID interface (top-level collection) as enumeration reports it. No
// strings are read from the device.
struct HidInterfaceInfo {
  std::string path;  // what Open takes
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  int interfaceNumber = -1;
  bool bluetooth = false;
};

// An open HID interface. Calls block until the request has completed or
// failed; a failed call records the system's error text. One interface is
// used by one thread at a time (the device link serialises its users).
class HidDevice {
 public:
  virtual ~HidDevice() = default;

  // Writes an output report (byte 0 = report ID). Bytes written, or -1.
  virtual int Write(const uint8_t* data, size_t length) = 0;
  // Sends a feature report (byte 0 = report ID). Bytes sent, or -1.
  virtual int SendFeatureReport(const uint8_t* data, size_t length) = 0;
  // Gets a feature report; data[0] holds the report ID asked for on entry.
  // Bytes returned (0 when the device answered nothing), or -1.
  virtual int GetFeatureReport(uint8_t* data, size_t length) = 0;
  // The length of the interface's output reports including the report ID
  // byte; 0 when unknown.
  virtual size_t OutputReportLength() const = 0;
  // The error text of the last failed call, first line only.
  virtual std::string LastError() const = 0;
};

// Finds and opens HID interfaces.
class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Every HID interface of the system. Finding none is not an error.
  virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
  // Opens an interface for reading and writing; null when it cannot be.
  virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
};

// The service UUID of Bluetooth LE HID; interfaces on Bluetooth carry it in
// their identity.
inline constexpr char kBluetoothLeHidService[] = "00001812-0000-1000-8000-00805F9B34FB";

// The canonical upper-case identity of an interface:
// "HID#VID_%04X&PID_%04X&MI_%02X#<PATH>", with "{<LE HID service>}" after
// the path for Bluetooth interfaces. Configuration texts ("VID_C1A0&PID_0201
// &MI_02") are searched in it on every platform.
std::string CanonicalInterfaceIdentity(const HidInterfaceInfo& info);

}  // namespace platform
