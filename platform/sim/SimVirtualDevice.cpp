/*
 * Turns written reports into press and release records: Write checks a report, compares it with
 * the state kept for its channel (a 256-bit key map, eight mouse bits, one consumer usage) and
 * calls Change for each difference, which appends a SimInput and notifies the observer. Close
 * releases whatever is still held the same way, and the accessors copy the records under the same
 * mutex.
 */
#include "platform/sim/SimVirtualDevice.h"

#include <algorithm>

namespace platform::sim {

bool SimVirtualDevice::Open() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Opening an open device succeeds without touching Creations or LastError, even when an open
  // error is set.
  if (m_open) return true;
  if (!m_openError.empty()) {
    m_lastError = m_openError;
    return false;
  }
  m_open = true;
  ++m_creations;
  // A successful create clears the error left by an earlier failed Open.
  m_lastError.clear();
  return true;
}

void SimVirtualDevice::Close() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_open) return;
  // Releases go in the order Write would report them: key usages ascending, then mouse bits, then
  // the consumer usage, each through Change so the observer sees them.
  for (int usage = 0; usage < 256; ++usage) {
    if (m_keys[usage / 8] & (1 << (usage % 8))) Change(SimInput::kKey, usage, false);
  }
  for (int bit = 0; bit < 8; ++bit) {
    if (m_buttons & (1 << bit)) Change(SimInput::kMouseButton, bit, false);
  }
  if (m_consumer != 0) Change(SimInput::kConsumer, m_consumer, false);
  // State is reset after the releases, so a reopened device starts with nothing held.
  m_keys.fill(0);
  m_buttons = 0;
  m_consumer = 0;
  m_open = false;
}

bool SimVirtualDevice::IsOpen() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_open;
}

std::string SimVirtualDevice::LastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastError;
}

bool SimVirtualDevice::Write(std::span<const uint8_t> report) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Rejected reports change nothing and are not recorded; byte 0 must be the marker and byte 1
  // picks the channel, with the payload from byte 2.
  if (!m_open || report.size() != kVirtualReportBytes || report[0] != kVirtualReportMarker) return false;
  const std::span<const uint8_t> payload = report.subspan(2);
  switch (report[1]) {
    case kKeyboardReportId:
      // payload[0] is the reserved byte; the bitmap follows.
      for (int usage = 0; usage < 256; ++usage) {
        const uint8_t mask = static_cast<uint8_t>(1 << (usage % 8));
        // Usage u sits in bitmap byte u/8, bit u%8; e.g. usage 10 is bit 2 of payload[2], mask 4.
        const bool now = (payload[1 + usage / 8] & mask) != 0;
        if (now != ((m_keys[usage / 8] & mask) != 0)) Change(SimInput::kKey, usage, now);
      }
      // The whole bitmap replaces the kept one after the comparison, so the next report is
      // compared with this one.
      std::copy(payload.begin() + 1, payload.begin() + 33, m_keys.begin());
      break;
    case kMouseReportId:
      for (int bit = 0; bit < 8; ++bit) {
        const bool now = (payload[0] & (1 << bit)) != 0;
        if (now != ((m_buttons & (1 << bit)) != 0)) Change(SimInput::kMouseButton, bit, now);
      }
      m_buttons = payload[0];
      break;
    case kConsumerReportId: {
      // The usage is two bytes, low byte first; e.g. payload 0x34 then 0x12 gives 0x1234.
      const int usage = payload[0] | (payload[1] << 8);
      if (usage != m_consumer) {
        // Switching from usage A to B records A released, then B pressed; switching to 0 records
        // only the release.
        if (m_consumer != 0) Change(SimInput::kConsumer, m_consumer, false);
        if (usage != 0) Change(SimInput::kConsumer, usage, true);
        m_consumer = usage;
      }
      break;
    }
    case kReservedReportId:
      // Accepted and recorded, but changes no input.
      break;
    default:
      return false;
  }
  // Only reports that reached this point are recorded, as the full bytes written.
  m_reports.emplace_back(report.begin(), report.end());
  return true;
}

// Callers hold m_lock while calling this, which is why the observer must not call back into the
// device.
void SimVirtualDevice::Change(SimInput::Kind kind, int code, bool pressed) {
  const SimInput input{kind, code, pressed};
  m_inputs.push_back(input);
  if (m_observer) m_observer(input);
}

void SimVirtualDevice::SetOpenError(const std::string& error) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_openError = error;
}

void SimVirtualDevice::SetObserver(std::function<void(const SimInput&)> observer) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_observer = std::move(observer);
}

std::vector<SimInput> SimVirtualDevice::Inputs() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_inputs;
}

std::vector<std::vector<uint8_t>> SimVirtualDevice::Reports() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_reports;
}

void SimVirtualDevice::ClearRecords() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_inputs.clear();
  m_reports.clear();
}

std::vector<int> SimVirtualDevice::HeldKeys() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> held;
  for (int usage = 0; usage < 256; ++usage) {
    if (m_keys[usage / 8] & (1 << (usage % 8))) held.push_back(usage);
  }
  return held;
}

std::vector<int> SimVirtualDevice::HeldButtons() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> held;
  for (int bit = 0; bit < 8; ++bit) {
    if (m_buttons & (1 << bit)) held.push_back(bit);
  }
  return held;
}

int SimVirtualDevice::HeldConsumer() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_consumer;
}

int SimVirtualDevice::Creations() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_creations;
}

}  // namespace platform::sim
