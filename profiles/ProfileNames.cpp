#include "profiles/ProfileNames.h"

#include <algorithm>
#include <array>

namespace {

// The base words a stored name may begin with, tried in this order for a
// user interface language; a language not listed shows names as stored.
struct LanguagePrefixes {
  int languageId;
  const char* first;
  const char* second;
};
constexpr LanguagePrefixes kPrefixes[] = {
    {2052, "Profile", "Perfil"},
    {1033, "配置方案", "Perfil"},
    {1046, "配置方案", "Perfil"},
};

constexpr int kLastNumber = 1000;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// ASCII letters only: the forbidden parts are written in lower case, and
// bytes of other scripts are compared as they are.
std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

}  // namespace

std::string ProfileDisplayName(const std::string& stored, int languageId, const std::string& baseWord) {
  for (const LanguagePrefixes& p : kPrefixes) {
    if (p.languageId != languageId) continue;
    for (const char* prefix : {p.first, p.second}) {
      if (StartsWith(stored, prefix)) return baseWord + stored.substr(std::char_traits<char>::length(prefix));
    }
  }
  return stored;
}

std::string NextProfileName(const std::vector<std::string>& taken, const std::string& baseWord) {
  std::string name;
  for (int n = 1; n <= kLastNumber; ++n) {
    name = baseWord + " " + std::to_string(n);
    if (std::find(taken.begin(), taken.end(), name) == taken.end()) break;
  }
  return name;
}

std::span<const std::string> ForbiddenProfileNameParts() {
  static const std::array<std::string, 15> kParts = {
      "\n", "\r", "\t", "\x1b",                                // control characters
      "fuck", "shit", "cunt", "bitch", "asshole",              // English
      "porra", "caralho", "merda",                             // Portuguese
      "傻逼", "他妈的", "操你",                                 // Chinese
  };
  return kParts;
}

bool IsAcceptableProfileName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  const std::string lower = LowerAscii(name);
  for (const std::string& part : ForbiddenProfileNameParts()) {
    if (lower.find(part) != std::string::npos) return false;
  }
  return true;
}
