// Fuzzes the picture decoders (PNG, GIF, ICO) from file bytes, then draws
// what they produced. Besides crashes it checks what must always hold for a
// decoded picture:
// - it is within the size limits, with at least one frame;
// - every frame is an ARGB32 surface of the picture's size;
// - pixels are properly premultiplied (no colour byte above its alpha), as
//   blending relies on it.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "MImage.h"
#include "MRender.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckFrame(const MImage& image, const MImage::Frame& frame) {
  cairo_surface_t* surface = frame.surface;
  Check(surface != nullptr);
  Check(cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32);
  Check(cairo_image_surface_get_width(surface) == image.Width());
  Check(cairo_image_surface_get_height(surface) == image.Height());
  Check(frame.delayMs >= 0);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.Height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = row[x];
      const uint32_t alpha = p >> 24;
      Check(((p >> 16) & 0xFF) <= alpha && ((p >> 8) & 0xFF) <= alpha && (p & 0xFF) <= alpha);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto image = MImage::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  if (!image) return 0;
  Check(image->Width() > 0 && image->Height() > 0);
  Check(image->Width() <= 16384 && image->Height() <= 16384);
  Check(image->FrameCount() >= 1 && image->FrameCount() <= 2048);
  for (size_t i = 0; i < image->FrameCount(); ++i) CheckFrame(*image, image->GetFrame(i));

  // Draw the last frame as a nine-patch and stretched, with sizes taken from
  // the input so odd geometry gets exercised too.
  MDC dc(24, 16);
  const int corner = size > 0 ? data[size - 1] % 12 : 3;
  MRender::DrawImageFrame(dc, image.get(), dc.Rect(), 0, 0, image->Width(), image->Height(), corner,
                          image->FrameCount() - 1);
  MRender::DrawImage(dc, image.get(), CRect(2, 2, 9, 30), CRect(-1, 1, image->Width() + 3, image->Height() / 2));
  return 0;
}
