#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "MImage.h"
#include "MTypes.h"

// One cached skin picture: a horizontal strip of `count` frames of equal
// width.
struct ImgResInfo {
  std::shared_ptr<MImage> image;
  int frameWidth = 0;   // image width / count
  int frameHeight = 0;  // image height
  int count = 1;        // frames the first caller declared (at least 1)
  std::string name;     // the skin file name, or the built-in picture's name
  UINT resId = 0;       // built-in pictures only
};

// A window's cache of skin pictures, owned by its paint manager. Pictures are
// read from the UI thread and from the animation timer thread, so every
// lookup and insertion takes the cache's lock. Records are handed out as
// shared pointers: one stays valid for whoever holds it, even after
// ClearImgResInfo().
//
// Where the skins are: <module folder>/skins/<theme>/, the module folder being
// the folder of the running program unless SetModuleFolder() says otherwise.
class MSkinCache {
 public:
  MSkinCache() = default;
  MSkinCache(const MSkinCache&) = delete;
  MSkinCache& operator=(const MSkinCache&) = delete;

  // Process-wide. The default is the folder of the running executable; the
  // program (or a test) may set another one before any window exists.
  static void SetModuleFolder(const std::string& folder);
  // Always ends with '/'.
  static std::string GetModuleFolder();
  // <module folder>skins/<Manager::GetTheme()>, ending with '/'.
  static std::string GetSkinFolder();
  // The file of skin picture `name` (which may contain sub-folders, written
  // with '/' or '\'). Empty when the name is empty, absolute or has a ".."
  // part: a skin name never leaves the skin folder.
  static std::string SkinPath(const std::string& name);

  // The skin picture `name` as a strip of `count` frames (count < 1 counts
  // as 1). The first request for a name decides its count; later requests get
  // the same record whatever count they pass. Null when the file is missing
  // or not a picture, and nothing is cached then, so a later request tries
  // again.
  std::shared_ptr<const ImgResInfo> AddImgResInfo(const std::string& name, int count);
  // The same for a picture built into the library, by resource id
  // (kResIdScrollHorizontal, kResIdScrollVertical); null for an unknown id.
  std::shared_ptr<const ImgResInfo> AddResImgResInfo(UINT resId, int count);
  // Forgets every cached record (holders keep theirs).
  void ClearImgResInfo();

 private:
  std::mutex m_lock;
  std::map<std::string, std::shared_ptr<const ImgResInfo>> m_files;
  std::map<UINT, std::shared_ptr<const ImgResInfo>> m_resources;
};
