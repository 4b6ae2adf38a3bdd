#include "update/ArchiveUnpacker.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

namespace {

// Far above any real package, far below what would hurt the disk.
constexpr uint64_t kMaxEntries = 1000;
constexpr uint64_t kMaxEntryBytes = uint64_t{512} << 20;
constexpr uint64_t kMaxTotalBytes = uint64_t{1} << 30;
constexpr size_t kMaxNameBytes = 4096;
constexpr size_t kCopyBlock = 64 * 1024;

struct Entry {
  std::string name;                     // as stored, for messages
  std::vector<std::string> components;  // the cleaned path, without empty and "." steps
  bool directory = false;
  bool executable = false;
  uint64_t size = 0;  // declared uncompressed size
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }
  void Reset(int fd = -1) {
    if (m_fd >= 0) close(m_fd);
    m_fd = fd;
  }
  // Closes it now, for the error close reports on a written file.
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    return close(fd) == 0;
  }

 private:
  int m_fd;
};

std::vector<std::string> Steps(const std::string& name) {
  std::vector<std::string> steps;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    steps.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return steps;
}

// Why a cleaned entry name may not be written; empty when it may.
std::string NameProblem(const std::string& name) {
  if (name.empty()) return "has no name left";
  if (name.front() == '/') return "is an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "has a drive prefix";
  if (name.find('\\') != std::string::npos) return "has a backslash in its name";
  for (const std::string& step : Steps(name)) {
    if (step == "..") return "leads out of the folder";
  }
  return {};
}

// Reads the current entry's header into `entry`; an error text when it is
// refused.
std::string ReadEntry(void* zip, Entry& entry) {
  unz_file_info64 info{};
  char name[kMaxNameBytes + 1] = {};
  if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return "the archive is corrupt";
  }
  if (info.size_filename > kMaxNameBytes) return "an entry name is too long";
  entry.name.assign(name, info.size_filename);
  if (entry.name.find('\0') != std::string::npos) return "an entry name holds a NUL character";
  const std::string cleaned = CleanEntryName(entry.name);
  if (const std::string problem = NameProblem(cleaned); !problem.empty()) {
    return "entry \"" + entry.name + "\" " + problem;
  }
  if (info.flag & 1) return "entry \"" + entry.name + "\" is encrypted";
  // Zip tools on Unix keep the file's mode in the high half of the external
  // attributes; a link there would point anywhere once unpacked. Read
  // whatever system the archive says made it: a hostile one says what suits.
  const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
  const mode_t type = mode & S_IFMT;
  if (type == S_IFLNK) return "entry \"" + entry.name + "\" is a symbolic link";
  if (type != 0 && type != S_IFREG && type != S_IFDIR) return "entry \"" + entry.name + "\" is a special file";
  entry.directory = type == S_IFDIR || cleaned.back() == '/';
  entry.executable = (mode & 0111) != 0;
  for (std::string& step : Steps(cleaned)) {
    if (!step.empty() && step != ".") entry.components.push_back(std::move(step));
  }
  if (!entry.directory && entry.components.empty()) return "entry \"" + entry.name + "\" has no name left";
  entry.size = info.uncompressed_size;
  if (entry.size > kMaxEntryBytes) return "entry \"" + entry.name + "\" is larger than 512 MiB";
  return {};
}

// Writes the checked entries, remembering what it made so that a failure
// half-way can take it all back.
class Writer {
 public:
  Writer(void* zip, std::string folder) : m_zip(zip), m_folder(std::move(folder)) {}

  std::string Open() {
    m_root.Reset(open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return m_root.Get() < 0 ? "the folder " + m_folder + " cannot be opened" : "";
  }

  std::string Write(const Entry& entry) {
    const size_t folders = entry.directory ? entry.components.size() : entry.components.size() - 1;
    Fd dir(dup(m_root.Get()));
    std::string path = m_folder;
    for (size_t i = 0; i < folders; ++i) {
      const std::string& step = entry.components[i];
      path += "/" + step;
      if (mkdirat(dir.Get(), step.c_str(), 0755) == 0) {
        m_folders.push_back(path);
      } else if (errno != EEXIST) {
        return "cannot create " + path;
      }
      // O_NOFOLLOW: a link of that name, made before or by an earlier
      // entry's name, is refused, not walked through.
      const int next = openat(dir.Get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) return path + " is not a folder";
      dir.Reset(next);
    }
    if (entry.directory) return {};
    return WriteFile(entry, dir.Get(), path + "/" + entry.components.back());
  }

  // Deletes what was written: files first, then the folders made, deepest first.
  void Undo() {
    for (const std::string& file : m_files) unlink(file.c_str());
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it) rmdir(it->c_str());
    m_files.clear();
    m_folders.clear();
  }

  std::vector<std::string> Files() const { return m_files; }

 private:
  std::string WriteFile(const Entry& entry, int dir, const std::string& path) {
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) return "entry \"" + entry.name + "\" cannot be read";
    const mode_t mode = entry.executable ? 0755 : 0644;
    // A file of that name left from before goes first and a new one is
    // made, so a hard link to something outside is never written through.
    unlinkat(dir, entry.components.back().c_str(), 0);
    Fd out(openat(dir, entry.components.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.Get() < 0) {
      unzCloseCurrentFile(m_zip);
      return "cannot write " + path;
    }
    m_files.push_back(path);
    const std::string problem = Copy(entry, out.Get());
    const int closed = unzCloseCurrentFile(m_zip);
    if (!problem.empty()) return problem;
    if (closed == UNZ_CRCERROR) return "entry \"" + entry.name + "\" fails its checksum";
    if (closed != UNZ_OK) return "entry \"" + entry.name + "\" cannot be read";
    // The mode given to open() is ignored for a file that was there already.
    if (fchmod(out.Get(), mode) != 0 || !out.Close()) return "cannot write " + path;
    return {};
  }

  std::string Copy(const Entry& entry, int out) {
    std::vector<char> block(kCopyBlock);
    uint64_t bytes = 0;
    for (;;) {
      const int read = unzReadCurrentFile(m_zip, block.data(), static_cast<unsigned>(block.size()));
      if (read < 0) return "entry \"" + entry.name + "\" cannot be read";
      if (read == 0) break;
      // Counted as written, not as declared: the declared sizes were
      // checked, but only the bytes themselves are certain.
      bytes += static_cast<uint64_t>(read);
      m_total += static_cast<uint64_t>(read);
      if (bytes > entry.size) return "entry \"" + entry.name + "\" does not unpack to its declared size";
      if (bytes > kMaxEntryBytes || m_total > kMaxTotalBytes) return "the archive unpacks to too much data";
      for (size_t done = 0; done < static_cast<size_t>(read);) {
        const ssize_t n = write(out, block.data() + done, static_cast<size_t>(read) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return "cannot write entry \"" + entry.name + "\"";
        done += static_cast<size_t>(n);
      }
    }
    // The checksum is only compared when the declared size was reached, so
    // a stream that ends early has to be caught here.
    if (bytes != entry.size) return "entry \"" + entry.name + "\" does not unpack to its declared size";
    return {};
  }

  void* m_zip;
  std::string m_folder;
  Fd m_root;
  std::vector<std::string> m_files;
  std::vector<std::string> m_folders;
  uint64_t m_total = 0;
};

UnpackResult Refused(std::string error) { return {false, "The update package is refused: " + error + ".", {}}; }

}  // namespace

std::string CleanEntryName(std::string name) {
  static const char* const kParentSteps[] = {"\\..\\", "\\../", "/../", "/..\\"};
  for (;;) {
    if (name.size() >= 2 && name[1] == ':') {
      name.erase(0, 2);
    } else if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
      name.erase(0, 1);
    } else {
      size_t first = std::string::npos;
      for (const char* step : kParentSteps) first = std::min(first, name.find(step));
      if (first == std::string::npos) return name;
      name.erase(0, first + 4);
    }
  }
}

UnpackResult UnpackArchive(const std::string& zipPath, const std::string& folder) {
  ZipHandle zip(unzOpen64(zipPath.c_str()));
  if (!zip) return Refused("it is not a readable zip archive");
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) return Refused("the archive is corrupt");
  if (global.number_entry > kMaxEntries) return Refused("it holds more than 1000 entries");

  // Every entry is checked before the first is written, so that a refused
  // one leaves no half-unpacked package behind.
  std::vector<Entry> entries;
  uint64_t total = 0;
  for (uint64_t i = 0; i < global.number_entry; ++i) {
    if ((i == 0 ? unzGoToFirstFile(zip.get()) : unzGoToNextFile(zip.get())) != UNZ_OK) {
      return Refused("the archive is corrupt");
    }
    Entry entry;
    if (const std::string problem = ReadEntry(zip.get(), entry); !problem.empty()) return Refused(problem);
    total += entry.size;
    if (total > kMaxTotalBytes) return Refused("it unpacks to more than 1 GiB");
    entries.push_back(std::move(entry));
  }

  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  Writer writer(zip.get(), base);
  if (const std::string problem = writer.Open(); !problem.empty()) return Refused(problem);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string problem;
    if ((i == 0 ? unzGoToFirstFile(zip.get()) : unzGoToNextFile(zip.get())) != UNZ_OK) {
      problem = "the archive is corrupt";
    } else {
      problem = writer.Write(entries[i]);
    }
    if (!problem.empty()) {
      writer.Undo();
      return Refused(problem);
    }
  }
  return {true, {}, writer.Files()};
}
