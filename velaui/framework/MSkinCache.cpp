/*
 * Turns skin picture names into files under the module folder, then "skins/", then the theme, and
 * caches the decoded pictures as shared records. File pictures are keyed by normalised name and
 * resource pictures by id, and both maps are guarded by m_lock. The module folder is process-wide.
 * It is taken from the running executable on first read unless SetModuleFolder was called before.
 * ClearImgResInfo empties both maps, but a record already handed out stays alive for whoever holds
 * its shared pointer.
 */
#include "MSkinCache.h"

#include <unistd.h>

#include <climits>

#include "base/Path.h"
#include "MRender.h"
#include "Manager.h"

namespace {

// Process-wide, with its own mutex that is separate from each cache's m_lock.
struct ModuleFolder {
  std::mutex lock;
  std::string folder;
};

ModuleFolder& Module() {
  static ModuleFolder module;
  return module;
}

// Normalises the folder and makes it end in exactly one '/'; an empty result becomes "/".
std::string WithSlash(std::string folder) {
  folder = NormalizePath(folder);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// readlink does not add a terminator, so the returned length bounds the string; on failure, or
// with no slash in the path, "./" is used. Example: "/opt/app/bin/run" gives "/opt/app/bin/".
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return "./";
  const std::string executable(path, static_cast<size_t>(length));
  const size_t slash = executable.rfind('/');
  return slash == std::string::npos ? "./" : executable.substr(0, slash + 1);
}

// The picture is treated as a horizontal strip of count equal frames, and a count below 1 counts
// as 1. Example: 301 px wide with count 3 gives frameWidth 100, since the remainder is dropped.
std::shared_ptr<const ImgResInfo> MakeRecord(std::shared_ptr<MImage> image, int count, const std::string& name,
                                             UINT resId) {
  auto record = std::make_shared<ImgResInfo>();
  record->count = std::max(1, count);
  record->frameWidth = image->Width() / record->count;
  record->frameHeight = image->Height();
  record->image = std::move(image);
  record->name = name;
  record->resId = resId;
  return record;
}

}  // namespace

void MSkinCache::SetModuleFolder(const std::string& folder) {
  std::lock_guard<std::mutex> guard(Module().lock);
  Module().folder = WithSlash(folder);
}

// The first read with no folder set fixes it to the executable's folder; a later SetModuleFolder
// still replaces it.
std::string MSkinCache::GetModuleFolder() {
  std::lock_guard<std::mutex> guard(Module().lock);
  if (Module().folder.empty()) Module().folder = ExecutableFolder();
  return Module().folder;
}

// Example: module "/opt/app/" with theme "theme1/" gives "/opt/app/skins/theme1/".
std::string MSkinCache::GetSkinFolder() { return WithSlash(GetModuleFolder() + "skins/" + Manager::GetTheme()); }

// Gives an empty string for an empty or absolute name, or for any ".." segment, so every result
// lies under the skin folder. Segments are split on '/', and start <= size lets the last segment
// be checked too. Example: "a/../b" checks "a" and then "..", which rejects it.
std::string MSkinCache::SkinPath(const std::string& name) {
  const std::string relative = NormalizePath(name);
  if (relative.empty() || relative.front() == '/') return {};
  for (size_t start = 0; start <= relative.size();) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    // Compares the whole segment with "..", so "..x" or "x.." pass.
    if (relative.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  return GetSkinFolder() + relative;
}

// A cache hit returns the stored record whatever count is passed now; count only matters on the
// first load of a name.
std::shared_ptr<const ImgResInfo> MSkinCache::AddImgResInfo(const std::string& name, int count) {
  // "icon\\a.png", "icon//a.png" and "icon/a.png" are one picture.
  const std::string key = NormalizePath(name);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_files.find(key);
    if (found != m_files.end()) return found->second;
  }
  const std::string path = SkinPath(name);
  if (path.empty()) return nullptr;
  // Decoding happens outside the lock so that the other thread is not held
  // up; if both threads load the same name, the first record stored wins.
  std::shared_ptr<MImage> image = MImage::FromFile(path);
  if (!image) return nullptr;
  std::lock_guard<std::mutex> guard(m_lock);
  // try_emplace keeps an entry that is already there and returns it, so racing loaders all get the
  // same record.
  return m_files.try_emplace(key, MakeRecord(std::move(image), count, name, 0)).first->second;
}

// Unlike file pictures, the resource is loaded while the lock is held.
std::shared_ptr<const ImgResInfo> MSkinCache::AddResImgResInfo(UINT resId, int count) {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_resources.find(resId);
  if (found != m_resources.end()) return found->second;
  std::shared_ptr<MImage> image = MRender::LoadImageFromResource(resId);
  if (!image) return nullptr;
  // Every id other than kResIdScrollHorizontal is named as the vertical scroll picture.
  const std::string name = resId == kResIdScrollHorizontal ? kResScrollHorizontal : kResScrollVertical;
  return m_resources.try_emplace(resId, MakeRecord(std::move(image), count, name, resId)).first->second;
}

// The next Add call for any name or id loads the picture again.
void MSkinCache::ClearImgResInfo() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_files.clear();
  m_resources.clear();
}
