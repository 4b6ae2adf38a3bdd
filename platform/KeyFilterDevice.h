#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The key filter: it withholds the keys listed in its table from the rest of
// the system and reports their presses and releases instead, so that the
// program can perform a new function in their place. Every other key passes
// untouched.
//
// The filter is driven by requests with fixed byte formats:
//
//   code      request                input                  output
//   0x22A000  load or clear the table 1024 bytes (256 entries), or
//                                    256 zero bytes to clear  -
//   0x226008  first start request    -                       -
//   0x22600C  second start request   -                       -
//   0x226044  read the next key event -                      4 bytes
//
// A table entry is 4 bytes: the key code (16 bits, little-endian), the byte
// 7 and a flags byte with bit 1 set; entries after the last are 0. A key
// event is 4 bytes: the key code (16 bits, little-endian), a kind byte and a
// flags byte whose bit 0 is 1 for a press and 0 for a release.
inline constexpr uint32_t kFilterLoadTable = 0x22A000;
inline constexpr uint32_t kFilterFirstStart = 0x226008;
inline constexpr uint32_t kFilterSecondStart = 0x22600C;
inline constexpr uint32_t kFilterReadKeyEvent = 0x226044;

inline constexpr size_t kKeyTableEntries = 256;
inline constexpr size_t kKeyTableEntryBytes = 4;
inline constexpr size_t kKeyTableBytes = kKeyTableEntries * kKeyTableEntryBytes;  // 1024
inline constexpr size_t kClearTableBytes = 256;
inline constexpr size_t kKeyEventBytes = 4;
inline constexpr uint8_t kKeyTableEntryKind = 7;
inline constexpr uint8_t kKeyTableEntryFlags = 2;
// The kind byte of the key events this program's filters report.
inline constexpr uint8_t kKeyEventKind = 1;

struct FilterKeyEvent {
  int keyCode = 0;
  int kind = kKeyEventKind;
  bool pressed = false;
  bool operator==(const FilterKeyEvent&) const = default;
};

std::array<uint8_t, kKeyEventBytes> EncodeKeyEvent(const FilterKeyEvent& event);
FilterKeyEvent DecodeKeyEvent(std::span<const uint8_t, kKeyEventBytes> bytes);

// The key codes a loaded table lists: every entry with a non-zero key code
// and bit 1 of its flags set, up to the end of `table` (a clear request's 256
// zero bytes list none).
std::vector<int> KeyTableCodes(std::span<const uint8_t> table);

class KeyFilterDevice {
 public:
  using DeviceIds = std::vector<std::pair<uint16_t, uint16_t>>;  // vendor, product

  virtual ~KeyFilterDevice() = default;

  // The keyboards whose keys the filter may withhold (their vendor and
  // product ids); no other keyboard is touched. Told before Open, once the
  // program knows its catalogue.
  virtual void SetKeyboards(const DeviceIds& keyboards) { (void)keyboards; }

  // Makes the filter reachable. False when it is not; LastError then says
  // what is missing in words a user can act on. Opening an open filter
  // changes nothing and returns true.
  virtual bool Open() = 0;
  // Clears the table, lets go of every keyboard and ends every waiting read.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual std::string LastError() const = 0;

  // Sends one request. A table request takes exactly 1024 or 256 bytes; a
  // read takes a 4-byte output and waits until a key event arrives or reads
  // are cancelled. True when the request was delivered (for a read: an event
  // was written to `output`).
  virtual bool Request(uint32_t code, std::span<const uint8_t> input, std::span<uint8_t> output) = 0;

  // While cancelled, a waiting read returns false at once and so does every
  // read started later. Events that arrive meanwhile are kept for the next
  // read.
  virtual void CancelReads(bool cancelled) = 0;
};

}  // namespace platform
