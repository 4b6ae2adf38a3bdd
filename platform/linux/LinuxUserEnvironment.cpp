#include "platform/linux/LinuxUserEnvironment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/LocaleLanguage.h"

namespace platform {

namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* entry = getpwuid(getuid())) {
    if (entry->pw_dir) return entry->pw_dir;
  }
  return "/tmp";
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return HomeFolder() + fallbackBelowHome;
}

}  // namespace

std::string LinuxUserEnvironment::ProgramFile() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

std::string LinuxUserEnvironment::DataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string LinuxUserEnvironment::ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string LinuxUserEnvironment::RuntimeDir() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value && value[0] == '/') return value;
  // Without a runtime folder (a bare console, a container) use a private
  // folder of our own in /tmp, refusing one that another user could own.
  const std::string folder = "/tmp/clavio-runtime-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return folder;
  return HomeFolder();
}

int LinuxUserEnvironment::UserUiLanguage() { return LanguageIdFromLocale(MessagesLocaleFromEnvironment()); }

}  // namespace platform
