#include "MFontCache.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <set>

#include "MSkinCache.h"
#include "framework/MTextContext.h"

namespace {

struct Registry {
  std::mutex lock;
  std::set<std::string> files;
};

Registry& Registered() {
  static Registry registry;
  return registry;
}

const FcChar8* Fc(const std::string& text) { return reinterpret_cast<const FcChar8*>(text.c_str()); }

// The family name a font file declares; empty when it is not a font.
std::string DeclaredFamily(const std::string& path) {
  int count = 0;
  FcPattern* pattern = FcFreeTypeQuery(Fc(path), 0, nullptr, &count);
  if (!pattern) return {};
  FcChar8* family = nullptr;
  std::string name;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family) {
    name = reinterpret_cast<const char*>(family);
  }
  FcPatternDestroy(pattern);
  return name;
}

bool RegisterFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(Registered().lock);
  if (Registered().files.count(path)) return true;
  if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), Fc(path))) return false;
  Registered().files.insert(path);
  vela::text::FontsChanged();
  return true;
}

bool IsGenericFamily(const char* name) {
  for (const char* generic : {"sans-serif", "sans", "serif", "monospace", "mono", "cursive", "fantasy", "system-ui",
                              "emoji", "math"}) {
    if (strcasecmp(name, generic) == 0) return true;
  }
  return false;
}

// The installed family fontconfig uses for `family`, or empty when it would
// only fall back to a default face. fontconfig always finds something, so
// the match counts only when its family is the one asked for or one of the
// aliases the configuration binds firmly to it (Arial → Liberation Sans);
// the default faces it adds after them are bound weakly.
std::string InstalledFamily(const std::string& family) {
  if (IsGenericFamily(family.c_str())) return family;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, Fc(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string found;
  FcChar8* matched = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    FcValue candidate;
    FcValueBinding binding;
    for (int i = 0; found.empty() && FcPatternGetWithBinding(pattern, FC_FAMILY, i, &candidate, &binding) == FcResultMatch;
         ++i) {
      if (candidate.type != FcTypeString || (i > 0 && binding == FcValueBindingWeak)) break;
      const char* name = reinterpret_cast<const char*>(candidate.u.s);
      // A face may carry several family names (localised ones among them).
      FcChar8* own = nullptr;
      for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &own) == FcResultMatch; ++j) {
        if (strcasecmp(name, reinterpret_cast<const char*>(own)) == 0) {
          found = reinterpret_cast<const char*>(matched);
          break;
        }
      }
    }
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

std::string MFontCache::AddTempFont(const std::string& family, const std::string& path) {
  if (family.empty() || path.empty()) return {};
  const std::string declared = DeclaredFamily(path);
  if (declared.empty() || !RegisterFile(path)) return {};
  std::lock_guard<std::mutex> guard(m_lock);
  m_families[family] = declared;
  return declared;
}

bool MFontCache::AddModuleFont() {
  const std::string path = MSkinCache::GetModuleFolder() + "font/Arial.ttf";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return !AddTempFont("Arial", path).empty();
}

std::string MFontCache::FindTempFont(const std::string& family) {
  if (family.empty()) return {};
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_families.find(family);
    if (found != m_families.end()) return found->second;
  }
  const std::string installed = InstalledFamily(family);
  if (installed.empty()) return {};
  std::lock_guard<std::mutex> guard(m_lock);
  return m_families.try_emplace(family, installed).first->second;
}

void MFontCache::ClearTempFont() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_families.clear();
}
