// The report transport of the device link: the only place that writes to the
// keyboard. Every report passes here, so padding, pauses and retries are
// decided once.
//
// How long a request may take: each call below blocks in the kernel's hidraw
// driver, which ends USB control and interrupt transfers after 5 s; a request
// that never completes therefore fails after at most 5 s and counts as a
// failed write or request here.

#include <vector>

#include "device/DeviceLink.h"
#include "device/ProtocolConstants.h"
#include "platform/Clock.h"
#include "platform/HidBackend.h"

namespace {

// Pauses the keyboard needs before the retry of an output report and before
// the retry of a tunnelled command.
constexpr int kReportRetryPauseMs = 10;
constexpr int kPayloadRetryPauseMs = 32;

// Interfaces that declare longer output reports get the report padded with
// zeros to their length; shorter ones still get all 65 bytes.
int WriteOnce(platform::HidDevice& device, const OutputReport& report) {
  const size_t length = device.OutputReportLength();
  if (length <= report.size()) return device.Write(report.data(), report.size());
  std::vector<uint8_t> padded(length, 0);
  std::copy(report.begin(), report.end(), padded.begin());
  return device.Write(padded.data(), padded.size());
}

}  // namespace

int DeviceLink::WriteWithRetry(platform::HidDevice* device, const OutputReport& report, int retryPauseMs) {
  int written = WriteOnce(*device, report);
  if (written > 0) return written;
  ProtocolClock().PauseMilliseconds(retryPauseMs);
  return WriteOnce(*device, report);
}

bool DeviceLink::SendFeature(const FeatureReport& report) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  platform::HidDevice* device = m_open ? GetCommandInterface() : nullptr;
  if (!device) return false;
  ProtocolClock().PauseMilliseconds(kFeaturePauseMs);
  return device->SendFeatureReport(report.data(), report.size()) >= 0;
}

bool DeviceLink::SendFeatureNow(const FeatureReport& report) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  platform::HidDevice* device = m_open ? GetCommandInterface() : nullptr;
  return device && device->SendFeatureReport(report.data(), report.size()) >= 0;
}

int DeviceLink::GetFeatureReply(FeatureReport& report) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  platform::HidDevice* device = m_open ? GetCommandInterface() : nullptr;
  if (!device) return -1;
  return device->GetFeatureReport(report.data(), report.size());
}

bool DeviceLink::WriteReport(const OutputReport& report) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  platform::HidDevice* device = m_open ? GetCommandInterface() : nullptr;
  return device && WriteWithRetry(device, report, kReportRetryPauseMs) > 0;
}

bool DeviceLink::WriteStreamReport(const OutputReport& report) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The stream reports its real result, so a colour frame stops at the first
  // packet a vanished keyboard did not take.
  platform::HidDevice* stream = m_open ? SelectedStreamInterface() : nullptr;
  return stream && WriteWithRetry(stream, report, kReportRetryPauseMs) > 0;
}

bool DeviceLink::WritePayload(const ReportPayload& payload) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  platform::HidDevice* device = m_open ? GetCommandInterface() : nullptr;
  if (!device) return false;
  OutputReport report{};
  std::copy(payload.begin(), payload.end(), report.begin() + 1);
  return WriteWithRetry(device, report, kPayloadRetryPauseMs) > 0;
}
