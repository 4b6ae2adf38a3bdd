#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DeploymentManifest.h"
#include "GifWriter.h"
#include "MImage.h"
#include "keyboard_model/KeyboardLayout.h"

namespace {

namespace fs = std::filesystem;

const std::string kSkinFolder = CLAVIO_BUILT_SKIN_DIR;

std::vector<SkinListEntry> SkinList() {
  std::vector<SkinListEntry> images;
  std::string error;
  EXPECT_TRUE(ReadSkinManifest(CLAVIO_SKIN_LIST, images, error)) << error;
  return images;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Pixel (x, y) of a frame as premultiplied ARGB.
uint32_t PixelAt(const MImage& image, size_t frame, int x, int y) {
  cairo_surface_t* surface = image.GetFrame(frame).surface;
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

int Luminance(uint32_t argb) {
  return static_cast<int>(0.3 * ((argb >> 16) & 0xFF) + 0.59 * ((argb >> 8) & 0xFF) + 0.11 * (argb & 0xFF));
}

}  // namespace

// The program cuts every strip into the number of frames it asks for and
// lays the frames into rectangles of the pages: a missing file, a strip with
// a frame too few or a frame of another size shows as a broken control.
TEST(Skin, EveryListedImageIsRenderedWithItsFramesAndSize) {
  const std::vector<SkinListEntry> images = SkinList();
  ASSERT_GT(images.size(), 60u);
  for (const SkinListEntry& item : images) {
    SCOPED_TRACE(item.name);
    const std::shared_ptr<MImage> image = MImage::FromFile(kSkinFolder + "/" + item.file);
    ASSERT_NE(image, nullptr) << "missing or undecodable: " << kSkinFolder << "/" << item.file;
    EXPECT_EQ(image->Width(), item.frames * item.frameWidth);
    EXPECT_EQ(image->Width() % item.frames, 0);
    EXPECT_EQ(image->Height(), item.frameHeight);
    if (EndsWith(item.file, ".gif")) {
      EXPECT_GE(image->FrameCount(), 2u) << "the spinner must animate";
    }
  }
}

// The colour wheel answers a click with the colour under the pointer and
// takes clicks up to 65 pixels from its centre: every one of those pixels
// must be an opaque colour, or a pick yields black.
TEST(Skin, ColourWheelIsOpaqueWhereverItTakesClicks) {
  const std::shared_ptr<MImage> wheel = MImage::FromFile(kSkinFolder + "/img_circlepalette.png");
  ASSERT_NE(wheel, nullptr);
  const double cx = wheel->Width() / 2.0, cy = wheel->Height() / 2.0;
  int holes = 0;
  for (int y = 0; y < wheel->Height(); ++y) {
    for (int x = 0; x < wheel->Width(); ++x) {
      if (static_cast<int>(std::hypot(x - cx, y - cy)) <= 65 && (PixelAt(*wheel, 0, x, y) >> 24) != 0xFF) ++holes;
    }
  }
  EXPECT_EQ(holes, 0);
}

// A keyboard control outlines each key at the layout's rectangle over the
// model's picture, so the picture must have the layout's size and its caps
// must start and end exactly at those rectangles: just inside a key's left
// and right edges the cap is clearly lighter than the case just outside.
TEST(Skin, KeyboardPicturesMatchTheirLayouts) {
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(std::string(CLAVIO_SOURCE_DATA_DIR) + "/layouts")) {
    if (entry.path().extension() != ".xml") continue;
    SCOPED_TRACE(entry.path().filename().string());
    KeyboardLayout layout;
    ASSERT_TRUE(LoadKeyboardLayoutFile(entry.path().string(), 0, {}, layout));
    if (layout.image.empty()) continue;
    ++pictures;
    const std::shared_ptr<MImage> picture = MImage::FromFile(kSkinFolder + "/" + SkinFilePath(layout.image));
    ASSERT_NE(picture, nullptr) << layout.image;
    ASSERT_EQ(picture->Width(), layout.width);
    ASSERT_EQ(picture->Height(), layout.height);

    auto onSomeKey = [&](int x, int y) {
      for (const LayoutKey& key : layout.keys) {
        if (x >= key.rect.left && x < key.rect.right && y >= key.rect.top && y < key.rect.bottom) return true;
      }
      return false;
    };
    for (const LayoutKey& key : layout.keys) {
      const int y = (key.rect.top + key.rect.bottom) / 2;
      const std::pair<int, int> edges[] = {{key.rect.left + 1, key.rect.left - 2},
                                           {key.rect.right - 2, key.rect.right + 1}};
      for (const auto& [inside, outside] : edges) {
        if (outside < 0 || outside >= layout.width || onSomeKey(outside, y)) continue;
        EXPECT_GE(Luminance(PixelAt(*picture, 0, inside, y)) - Luminance(PixelAt(*picture, 0, outside, y)), 20)
            << "key " << key.label << " edge at x " << inside << " / " << outside;
      }
    }
  }
  EXPECT_GT(pictures, 0);
}

// Our GIF writer against the program's decoder, pixel for pixel: tiny
// pictures, long runs of one colour, and noise that fills the 4096-entry
// code table many times (each refill restarts the code width).
TEST(Skin, GifWriterRoundTripsThroughTheProgramsDecoder) {
  struct Case {
    int width, height, colours, frames;
    bool noise;
  };
  const Case cases[] = {{1, 1, 1, 1, false},    {7, 3, 2, 2, true},       {200, 200, 3, 1, false},
                        {64, 64, 256, 3, true}, {300, 200, 256, 1, true}, {400, 300, 4, 1, true},
                        {101, 37, 17, 2, true}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.colours) +
                 " colours");
    GifAnimation animation;
    animation.width = c.width;
    animation.height = c.height;
    for (int i = 0; i < c.colours; ++i) animation.palette.push_back(random() & 0xFFFFFF);
    for (int f = 0; f < c.frames; ++f) {
      std::vector<uint8_t> frame(static_cast<size_t>(c.width) * c.height);
      for (size_t i = 0; i < frame.size(); ++i) {
        frame[i] = static_cast<uint8_t>(c.noise ? random() % c.colours : (i / 97 + f) % c.colours);
      }
      animation.frames.push_back(std::move(frame));
    }
    const std::shared_ptr<MImage> decoded = MImage::FromBytes(EncodeGif(animation));
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->FrameCount(), animation.frames.size());
    int wrong = 0;
    for (size_t f = 0; f < animation.frames.size(); ++f) {
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          const uint32_t expected = 0xFF000000u | animation.palette[animation.frames[f][y * c.width + x]];
          if (PixelAt(*decoded, f, x, y) != expected) ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}
