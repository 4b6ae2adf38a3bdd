// Language files come from outside the program: any bytes must decode to
// valid UTF-8 and look-ups must end without touching memory they do not own.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Utf8.h"
#include "app/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = DecodeIniBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!Utf8IsValid(text)) __builtin_trap();
  std::string value;
  for (const char* key : {"2", "60", "701"}) {
    if (FindIniValue(text, "KB.DIALOG", key, value) && !Utf8IsValid(value)) __builtin_trap();
  }
  return 0;
}
