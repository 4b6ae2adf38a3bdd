/*
 * Keeps an ordered list of images, guarded by one mutex, where each image is loaded from a file
 * and split into `count` equal frames laid side by side. Items are shared pointers to const data,
 * so an item returned by a getter stays usable after DelAllImages or a later insert. DrawItemIcon
 * reads an item through GetItemImageData and draws one frame of it with MRender::DrawImage.
 */
#include "MImageList.h"

#include <algorithm>

#include "MRender.h"

int MImageList::AddImage(const std::string& path, int id, int count) { return InsertImage(-1, path, id, count); }

// The image is loaded before the lock is taken, and the index is checked only afterwards, against
// the size at that moment. An index of -1 appends, 0 … size − 1 inserts before that item, and
// anything else returns -1. A failed load still adds the item, without an image.
int MImageList::InsertImage(int index, const std::string& path, int id, int count) {
  if (path.empty()) return -1;
  auto item = std::make_shared<MImageListItem>();
  item->image = MRender::LoadImageFromFile(path);
  item->id = id;
  item->count = std::max(1, count);
  item->path = path;
  if (item->image) {
    // This is integer division: a 100-pixel strip with count 3 gives 33-pixel frames, so the last
    // pixel column is never shown.
    item->frameWidth = item->image->Width() / item->count;
    item->frameHeight = item->image->Height();
  }
  std::lock_guard<std::mutex> guard(m_lock);
  const int size = static_cast<int>(m_items.size());
  if (index < -1 || index >= size) return -1;
  if (index == -1) {
    m_items.push_back(std::move(item));
    return size;
  }
  m_items.insert(m_items.begin() + index, std::move(item));
  return index;
}

void MImageList::DrawItemIcon(MDC& dc, const CRect& rect, int index) { DrawItemIcon(dc, rect, index, 0); }

void MImageList::DrawItemIcon(MDC& dc, const CRect& rect, int index, int frame) {
  const std::shared_ptr<const MImageListItem> item = GetItemImageData(index);
  // An item is skipped when it has no image or when its frames come out narrower than one pixel.
  if (!item || !item->image || item->frameWidth <= 0) return;
  // Frames run 0 … count − 1; a frame past the end shows the last one.
  const int shown = std::clamp(frame, 0, item->count - 1);
  const int x = shown * item->frameWidth;
  MRender::DrawImage(dc, item->image.get(), rect, CRect(x, 0, x + item->frameWidth, item->frameHeight));
}

void MImageList::SetDrawImgSize(int width, int height) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_drawSize = CSize(width, height);
}

CSize MImageList::GetIconSize() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_drawSize;
}

std::shared_ptr<const MImageListItem> MImageList::GetItemImageData(int index) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
  return m_items[index];
}

std::shared_ptr<const MImageListItem> MImageList::GetImageDataByID(int id) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& item : m_items) {
    if (item->id == id) return item;
  }
  return nullptr;
}

std::string MImageList::GetImagePath(int index) {
  const auto item = GetItemImageData(index);
  return item ? item->path : std::string();
}

std::string MImageList::GetImagePathByID(int id) {
  const auto item = GetImageDataByID(id);
  return item ? item->path : std::string();
}

int MImageList::GetImageCount() {
  std::lock_guard<std::mutex> guard(m_lock);
  return static_cast<int>(m_items.size());
}

void MImageList::DelAllImages() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_items.clear();
}
