/*
 * Renders one manifest entry with its painter into file bytes and a preview surface. Every kind
 * goes through PaintStrip, which paints each frame on its own clipped canvas and places the frames
 * side by side. PNG strips are encoded directly. Icon files are painted once per requested size
 * and wrapped with EncodeIco. Animations are reduced to one shared palette by median cut and then
 * encoded with EncodeGif. RenderedImage owns the preview surface and releases it when destroyed or
 * when another image is moved into it.
 */
#include "SkinRenderer.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "GifWriter.h"
#include "IcoWriter.h"

namespace skin {

// The new object starts with a null preview from its default member initialiser, so the assignment
// has nothing to destroy first.
RenderedImage::RenderedImage(RenderedImage&& other) noexcept { *this = std::move(other); }

RenderedImage& RenderedImage::operator=(RenderedImage&& other) noexcept {
  if (this != &other) {
    if (preview) cairo_surface_destroy(preview);
    bytes = std::move(other.bytes);
    // Nulling the source's preview keeps both destructors from freeing the same surface.
    preview = std::exchange(other.preview, nullptr);
    previewFrames = other.previewFrames;
    detail = std::move(other.detail);
  }
  return *this;
}

RenderedImage::~RenderedImage() {
  if (preview) cairo_surface_destroy(preview);
}

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each frame is painted on its own surface, so a painter may treat its
// target as exactly its frame (the colour wheel writes pixels directly).
cairo_surface_t* PaintStrip(const SkinPainter& painter, int count, int w, int h) {
  // Frame i occupies columns i × w to i × w + w − 1. Four frames of 30 × 30 make a 120 × 30 strip.
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, count * w, h);
  cairo_t* cr = cairo_create(strip);
  for (int i = 0; i < count; ++i) {
    // A fresh canvas per frame means no drawing state or stray pixels carry over from the previous
    // frame.
    Canvas frame(w, h);
    cairo_rectangle(frame.Context(), 0, 0, w, h);
    cairo_clip(frame.Context());
    painter.paint(frame.Context(), i, w, h);
    cairo_surface_flush(frame.Surface());
    // The frame surface is drawn at its slot with the default OVER operator onto a strip that
    // starts fully transparent.
    cairo_set_source_surface(cr, frame.Surface(), i * w, 0);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(strip);
  return strip;
}

// Colours of one ARGB32 pixel (opaque, as the animation frames are).
std::array<int, 3> Channels(uint32_t pixel) {
  return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
          static_cast<int>(pixel & 0xFF)};
}

// A palette of at most 256 colours for the pixels: every colour when there
// are few enough, otherwise median cut (split the box of colours with the
// widest channel range at its median until there are 256 boxes, each box
// giving its mean).
std::vector<uint32_t> MakePalette(const std::vector<uint32_t>& pixels) {
  // The alpha byte is masked off, so colours that differ only in alpha count as one.
  std::map<uint32_t, int> counts;
  for (uint32_t p : pixels) ++counts[p & 0xFFFFFF];
  std::vector<uint32_t> palette;
  // With few enough colours the palette is exact and in ascending 0xRRGGBB order.
  if (counts.size() <= 256) {
    for (const auto& [colour, count] : counts) palette.push_back(colour);
    return palette;
  }
  std::vector<std::vector<uint32_t>> boxes{{}};
  for (const auto& [colour, count] : counts) boxes[0].push_back(colour);
  // Returns the largest channel spread in the box and sets channel to that channel, 0 = red, 1 =
  // green, 2 = blue. On a tie the earlier channel wins.
  auto range = [](const std::vector<uint32_t>& box, int& channel) {
    int best = -1;
    for (int c = 0; c < 3; ++c) {
      int lo = 255, hi = 0;
      for (uint32_t colour : box) {
        lo = std::min(lo, Channels(colour)[c]);
        hi = std::max(hi, Channels(colour)[c]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        channel = c;
      }
    }
    return best;
  };
  while (boxes.size() < 256) {
    size_t widest = 0;
    int widestRange = -1, channel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      int c = 0;
      // Boxes of one colour get −1, so they are never chosen for a split.
      const int r = boxes[i].size() > 1 ? range(boxes[i], c) : -1;
      if (r > widestRange) {
        widestRange = r;
        widest = i;
        channel = c;
      }
    }
    // Stops early when no box has two distinct values in any channel, which can leave fewer than
    // 256 entries.
    if (widestRange <= 0) break;
    auto& box = boxes[widest];
    std::sort(box.begin(), box.end(),
              [channel](uint32_t a, uint32_t b) { return Channels(a)[channel] < Channels(b)[channel]; });
    // Splits at the middle index after sorting. A box of 5 colours keeps the lowest 2 and gives 3
    // to the new box.
    std::vector<uint32_t> upper(box.begin() + box.size() / 2, box.end());
    box.resize(box.size() / 2);
    boxes.push_back(std::move(upper));
  }
  for (const auto& box : boxes) {
    double sum[3] = {0, 0, 0}, weight = 0;
    for (uint32_t colour : box) {
      // Means are weighted by how many pixels have each colour. Every box holds at least one
      // colour, so the weight is never zero.
      const int count = counts[colour];
      for (int c = 0; c < 3; ++c) sum[c] += Channels(colour)[c] * count;
      weight += count;
    }
    uint32_t mean = 0;
    // Packs the rounded means as 0xRRGGBB, red first. A mean of 127.6 becomes 128.
    for (int c = 0; c < 3; ++c) mean = (mean << 8) | static_cast<uint32_t>(sum[c] / weight + 0.5);
    palette.push_back(mean);
  }
  return palette;
}

// Picks the smallest squared RGB distance; on a tie the lower index wins. Alpha is ignored. The
// palette has at most 256 entries, so the index fits in a byte.
uint8_t Nearest(const std::vector<uint32_t>& palette, uint32_t pixel) {
  const auto p = Channels(pixel);
  int best = 0, bestDistance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    const auto q = Channels(palette[i]);
    const int d = (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

// Reads w pixels starting at column x0 from each of the first h rows. The stride is in bytes, so
// rows are stepped on the byte pointer before the cast.
std::vector<uint32_t> Pixels(cairo_surface_t* surface, int x0, int w, int h) {
  std::vector<uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    pixels.insert(pixels.end(), row + x0, row + x0 + w);
  }
  return pixels;
}

// Detail(4, "frame", 30, 30) gives "4 frames of 30 x 30"; one frame drops the plural s.
std::string Detail(int frames, const char* unit, int w, int h) {
  return std::to_string(frames) + " " + unit + (frames == 1 ? "" : "s") + " of " + std::to_string(w) + " x " +
         std::to_string(h);
}

}  // namespace

bool RenderSkinImage(const SkinListEntry& item, const SkinPainter& painter, RenderedImage& image, std::string& error) {
  const int w = item.frameWidth, h = item.frameHeight;
  const bool png = EndsWith(item.file, ".png"), gif = EndsWith(item.file, ".gif"), ico = EndsWith(item.file, ".ico");
  // Only strips may have several frames in the manifest. Animations take their step count from the
  // painter instead.
  if (painter.kind != SkinPainter::Kind::Strip && item.frames != 1) {
    error = item.file + ": an animation or icon is one frame, the list says " + std::to_string(item.frames);
    return false;
  }
  switch (painter.kind) {
    case SkinPainter::Kind::Strip:
    case SkinPainter::Kind::Icon:
      // Strip and Icon painters may write .png, and only Icon painters may write .ico. Anything
      // else breaks out to the error at the end.
      if (!png && !(ico && painter.kind == SkinPainter::Kind::Icon)) break;
      // Each icon size is painted from scratch at that size rather than scaled. The preview is
      // painted separately at the manifest's frame size. With no iconSizes, EncodeIco returns
      // empty and the entry fails.
      if (ico) {
        std::vector<IcoEntry> entries;
        for (int size : painter.iconSizes) {
          cairo_surface_t* icon = PaintStrip(painter, 1, size, size);
          entries.push_back({size, PngBytes(icon)});
          cairo_surface_destroy(icon);
        }
        image.bytes = EncodeIco(entries);
        image.preview = PaintStrip(painter, 1, w, h);
        image.detail = "icon file, " + std::to_string(entries.size()) + " sizes up to " + std::to_string(w);
      } else {
        image.preview = PaintStrip(painter, item.frames, w, h);
        image.previewFrames = item.frames;
        // The preview surface is the PNG itself, so the file holds every frame side by side.
        image.bytes = PngBytes(image.preview);
        image.detail = Detail(item.frames, "frame", w, h);
      }
      if (image.bytes.empty()) error = item.file + ": could not be encoded";
      return !image.bytes.empty();
    case SkinPainter::Kind::Animation: {
      if (!gif) break;
      image.preview = PaintStrip(painter, painter.steps, w, h);
      image.previewFrames = painter.steps;
      // One palette is built from all steps together, so every step indexes the same colours.
      const std::vector<uint32_t> all = Pixels(image.preview, 0, painter.steps * w, h);
      GifAnimation animation;
      animation.width = w;
      animation.height = h;
      animation.palette = MakePalette(all);
      for (int step = 0; step < painter.steps; ++step) {
        std::vector<uint8_t> indices;
        // The cache runs Nearest once per distinct pixel value in a step instead of once per
        // pixel.
        std::map<uint32_t, uint8_t> cache;
        for (uint32_t p : Pixels(image.preview, step * w, w, h)) {
          const auto found = cache.find(p);
          indices.push_back(found != cache.end() ? found->second
                                                 : cache.emplace(p, Nearest(animation.palette, p)).first->second);
        }
        animation.frames.push_back(std::move(indices));
      }
      image.bytes = EncodeGif(animation);
      image.detail = Detail(painter.steps, "animation step", w, h);
      if (image.bytes.empty()) error = item.file + ": could not be encoded";
      return !image.bytes.empty();
    }
  }
  // Reached when a break above found a file type the painter's kind cannot write.
  error = item.file + ": its painter cannot write this file type";
  return false;
}

}  // namespace skin
