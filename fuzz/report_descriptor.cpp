// Report descriptors come from whatever device is plugged in; reading one
// must never step outside it.

#include <cstddef>
#include <cstdint>

#include "platform/linux/HidReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t length = platform::OutputReportLengthFromDescriptor(data, size);
  if (length > (1u << 17) + 1) __builtin_trap();
  return 0;
}
