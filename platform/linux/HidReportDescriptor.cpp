#include "platform/linux/HidReportDescriptor.h"

#include <map>
#include <vector>

namespace platform {

namespace {

struct Globals {
  uint32_t reportSize = 0;
  uint32_t reportCount = 0;
  uint8_t reportId = 0;
};

// A report is at most a few kilobytes; cap each item's contribution so a
// hostile descriptor cannot overflow the sum.
constexpr uint64_t kMaxItemBits = 1u << 20;
constexpr size_t kMaxPushDepth = 16;

}  // namespace

size_t OutputReportLengthFromDescriptor(const uint8_t* d, size_t length) {
  Globals globals;
  std::vector<Globals> stack;
  std::map<uint8_t, uint64_t> bitsPerReport;
  size_t i = 0;
  while (i < length) {
    const uint8_t prefix = d[i];
    if (prefix == 0xFE) {  // long item: size byte, tag byte, data
      if (i + 1 >= length) break;
      i += 3 + d[i + 1];
      continue;
    }
    static constexpr size_t kSizes[4] = {0, 1, 2, 4};
    const size_t size = kSizes[prefix & 0x03];
    if (i + 1 + size > length) break;
    uint32_t value = 0;
    for (size_t k = 0; k < size; ++k) value |= static_cast<uint32_t>(d[i + 1 + k]) << (8 * k);
    switch (prefix & 0xFC) {
      case 0x74:  // Report Size
        globals.reportSize = value;
        break;
      case 0x94:  // Report Count
        globals.reportCount = value;
        break;
      case 0x84:  // Report ID
        globals.reportId = static_cast<uint8_t>(value);
        break;
      case 0xA4:  // Push
        if (stack.size() < kMaxPushDepth) stack.push_back(globals);
        break;
      case 0xB4:  // Pop
        if (!stack.empty()) {
          globals = stack.back();
          stack.pop_back();
        }
        break;
      case 0x90: {  // Output
        uint64_t bits = uint64_t{globals.reportSize} * globals.reportCount;
        if (bits > kMaxItemBits) bits = kMaxItemBits;
        uint64_t& total = bitsPerReport[globals.reportId];
        total = total + bits > kMaxItemBits ? kMaxItemBits : total + bits;
        break;
      }
      default:
        break;
    }
    i += 1 + size;
  }
  uint64_t longest = 0;
  for (const auto& [id, bits] : bitsPerReport) {
    if (bits > longest) longest = bits;
  }
  return longest == 0 ? 0 : static_cast<size_t>((longest + 7) / 8 + 1);
}

}  // namespace platform
