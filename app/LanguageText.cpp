#include "app/LanguageText.h"

#include <atomic>

#include "base/Path.h"
#include "base/Utf8.h"
#include "app/IniFile.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"

namespace {

// The texts are read into a buffer of 260 characters, terminator included.
constexpr size_t kMaxTextLength = 259;
constexpr int kPortugueseBrazil = 1046;
constexpr int kChineseSimplified = 2052;

std::atomic<int> g_languageId{0};

}  // namespace

int GetLanguageId() { return g_languageId.load(); }

void SetLanguageId(int id) { g_languageId.store(id); }

std::string LanguageFilePath(int id) {
  return NormalizePath(GetProgramFolderWithSlash() + "language/" + std::to_string(id) + ".lan");
}

std::string LanguageText(const std::string& section, int number) {
  std::string text;
  std::string value;
  if (!ReadIniText(LanguageFilePath(GetLanguageId()), text)) return {};
  if (!FindIniValue(text, section, std::to_string(number), value)) return {};
  return Utf8Truncate(value, kMaxTextLength);
}

int DecideLanguageId(int userUiLanguage) {
  int id = ReadLanguageId();
  if (id == 0) {
    id = userUiLanguage;
    WriteLanguageId(id == kPortugueseBrazil ? kPortugueseBrazil : kChineseSimplified);
  }
  SetLanguageId(id);
  return id;
}
