#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// A keyboard, mouse and media-key device that exists only in software; what
// is written to it reaches the system as if a real device had sent it.
//
// Each write is one 64-byte report: byte 0 is 5, byte 1 the channel's report
// id, then the channel's payload, the rest 0.
//
//   id  channel    payload
//   1   keyboard   33 bytes: 0, then a 32-byte bitmap; bit (u mod 8) of byte
//                  u / 8 is set while keyboard usage u is held
//   2   mouse      4 bytes: button bits (0 primary, 1 secondary, 2 middle,
//                  3 fourth, 4 fifth), then three bytes 0
//   3   consumer   2 bytes: the consumer usage held (16 bits, little-endian;
//                  0 = none)
//   4   reserved   2 bytes, always 0
//
// A report states what is held on its channel; the device presses and
// releases whatever differs from the report before it.
inline constexpr size_t kVirtualReportBytes = 64;
inline constexpr uint8_t kVirtualReportMarker = 5;
inline constexpr uint8_t kKeyboardReportId = 1;
inline constexpr uint8_t kMouseReportId = 2;
inline constexpr uint8_t kConsumerReportId = 3;
inline constexpr uint8_t kReservedReportId = 4;
inline constexpr size_t kKeyboardPayloadBytes = 33;
inline constexpr size_t kMousePayloadBytes = 4;
inline constexpr size_t kConsumerPayloadBytes = 2;
inline constexpr size_t kReservedPayloadBytes = 2;

class VirtualHidDevice {
 public:
  virtual ~VirtualHidDevice() = default;

  // Makes sure the device exists and can take reports. A device that is
  // already open stays as it is (with what it holds), so calling this before
  // every use costs nothing. False when it cannot be made; LastError then
  // says what is missing in words a user can act on.
  virtual bool Open() = 0;
  // Releases everything the device holds and removes it.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::string LastError() const = 0;

  // Writes one 64-byte report. False when the device is not open or the
  // report is malformed (wrong size, marker or report id).
  virtual bool Write(std::span<const uint8_t> report) = 0;
};

}  // namespace platform
