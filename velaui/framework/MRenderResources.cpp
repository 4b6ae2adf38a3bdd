// The pictures built into the library. They are drawn in code the first time
// they are asked for, so the library carries no image files of its own.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "MRender.h"
#include "framework/MCairo.h"

namespace {

// Thumb colours per state: normal, hover (or active), pressed, disabled.
constexpr ARGB kThumbColours[] = {0xFF3C4652, 0xFF56626F, 0xFF74828F, 0x803C4652};

void FillRoundedBar(cairo_t* cr, double x, double y, double w, double h, ARGB colour) {
  const double radius = std::min(w, h) / 2;
  vela::cairo::AddRoundedRectangle(cr, x, y, w, h, radius, radius);
  vela::cairo::SetSourceArgb(cr, colour);
  cairo_fill(cr);
}

// `frames` thumbs side by side; each frame is frameWidth × height and holds a
// bar of the given thickness, centred across and running along its length.
std::shared_ptr<MImage> ScrollStrip(int frames, int frameWidth, int height, bool vertical, double thickness) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, frames * frameWidth, height);
  cairo_t* cr = cairo_create(surface);
  for (int i = 0; i < frames; ++i) {
    const double x0 = i * frameWidth;
    if (vertical) {
      FillRoundedBar(cr, x0 + (frameWidth - thickness) / 2, 0, thickness, height, kThumbColours[i]);
    } else {
      FillRoundedBar(cr, x0, (height - thickness) / 2, frameWidth, thickness, kThumbColours[i]);
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<MImage::Frame> list;
  list.push_back({surface, 0});
  return MImage::FromFrames(std::move(list));
}

}  // namespace

std::shared_ptr<MImage> MRender::LoadImageFromResource(const std::string& name) {
  static std::once_flag once;
  static std::shared_ptr<MImage> horizontal;
  static std::shared_ptr<MImage> vertical;
  std::call_once(once, [] {
    horizontal = ScrollStrip(2, 11, 20, false, 7);
    vertical = ScrollStrip(4, 7, 239, true, 5);
  });
  if (name == kResScrollHorizontal) return horizontal;
  if (name == kResScrollVertical) return vertical;
  return nullptr;
}

std::shared_ptr<MImage> MRender::LoadImageFromResource(UINT id) {
  if (id == kResIdScrollHorizontal) return LoadImageFromResource(kResScrollHorizontal);
  if (id == kResIdScrollVertical) return LoadImageFromResource(kResScrollVertical);
  return nullptr;
}
