/*
 * Holds the program and data folders in one lock-guarded state that the setters fill in normalized
 * form: the program folder without a trailing slash, the data folder with one.
 * ProgramFolderFromModulePath and SetupHelperPath probe the file system (for config.xml, or for
 * the helper beside the program) and fall back to the installed layout under
 * <prefix>/share/clavio.
 */
#include "app/ProgramFolders.h"

#include <sys/stat.h>

#include <mutex>

#include "base/Folders.h"
#include "base/Path.h"

namespace {

struct Folders {
  std::mutex lock;
  std::string program;
  std::string data;
};

// A function-local static is built on first use, so any caller reaches an initialized mutex.
Folders& State() {
  static Folders folders;
  return folders;
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "/usr/share/clavio" -> "/usr"; "/share/clavio" -> "". False when the folder
// is not an installed data folder.
bool InstalledPrefixOf(const std::string& programFolder, std::string& prefix) {
  static const std::string kShare = "/share/clavio";
  if (programFolder.size() < kShare.size() ||
      programFolder.compare(programFolder.size() - kShare.size(), kShare.size(), kShare) != 0) {
    return false;
  }
  prefix = programFolder.substr(0, programFolder.size() - kShare.size());
  return true;
}

}  // namespace

std::string GetProgramFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().program;
}

std::string GetProgramFolderWithSlash() { return GetProgramFolder() + "/"; }

void SetProgramFolder(const std::string& folder) {
  std::string normal = NormalizePath(folder);
  // The size check keeps the root "/" whole instead of turning it into an empty string;
  // "/opt/clavio/" becomes "/opt/clavio".
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::lock_guard<std::mutex> guard(State().lock);
  State().program = normal;
}

std::string GetDataFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().data;
}

void SetDataFolder(const std::string& folder) {
  std::string normal = NormalizePath(folder);
  // An empty folder stays empty, so GetDataFolder reads as unset instead of "/".
  if (!normal.empty() && normal.back() != '/') normal.push_back('/');
  std::lock_guard<std::mutex> guard(State().lock);
  State().data = normal;
}

std::string ProgramFolderFromModulePath(const std::string& modulePath) {
  const size_t slash = modulePath.find_last_of('/');
  if (slash == std::string::npos || slash <= 1) return modulePath;
  const std::string folder = modulePath.substr(0, slash);
  if (IsFile(JoinPath(folder, "config.xml"))) return folder;
  const size_t parent = folder.find_last_of('/');
  // Only a last component that is exactly "bin" counts: "/usr/bin/clavio" gives folder "/usr/bin",
  // parent 4, and so "/usr/share/clavio"; "/usr/sbin/clavio" stays "/usr/sbin".
  if (parent != std::string::npos && folder.compare(parent + 1, std::string::npos, "bin") == 0) {
    return folder.substr(0, parent) + "/share/clavio";
  }
  return folder;
}

std::string SetupHelperPath() {
  const std::string folder = GetProgramFolder();
  const std::string beside = JoinPath(folder, "clavio-setup");
  std::string prefix;
  // A helper beside the program wins even in an installed folder; a folder not ending in
  // /share/clavio gets the beside path even when no file is there.
  if (IsFile(beside) || !InstalledPrefixOf(folder, prefix)) return beside;
  return prefix + "/libexec/clavio/clavio-setup";
}

std::string DataFolderFor(const std::string& dataHome, const std::string& productName) {
  return JoinPath(dataHome, SafeFileName(productName) + " Files") + "/";
}
