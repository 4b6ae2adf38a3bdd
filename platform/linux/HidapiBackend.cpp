#include "platform/linux/HidapiBackend.h"

#include <hidapi/hidapi.h>

#include <atomic>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <mutex>

#include "base/Utf8.h"
#include "platform/linux/HidReportDescriptor.h"
#include "platform/linux/UdevHotplugMonitor.h"

namespace platform {

namespace {

std::mutex g_libraryLock;
int g_users = 0;

std::string FirstLine(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  for (; *text && *text != L'\r' && *text != L'\n'; ++text) Utf8Append(out, static_cast<char32_t>(*text));
  return out;
}

// A file of the HID device under a hidraw node ("/dev/hidraw3") in sysfs;
// empty for other paths or a missing file.
std::string ReadHidSysfsFile(const std::string& path, const char* name) {
  const std::string prefix = "/dev/";
  if (path.compare(0, prefix.size(), prefix) != 0 || path.find('/', prefix.size()) != std::string::npos) return {};
  std::ifstream in("/sys/class/hidraw/" + path.substr(prefix.size()) + "/device/" + name, std::ios::binary);
  if (!in) return {};
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Unknown (0) unless the node's report descriptor can be read.
size_t ReadOutputReportLength(const std::string& path) {
  const std::string bytes = ReadHidSysfsFile(path, "report_descriptor");
  return OutputReportLengthFromDescriptor(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// hidapi reads interface numbers from a USB parent; an interface without
// one (a uhid device standing for a USB keyboard) still names its number in
// its HID_PHYS property. -1 when neither says.
int InterfaceNumberFromPhysOf(const std::string& path) {
  static constexpr char kKey[] = "HID_PHYS=";
  const std::string uevent = ReadHidSysfsFile(path, "uevent");
  size_t start = uevent.find(kKey);
  while (start != std::string::npos && start != 0 && uevent[start - 1] != '\n') start = uevent.find(kKey, start + 1);
  if (start == std::string::npos) return -1;
  start += sizeof kKey - 1;
  return InterfaceNumberFromPhys(uevent.substr(start, uevent.find('\n', start) - start));
}

class HidapiDevice : public HidDevice {
 public:
  HidapiDevice(hid_device* handle, size_t outputLength) : m_handle(handle), m_outputLength(outputLength) {}
  ~HidapiDevice() override { hid_close(m_handle); }

  // The kernel bounds every hidraw request itself: USB control and
  // interrupt transfers of these reports time out after 5 s, so a call here
  // never blocks for good.
  int Write(const uint8_t* data, size_t length) override { return Record(hid_write(m_handle, data, length)); }
  int SendFeatureReport(const uint8_t* data, size_t length) override {
    return Record(hid_send_feature_report(m_handle, data, length));
  }
  int GetFeatureReport(uint8_t* data, size_t length) override {
    return Record(hid_get_feature_report(m_handle, data, length));
  }
  size_t OutputReportLength() const override { return m_outputLength; }
  std::string LastError() const override {
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_lastError;
  }

 private:
  int Record(int result) {
    if (result < 0) {
      std::lock_guard<std::mutex> guard(m_errorLock);
      m_lastError = FirstLine(hid_error(m_handle));
    }
    return result;
  }

  hid_device* m_handle;
  size_t m_outputLength;
  mutable std::mutex m_errorLock;
  std::string m_lastError;
};

}  // namespace

HidapiBackend::HidapiBackend() {
  std::lock_guard<std::mutex> guard(g_libraryLock);
  if (g_users++ == 0) hid_init();
}

HidapiBackend::~HidapiBackend() {
  std::lock_guard<std::mutex> guard(g_libraryLock);
  if (--g_users == 0) hid_exit();
}

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate() {
  std::vector<HidInterfaceInfo> found;
  hid_device_info* list = hid_enumerate(0, 0);
  for (hid_device_info* info = list; info; info = info->next) {
    HidInterfaceInfo entry;
    entry.path = info->path ? info->path : "";
    entry.vendorId = info->vendor_id;
    entry.productId = info->product_id;
    entry.usagePage = info->usage_page;
    entry.usage = info->usage;
    entry.interfaceNumber = info->interface_number;
    if (entry.interfaceNumber < 0) entry.interfaceNumber = InterfaceNumberFromPhysOf(entry.path);
    entry.bluetooth = info->bus_type == HID_API_BUS_BLUETOOTH;
    found.push_back(entry);
  }
  hid_free_enumeration(list);
  return found;
}

std::unique_ptr<HidDevice> HidapiBackend::Open(const std::string& path) {
  hid_device* handle = hid_open_path(path.c_str());
  if (!handle) return nullptr;
  return std::make_unique<HidapiDevice>(handle, ReadOutputReportLength(path));
}

}  // namespace platform
