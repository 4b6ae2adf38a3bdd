#pragma once

// Small pictures and pixel checks shared by the rendering and image tests.

#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MDC.h"
#include "MImage.h"

namespace render_test {

// A one-frame picture whose pixel (x, y) is colour(x, y) (straight ARGB).
inline std::shared_ptr<MImage> MakeImage(int width, int height, const std::function<ARGB(int, int)>& colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const ARGB c = colour(x, y);
      const uint32_t a = c >> 24;
      const auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
      row[x] = (a << 24) | (pre((c >> 16) & 0xFF) << 16) | (pre((c >> 8) & 0xFF) << 8) | pre(c & 0xFF);
    }
  }
  cairo_surface_mark_dirty(surface);
  std::vector<MImage::Frame> frames;
  frames.push_back({surface, 0});
  return MImage::FromFrames(std::move(frames));
}

// The PNG file of a surface, as bytes.
inline std::string PngBytes(cairo_surface_t* surface) {
  std::string out;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

inline std::string PngBytes(const MImage& image) { return PngBytes(image.Surface()); }

// Straight ARGB of frame `frame` of `image` at (x, y).
inline ARGB FramePixel(const MImage& image, size_t frame, int x, int y) {
  cairo_surface_t* surface = image.GetFrame(frame).surface;
  cairo_surface_flush(surface);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                        y * cairo_image_surface_get_stride(surface) + 4 * x);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  const auto un = [a](uint32_t v) { return (v * 255 + a / 2) / a; };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// True when every channel of the two colours differs by at most `tolerance`.
inline bool Near(ARGB a, ARGB b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// Colours print as hex in failure messages.
struct Hex {
  ARGB value;
  friend std::ostream& operator<<(std::ostream& out, Hex h) {
    return out << "0x" << std::hex << h.value << std::dec;
  }
};

}  // namespace render_test
