#include "app/ProgramFolders.h"

#include <mutex>

#include "base/Path.h"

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

}  // namespace

std::string GetProgramFolder() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().program;
}

std::string GetProgramFolderWithSlash() { return GetProgramFolder() + "/"; }

void SetProgramFolder(const std::string& folder) {
  std::string normal = NormalizePath(folder);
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
  return JoinPath(dataHome, SafeFileName(productName) + " Files") + "/";
}
