#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MTypes.h"

typedef struct _cairo_surface cairo_surface_t;

// A decoded picture: one frame for PNG and ICO (the largest icon image),
// every frame for an animated GIF. Frames are ARGB32 Cairo image surfaces of
// the same size. Immutable once loaded, so several threads may draw it.
class MImage {
 public:
  struct Frame {
    cairo_surface_t* surface = nullptr;  // owned
    int delayMs = 0;                     // GIF frame delay
  };

  ~MImage();
  MImage(const MImage&) = delete;
  MImage& operator=(const MImage&) = delete;

  // Decodes a file (PNG, GIF, ICO; the format is taken from the bytes, not
  // the name). Null when it cannot be read or decoded.
  static std::shared_ptr<MImage> FromFile(const std::string& path);
  // The same from bytes in memory.
  static std::shared_ptr<MImage> FromBytes(const std::string& bytes);
  // Takes ownership of ready surfaces (all of one size).
  static std::shared_ptr<MImage> FromFrames(std::vector<Frame> frames);

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  size_t FrameCount() const { return m_frames.size(); }
  const Frame& GetFrame(size_t index) const { return m_frames[index < m_frames.size() ? index : 0]; }
  cairo_surface_t* Surface() const { return m_frames.front().surface; }
  // The pixel at (x, y) of the first frame as straight (not premultiplied)
  // ARGB; 0 outside the picture.
  ARGB PixelAt(int x, int y) const;

 private:
  MImage() = default;
  int m_width = 0;
  int m_height = 0;
  std::vector<Frame> m_frames;
};
