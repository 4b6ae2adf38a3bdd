/*
 * Keeps the held state of the keyboard, mouse and consumer channels under one lock. Each change
 * rewrites the whole channel as one report, and Send frames every payload behind the marker and
 * the report id.
 */
#include "keys/VHidev.h"

#include <algorithm>

VHidev::VHidev(platform::VirtualHidDevice& device) : m_device(device) {}

bool VHidev::OpenVirtualDevice() { return m_device.Open(); }

std::string VHidev::LastError() const { return m_device.LastError(); }

void VHidev::SendKeyboardUsage(int usage, bool pressed) {
  // The double modulo folds negative usages into 0–255. For example, -1 gives 255, which sets bit
  // 7 of byte 1 + 31 = 32, past the reserved first byte.
  const int u = ((usage % 256) + 256) % 256;
  const uint8_t mask = static_cast<uint8_t>(1 << (u % 8));
  std::lock_guard<std::mutex> guard(m_lock);
  uint8_t& byte = m_keyboard[1 + u / 8];
  byte = pressed ? (byte | mask) : (byte & ~mask);
  Send(platform::kKeyboardReportId, m_keyboard);
}

void VHidev::SendMouseButton(int bit, bool pressed) {
  if (bit < 0 || bit > 7) return;
  const uint8_t mask = static_cast<uint8_t>(1 << bit);
  std::lock_guard<std::mutex> guard(m_lock);
  m_buttons = pressed ? (m_buttons | mask) : (m_buttons & ~mask);
  // The movement bytes stay zero, so a button change never moves the pointer.
  const std::array<uint8_t, platform::kMousePayloadBytes> payload{m_buttons, 0, 0, 0};
  Send(platform::kMouseReportId, payload);
}

void VHidev::SendConsumerUsage(int usage, bool pressed) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Only one consumer usage is held at a time: a new press replaces the old one, and any release
  // clears it.
  m_consumer = pressed ? static_cast<uint16_t>(usage & 0xFFFF) : 0;
  const std::array<uint8_t, platform::kConsumerPayloadBytes> payload{static_cast<uint8_t>(m_consumer & 0xFF),
                                                                      static_cast<uint8_t>(m_consumer >> 8)};
  Send(platform::kConsumerReportId, payload);
}

void VHidev::ReleaseAll() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_keyboard.fill(0);
  m_buttons = 0;
  m_consumer = 0;
  const std::array<uint8_t, platform::kMousePayloadBytes> mouse{};
  const std::array<uint8_t, platform::kConsumerPayloadBytes> consumer{};
  const std::array<uint8_t, platform::kReservedPayloadBytes> reserved{};
  Send(platform::kKeyboardReportId, m_keyboard);
  Send(platform::kMouseReportId, mouse);
  Send(platform::kConsumerReportId, consumer);
  // The reserved channel gets an all-zero report as well, although this object keeps no state for
  // it.
  Send(platform::kReservedReportId, reserved);
}

void VHidev::Send(uint8_t reportId, std::span<const uint8_t> payload) {
  std::array<uint8_t, platform::kVirtualReportBytes> report{};
  report[0] = platform::kVirtualReportMarker;
  report[1] = reportId;
  // The payload starts after the two header bytes; the rest of the report stays zero.
  std::copy(payload.begin(), payload.end(), report.begin() + 2);
  // A report that does not arrive is not retried: the next change sends the
  // whole state of its channel again.
  m_device.Write(report);
}
