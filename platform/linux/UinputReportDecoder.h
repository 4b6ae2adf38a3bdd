#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/InputCodes.h"

namespace platform {

// A press (or release) of one Linux key or button.
struct KeyChange {
  int linuxCode = 0;
  bool pressed = false;
  bool operator==(const KeyChange&) const = default;
};

// The virtual device's reports (VirtualHidDevice.h) turned into the key
// presses and releases a uinput device sends, with no I/O. Each channel
// remembers what its last report held; a report yields what differs.
class UinputReportDecoder {
 public:
  explicit UinputReportDecoder(std::span<const InputCode> codes);

  // Size, marker and report id as VirtualHidDevice::Write checks them.
  static bool IsWellFormed(std::span<const uint8_t> report);

  // Appends the changes from the channel's previous report to this one, in
  // the order they are to be sent: releases before presses, and modifiers
  // pressed before (and released after) the keys they modify, as a
  // keyboard's own report is read. Usages and bits with no row are held
  // silently. False, and no change, for a malformed report.
  bool Decode(std::span<const uint8_t> report, std::vector<KeyChange>& changes);

  // Releases everything held, keyboard, mouse and media key, and forgets it.
  std::vector<KeyChange> ReleaseAll();

 private:
  void DecodeKeyboard(std::span<const uint8_t, 32> bitmap, std::vector<KeyChange>& changes);
  void DecodeMouse(uint8_t buttons, std::vector<KeyChange>& changes);
  void DecodeConsumer(int usage, std::vector<KeyChange>& changes);

  std::array<int, 256> m_keyboardCodes{};  // keyboard usage → Linux code
  std::array<int, 8> m_mouseCodes{};       // mouse bit → Linux code
  std::unordered_map<int, int> m_consumerCodes;

  std::array<uint8_t, 32> m_keys{};
  uint8_t m_buttons = 0;
  int m_consumer = 0;
};

}  // namespace platform
