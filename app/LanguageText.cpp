#include "app/LanguageText.h"

#include <sys/stat.h>

#include <atomic>

#include "base/Path.h"
#include "base/Utf8.h"
#include "app/IniFile.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"

namespace {

// The texts are read into a buffer of 260 characters, terminator included.
constexpr size_t kMaxTextLength = 259;
constexpr int kEnglish = 1033;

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

bool HasLanguageFile(int id) {
  struct stat st {};
  return id > 0 && stat(LanguageFilePath(id).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int DecideLanguageId(int userUiLanguage) {
  int id = ReadLanguageId();
  if (id == 0) {
    id = HasLanguageFile(userUiLanguage) ? userUiLanguage : kEnglish;
    WriteLanguageId(id);
  } else if (!HasLanguageFile(id)) {
    // A stored language whose file is gone runs in English; what the user
    // chose stays stored for when the file is back.
    id = kEnglish;
  }
  SetLanguageId(id);
  return id;
}
