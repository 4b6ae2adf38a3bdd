#include "update/VersionRules.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The number the leading decimal digits of `text` spell (0 when it starts
// with something else), held at a ceiling no real version reaches.
uint64_t LeadingNumber(const std::string& text) {
  constexpr uint64_t kCeiling = UINT64_MAX / 10 - 10;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value >= kCeiling ? kCeiling : value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

std::vector<std::string> SplitAtDots(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = text.find('.', start)) != std::string::npos; start = dot + 1) {
    parts.push_back(text.substr(start, dot - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

bool IsAcceptedVersionText(const std::string& text) { return !text.empty() && text.size() <= 10; }

bool SoftwareUpdateDue(const std::string& current, const std::string& offered) {
  if (!IsAcceptedVersionText(offered)) return false;
  const std::vector<std::string> have = SplitAtDots(current), found = SplitAtDots(offered);
  if (have.size() != found.size()) return true;
  for (size_t i = 0; i < have.size(); ++i) {
    const uint64_t mine = LeadingNumber(have[i]), theirs = LeadingNumber(found[i]);
    if (mine != theirs) return mine < theirs;
  }
  return false;
}

int FirmwareVersionAsDecimal(int deviceVersion) {
  if (deviceVersion < 0) return -1;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(deviceVersion));
  // At most eight hexadecimal digits, so the decimal reading fits an int.
  return static_cast<int>(LeadingNumber(hex));
}

bool FirmwareUpdateDue(int deviceVersion, const std::string& offered) {
  if (!IsAcceptedVersionText(offered)) return false;
  const int mine = FirmwareVersionAsDecimal(deviceVersion);
  if (mine < 0) return false;
  return static_cast<uint64_t>(mine) < LeadingNumber(offered);
}
