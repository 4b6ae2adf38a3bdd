#include "platform/linux/FileSettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/Folders.h"
#include "base/Path.h"

namespace platform {

namespace {

// Settings files hold a handful of short values; anything bigger is not ours.
constexpr off_t kMaxFileSize = 64 * 1024;

using Values = std::vector<std::pair<std::string, std::string>>;

bool ReadFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize;
  bytes.clear();
  char buffer[4096];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > static_cast<size_t>(kMaxFileSize)) ok = false;
  }
  close(fd);
  return ok;
}

Values Parse(const std::string& bytes) {
  Values values;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos && equals > 0) values.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    start = end + 1;
  }
  return values;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Names and values are single lines; a line break inside one would forge
// another entry.
bool IsSingleLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

FileSettingsStore::FileSettingsStore(std::string baseFolder) : m_base(std::move(baseFolder)) {}

std::string FileSettingsStore::KeyFile(const std::string& product) const {
  return JoinPath(JoinPath(m_base, SafeFileName(product)), "settings");
}

SettingsStore::KeyState FileSettingsStore::OpenKey(const std::string& product) {
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string path = KeyFile(product);
  if (access(path.c_str(), F_OK) != 0) return errno == ENOENT ? KeyState::kMissing : KeyState::kFailed;
  return access(path.c_str(), R_OK | W_OK) == 0 ? KeyState::kOpen : KeyState::kFailed;
}

bool FileSettingsStore::CreateKey(const std::string& product) {
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string path = KeyFile(product);
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (!EnsureDirectory(folder, 0700)) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool FileSettingsStore::ReadValue(const std::string& product, const std::string& name, std::string& value) {
  std::lock_guard<std::mutex> guard(m_lock);
  std::string bytes;
  if (!ReadFile(KeyFile(product), bytes)) return false;
  for (const auto& [key, text] : Parse(bytes)) {
    if (key == name) {
      value = text;
      return true;
    }
  }
  return false;
}

bool FileSettingsStore::WriteValue(const std::string& product, const std::string& name, const std::string& value) {
  if (name.empty() || name.find('=') != std::string::npos || !IsSingleLine(name) || !IsSingleLine(value)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  const std::string path = KeyFile(product);
  std::string bytes;
  if (!ReadFile(path, bytes)) return false;
  Values values = Parse(bytes);
  bool replaced = false;
  for (auto& entry : values) {
    if (entry.first == name) {
      entry.second = value;
      replaced = true;
      break;
    }
  }
  if (!replaced) values.emplace_back(name, value);
  std::string out;
  for (const auto& [key, text] : values) out += key + "=" + text + "\n";

  const std::string temp = path + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, out);
  ok = (fsync(fd) == 0) && ok;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace platform
