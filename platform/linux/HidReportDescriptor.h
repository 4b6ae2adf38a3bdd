#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The length in bytes of the longest output report a HID report descriptor
// declares, plus the report ID byte that every report written through the
// system carries (also when the device numbers no reports). 0 when the
// descriptor declares no output report. Malformed descriptors are read as
// far as they make sense; nothing is read past `length`.
size_t OutputReportLengthFromDescriptor(const uint8_t* descriptor, size_t length);

}  // namespace platform
