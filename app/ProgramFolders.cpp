#include "app/ProgramFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "MPath.h"

namespace {

struct Folders {
  std::mutex lock;
  std::string program;
  std::string data;
};

Folders& State() {
  static Folders folders;
  return folders;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string GetProgramFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().program;
}

std::string GetProgramFolderWithSlash() { return GetProgramFolder() + "/"; }

void SetProgramFolder(const std::string& folder) {
  std::string normal = vela::NormalizePath(folder);
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  std::lock_guard<std::mutex> guard(State().lock);
  State().program = normal;
}

std::string GetDataFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().data;
}

void SetDataFolder(const std::string& folder) {
  std::string normal = vela::NormalizePath(folder);
  if (!normal.empty() && normal.back() != '/') normal.push_back('/');
  std::lock_guard<std::mutex> guard(State().lock);
  State().data = normal;
}

std::string ProgramFolderFromModulePath(const std::string& modulePath) {
  const size_t slash = modulePath.find_last_of('/');
  if (slash == std::string::npos || slash <= 1) return modulePath;
  return modulePath.substr(0, slash);
}

std::string DataFolderFor(const std::string& dataHome, const std::string& productName) {
  return vela::JoinPath(dataHome, SafeFileName(productName) + " Files") + "/";
}

bool EnsureDirectory(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  // Create every prefix that ends just before a separator, then the whole
  // path; errors on the way are left to the final check.
  for (size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1)) {
    mkdir(path.substr(0, i).c_str(), 0755);
  }
  if (mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST && IsDirectory(path);
}
