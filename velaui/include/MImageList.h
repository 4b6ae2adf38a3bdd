#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MDC.h"
#include "MImage.h"
#include "MTypes.h"

// One picture of an MImageList: a horizontal strip of `count` frames.
struct MImageListItem {
  std::shared_ptr<MImage> image;  // null when the file could not be read
  int frameWidth = 0;             // image width / count
  int frameHeight = 0;
  int id = 0;
  int count = 1;
  std::string path;
};

// An indexed list of icon strips that the program fills with its own
// pictures. Guarded by its own lock, so any thread may use it.
class MImageList {
 public:
  MImageList() = default;
  MImageList(const MImageList&) = delete;
  MImageList& operator=(const MImageList&) = delete;

  // Appends the picture at `path` (used as given, not looked up in the skin
  // folder) as a strip of `count` frames (count < 1 counts as 1). Returns its
  // index, or −1 for an empty path. A file that cannot be read still takes
  // its index, so indices stay as the caller counts them; it draws nothing.
  int AddImage(const std::string& path, int id, int count);
  // Index −1 appends (as AddImage); 0 … count − 1 inserts before that item.
  // Returns the new item's index; −1 for an empty path or any other index.
  int InsertImage(int index, const std::string& path, int id, int count);

  // Draws the first frame of item `index` stretched over `rect`.
  void DrawItemIcon(MDC& dc, const CRect& rect, int index);
  // Draws frame `frame` of item `index` (clamped to 0 … count − 1).
  void DrawItemIcon(MDC& dc, const CRect& rect, int index, int frame);

  // The preferred drawing size of the icons, kept for callers; (0, 0) until
  // set.
  void SetDrawImgSize(int width, int height);
  CSize GetIconSize();

  // Copies of an item's data; null for an unknown index or id (the first
  // item with that id counts).
  std::shared_ptr<const MImageListItem> GetItemImageData(int index);
  std::shared_ptr<const MImageListItem> GetImageDataByID(int id);
  // "" for an unknown index or id.
  std::string GetImagePath(int index);
  std::string GetImagePathByID(int id);
  int GetImageCount();
  void DelAllImages();

 private:
  std::mutex m_lock;
  std::vector<std::shared_ptr<const MImageListItem>> m_items;
  CSize m_drawSize;
};
