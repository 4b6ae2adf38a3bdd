#include "app/LanguageText.h"

#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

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

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Every text of one language file, found as FindIniValue finds a single one
// (IniFile.h has the rules): names without regard to ASCII case, only the
// first section of a name and the first key of a name in it, values trimmed
// and unquoted, and cut to the length a text may have.
class LanguageTable {
 public:
  explicit LanguageTable(const std::string& text) {
    std::unordered_map<std::string, std::string>* section = nullptr;
    WalkIniText(
        text,
        [&](std::string_view name) {
          // A later section of a name already read is never looked at.
          const auto [at, added] = m_sections.try_emplace(Folded(name));
          section = added ? &at->second : nullptr;
          return true;
        },
        [&](std::string_view key, std::string_view value) {
          if (section) section->try_emplace(Folded(key), Utf8Truncate(std::string(value), kMaxTextLength));
          return true;
        });
  }

  std::string Find(const std::string& section, const std::string& key) const {
    const auto found = m_sections.find(Folded(section));
    if (found == m_sections.end()) return {};
    const auto text = found->second.find(Folded(key));
    return text == found->second.end() ? std::string() : text->second;
  }

 private:
  using Section = std::unordered_map<std::string, std::string>;
  std::unordered_map<std::string, Section> m_sections;
};

// What a file looked like: any write, replacement or removal changes it.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const FileStamp& other) const {
    const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
  }
};

bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  stamp = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  return true;
}

// The texts of the language file last asked for. A lookup costs one stat of
// the file; the file is read again only when its stamp changed.
//
// A file written twice within one tick of the file system's clock, the
// second time after it was read and with the same size, would keep its
// stamp. So a file modified in the second in which it was read is not
// trusted yet: it is read again at each lookup until a read starts in a
// later second, after which any write shows in the modification time (file
// times come from the same coarse clock, and a second is the coarsest tick
// of the file systems a program folder sits on).
class LanguageCache {
 public:
  std::string Text(const std::string& path, const std::string& section, const std::string& key) {
    std::lock_guard<std::mutex> guard(m_lock);
    timespec readStart{};
    clock_gettime(CLOCK_REALTIME_COARSE, &readStart);
    FileStamp stamp;
    if (!StampOf(path, stamp)) {
      m_table.reset();
      return {};
    }
    if (!m_table || path != m_path || !(stamp == m_stamp) || !m_settled) {
      std::string text;
      ++m_reads;
      m_table = std::make_unique<LanguageTable>(ReadIniText(path, text) ? text : std::string());
      m_path = path;
      m_stamp = stamp;
      m_settled = stamp.modified.tv_sec < readStart.tv_sec;
    }
    return m_table->Find(section, key);
  }

  void Forget() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_table.reset();
  }

  size_t Reads() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reads;
  }

 private:
  std::mutex m_lock;
  std::unique_ptr<LanguageTable> m_table;  // null: nothing read
  std::string m_path;
  FileStamp m_stamp;
  bool m_settled = false;
  size_t m_reads = 0;
};

LanguageCache& Cache() {
  static LanguageCache cache;
  return cache;
}

}  // namespace

int GetLanguageId() { return g_languageId.load(); }

void SetLanguageId(int id) {
  g_languageId.store(id);
  Cache().Forget();
}

std::string LanguageFilePath(int id) {
  return NormalizePath(GetProgramFolderWithSlash() + "language/" + std::to_string(id) + ".lan");
}

std::string LanguageText(const std::string& section, int number) {
  return Cache().Text(LanguageFilePath(GetLanguageId()), section, std::to_string(number));
}

size_t LanguageFileReads() { return Cache().Reads(); }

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
