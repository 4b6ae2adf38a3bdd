// Fuzzes the readers of the profile and macro exchange files on the path an
// import takes, from file bytes to checked records, without a database.
// Besides crashes and hangs it checks what must always hold:
// - an accepted file respects the limits the importer promises;
// - an accepted file, written again and read back, gives the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "macros/MacroExchange.h"
#include "profiles/ProfileExchange.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlResultLog.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckProfile(const std::string& text) {
  ProfileFile file;
  std::string error;
  if (!ParseProfileFile(text, file, error)) {
    Check(!error.empty());
    return;
  }
  Check(file.keys.size() <= kMaxProfileKeys && file.macros.size() <= kMaxProfileMacros);
  size_t lines = 0;
  for (const ProfileFileMacro& m : file.macros) lines += m.records.size();
  Check(lines <= 100000);
  for (const KeyAssignment& key : file.keys) Check(key.key_code >= 1 && key.key_code <= 255);
  ProfileFile again;
  Check(ParseProfileFile(ProfileFileText(file), again, error));
  Check(again == file);
}

void CheckMacro(const std::string& text) {
  MacroFile file;
  std::string error;
  if (!ParseMacroFile(text, file, error)) {
    Check(!error.empty());
    return;
  }
  Check(file.records.size() <= 100000);
  for (size_t i = 0; i < file.records.size(); ++i) Check(file.records[i].record_index == static_cast<int>(i));
  MacroFile again;
  Check(ParseMacroFile(MacroFileText(file), again, error));
  Check(again == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  XmlResultLog log;
  uint32_t mark = 0;
  const std::string text = xml::detail::DecodeDocument(bytes, log, &mark);
  CheckProfile(text);
  CheckMacro(text);
  return 0;
}
