/*
 * Presents the decoded reports as a uinput device made through libevdev. Open describes the device
 * with an EV_KEY code for each row that has a Linux code, relative axes and key repeat, then
 * creates it. Write has the decoder turn a report into key changes, and Send writes them as EV_KEY
 * events followed by one SYN_REPORT. m_lock guards the device, the decoder and m_error; Send takes
 * no lock itself and is called from Write and Close, which already hold it.
 */
#include "platform/linux/UinputVirtualDevice.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <cstring>

#include "platform/linux/UinputAccess.h"

namespace platform {

UinputVirtualDevice::UinputVirtualDevice(std::vector<InputCode> codes) : m_codes(std::move(codes)), m_decoder(m_codes) {}

UinputVirtualDevice::~UinputVirtualDevice() { Close(); }

bool UinputVirtualDevice::Open() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Already open: true, and no second device is made.
  if (m_device) return true;
  libevdev* description = libevdev_new();
  if (!description) {
    m_error = "cannot create the virtual input device: out of memory";
    return false;
  }
  libevdev_set_name(description, kName);
  libevdev_set_id_bustype(description, BUS_VIRTUAL);
  libevdev_set_id_vendor(description, kVendorId);
  libevdev_set_id_product(description, kProductId);
  libevdev_set_id_version(description, 1);
  libevdev_enable_event_type(description, EV_SYN);
  for (const InputCode& row : m_codes) {
    if (row.linuxCode != 0) libevdev_enable_event_code(description, EV_KEY, row.linuxCode, nullptr);
  }
  // Axes it never moves, so that the system also counts it as a mouse and
  // takes its buttons as clicks.
  libevdev_enable_event_code(description, EV_REL, REL_X, nullptr);
  libevdev_enable_event_code(description, EV_REL, REL_Y, nullptr);
  // A held key repeats, as on a keyboard of its own.
  libevdev_enable_event_type(description, EV_REP);
  // In managed mode libevdev opens /dev/uinput itself. A failure is a negative errno, which is why
  // -status goes to DescribeUinputError.
  const int status = libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_device);
  // The description is freed in both cases; only m_device is kept.
  libevdev_free(description);
  if (status < 0) {
    m_device = nullptr;
    m_error = DescribeUinputError(-status, "the virtual input device");
    return false;
  }
  // A fresh decoder, so the new device starts with nothing held.
  m_decoder = UinputReportDecoder(m_codes);
  m_error.clear();
  return true;
}

void UinputVirtualDevice::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Closing a closed device does nothing.
  if (!m_device) return;
  // Destroying the device would release its keys too, but a reader then
  // sees them go before the device does.
  Send(m_decoder.ReleaseAll());
  // The result of the release is ignored; the device is destroyed either way.
  libevdev_uinput_destroy(m_device);
  m_device = nullptr;
}

bool UinputVirtualDevice::IsOpen() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_device != nullptr;
}

std::string UinputVirtualDevice::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_error;
}

bool UinputVirtualDevice::Write(std::span<const uint8_t> report) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_device) return false;
  std::vector<KeyChange> changes;
  // A malformed report returns false with no event sent and m_error left as it was.
  return m_decoder.Decode(report, changes) && Send(changes);
}

bool UinputVirtualDevice::Send(const std::vector<KeyChange>& changes) {
  // No changes means no SYN_REPORT, so a report that alters nothing writes nothing.
  if (changes.empty()) return true;
  for (const KeyChange& change : changes) {
    // Value 1 is a press and 0 a release.
    const int status = libevdev_uinput_write_event(m_device, EV_KEY, change.linuxCode, change.pressed ? 1 : 0);
    if (status < 0) {
      m_error = std::string("cannot send to the virtual input device: ") + std::strerror(-status);
      // Returns at the first failing event, without writing the SYN_REPORT.
      return false;
    }
  }
  // The SYN_REPORT closes the batch, so a reader takes all of these changes as one frame.
  const int status = libevdev_uinput_write_event(m_device, EV_SYN, SYN_REPORT, 0);
  if (status < 0) m_error = std::string("cannot send to the virtual input device: ") + std::strerror(-status);
  return status >= 0;
}

}  // namespace platform
