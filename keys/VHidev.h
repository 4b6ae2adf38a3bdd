#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/VirtualHidDevice.h"

// The program's writer of virtual-device reports. It keeps what is held on
// each channel (keyboard usages, mouse buttons, the consumer usage) and sends
// the whole state of a channel with every change, one 64-byte report at a
// time (platform/VirtualHidDevice.h has the layout).
//
// Key functions (filter monitor thread) and macros (device worker) send
// through the same object: every change of the held state and its report
// happen together under one lock, so two senders can neither lose each
// other's changes nor send them out of order.
class VHidev {
 public:
  explicit VHidev(platform::VirtualHidDevice& device);
  VHidev(const VHidev&) = delete;
  VHidev& operator=(const VHidev&) = delete;

  // Makes sure the device exists. An open device is kept as it is: removing
  // it would release, in the system, what this object still holds.
  bool OpenVirtualDevice();
  // Why the device cannot be opened, in words a user can act on.
  std::string LastError() const;

  // Usage taken modulo 256.
  void SendKeyboardUsage(int usage, bool pressed);
  // Bits 0–7 (0 primary, 1 secondary, 2 middle, 3 fourth, 4 fifth); any
  // other bit sends nothing.
  void SendMouseButton(int bit, bool pressed);
  // Pressed: `usage` (16 bits) becomes the held consumer usage; released:
  // none is held, whatever `usage` says.
  void SendConsumerUsage(int usage, bool pressed);
  // Empties every channel and sends its report: keyboard, mouse, consumer,
  // then the reserved channel.
  void ReleaseAll();

 private:
  void Send(uint8_t reportId, std::span<const uint8_t> payload);

  platform::VirtualHidDevice& m_device;
  std::mutex m_lock;
  // Guarded by m_lock. The keyboard payload: a reserved 0, then the bitmap.
  std::array<uint8_t, platform::kKeyboardPayloadBytes> m_keyboard{};
  uint8_t m_buttons = 0;
  uint16_t m_consumer = 0;
};
