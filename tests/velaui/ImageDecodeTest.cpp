/*
 * Tests MImage's decoders for PNG, GIF and ICO, plus MRender::LoadIconFromFile. Each test builds
 * bytes with the encoders in ImageTestEncoders.h or with cairo, decodes them through
 * MImage::FromBytes, and checks the size, the frame count, the delays and single pixels read with
 * FramePixel(image, frame, x, y) as straight ARGB. GIF frames come back composited onto the whole
 * screen, so later frames are checked against what earlier frames and the disposal methods left.
 * The remaining tests feed broken, oversized or randomly mutated bytes and expect null or a
 * non-empty image, never a crash.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ImageTestEncoders.h"
#include "MImage.h"
#include "MRender.h"
#include "RenderTestSupport.h"
#include "support/TempDir.h"

using namespace render_test;

namespace {

// Palette entries are 0xRRGGBB without alpha, as EncodeGif expects; decoded opaque pixels gain
// 0xFF alpha, so kRed reads back as 0xFFFF0000.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Every pixel holds the same palette index, row by row, width * height entries; the other GifFrame
// fields keep their defaults: no transparency, disposal 0, delay 0, not interlaced.
GifFrame SolidFrame(int left, int top, int width, int height, uint8_t index) {
  GifFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(width * height, index);
  return frame;
}

// ---------------------------------------------------------------- PNG

TEST(ImageDecode, PngKeepsStraightColoursAndAlpha) {
  // Column 0 is opaque red, column 2 opaque blue; column 1 is fully transparent on the top row and
  // half-transparent green on the bottom row.
  const auto source = MakeImage(3, 2, [](int x, int y) -> ARGB {
    if (x == 0) return 0xFFFF0000;
    if (x == 1) return y ? 0x80008000 : 0x00000000;
    return 0xFF0000FF;
  });
  const auto image = MImage::FromBytes(PngBytes(*source));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(image->Height(), 2);
  EXPECT_EQ(image->FrameCount(), 1u);
  EXPECT_EQ(FramePixel(*image, 0, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(*image, 0, 1, 0), 0u);
  // Half alpha may not come back exact, so this compares within a tolerance of 2, and the streamed
  // Hex shows the decoded value on failure.
  EXPECT_TRUE(Near(FramePixel(*image, 0, 1, 1), 0x80008000, 2)) << Hex{FramePixel(*image, 0, 1, 1)};
  EXPECT_EQ(FramePixel(*image, 0, 2, 1), 0xFF0000FFu);
}

TEST(ImageDecode, OpaquePngBecomesArgb32WithFullAlpha) {
  // An opaque picture is stored without alpha; callers rely on ARGB32.
  cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
  cairo_t* cr = cairo_create(rgb);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  const std::string png = PngBytes(rgb);
  cairo_surface_destroy(rgb);

  const auto image = MImage::FromBytes(png);
  ASSERT_TRUE(image);
  // The source was RGB24, so the decoded surface must still report ARGB32 and the blue paint (0,
  // 0, 1) must read as 0xFF0000FF.
  EXPECT_EQ(cairo_image_surface_get_format(image->Surface()), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(FramePixel(*image, 0, 1, 1), 0xFF0000FFu);
}

// ---------------------------------------------------------------- GIF

TEST(ImageDecode, GifFromAnotherEncoderGivesBothFramesWithDelays) {
  // Made by a widely used encoder: 4 × 3, frame 1 red with a blue pixel at
  // (0, 0), 70 ms; frame 2 green (from its own colour table), 200 ms.
  static const unsigned char kGif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x00, 0x03, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00,
      0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53,
      0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
      0x04, 0x00, 0x03, 0x00, 0x00, 0x02, 0x04, 0x0c, 0x8e, 0x09, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x14,
      0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x80, 0x00, 0xff, 0x00, 0x00,
      0x00, 0x00, 0x02, 0x03, 0x84, 0x8f, 0x56, 0x00, 0x3b};
  // The array holds zero bytes, so the string is built with an explicit length rather than from a
  // C string.
  const auto image = MImage::FromBytes(std::string(reinterpret_cast<const char*>(kGif), sizeof(kGif)));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->FrameCount(), 2u);
  EXPECT_EQ(image->Width(), 4);
  EXPECT_EQ(image->Height(), 3);
  EXPECT_EQ(image->GetFrame(0).delayMs, 70);
  EXPECT_EQ(image->GetFrame(1).delayMs, 200);
  EXPECT_EQ(FramePixel(*image, 0, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(FramePixel(*image, 0, 3, 2), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(*image, 1, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(FramePixel(*image, 1, 3, 2), 0xFF00FF00u);
}

TEST(ImageDecode, GifNoisyAndInterlacedFramesRoundTrip) {
  // 96 × 96 of 256 random colours fills the 4096-entry code table several
  // times; the interlaced second frame checks the row order.
  std::mt19937 random(7);
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = (i * 0x010203u * 37) & 0xFFFFFF;
  GifFrame noisy = SolidFrame(0, 0, 96, 96, 0);
  // The fixed seed 7 makes the noise, and so the LZW stream, the same on every run.
  for (auto& p : noisy.pixels) p = random() % 256;
  GifFrame interlaced = SolidFrame(0, 0, 96, 96, 0);
  interlaced.interlaced = true;
  // Row y holds index y, so every pixel of row y must decode to palette[y]; a wrong interlace pass
  // order shows as rows swapped.
  for (int i = 0; i < 96 * 96; ++i) interlaced.pixels[i] = static_cast<uint8_t>(i / 96);  // one colour per row

  const auto image = MImage::FromBytes(EncodeGif(96, 96, palette, {noisy, interlaced}));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->FrameCount(), 2u);
  // Mismatches are counted rather than asserted one by one, so a failure gives one line with the
  // total over both frames.
  int wrong = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      wrong += FramePixel(*image, 0, x, y) != (0xFF000000u | palette[noisy.pixels[y * 96 + x]]);
      wrong += FramePixel(*image, 1, x, y) != (0xFF000000u | palette[y]);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ImageDecode, GifTransparentIndexShowsThePreviousFrame) {
  GifFrame base = SolidFrame(0, 0, 4, 3, 0);
  GifFrame top = SolidFrame(1, 1, 2, 2, 1);
  top.pixels[0] = 3;  // (1, 1) of the screen is transparent in this frame
  // Index 3 is white, so a decoder that ignored transparency would show white at (1, 1) instead of
  // frame 1's red.
  top.transparent = 3;
  const auto image = MImage::FromBytes(EncodeGif(4, 3, {kRed, kGreen, kBlue, kWhite}, {base, top}));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->FrameCount(), 2u);
  EXPECT_EQ(FramePixel(*image, 1, 1, 1), 0xFFFF0000u);  // red from frame 1
  EXPECT_EQ(FramePixel(*image, 1, 2, 1), 0xFF00FF00u);
  // Frames are composited onto the full 4 × 3 screen, so pixels outside frame 2's 2 × 2 rectangle
  // keep frame 1's colours.
  EXPECT_EQ(FramePixel(*image, 1, 0, 0), 0xFFFF0000u);  // outside frame 2
}

TEST(ImageDecode, GifDisposalMethodsPrepareTheNextFrame) {
  // Frame 1 red everywhere; frame 2 paints (0, 0) green with the disposal
  // under test; frame 3 paints (3, 2) blue. What (0, 0) shows in frame 3:
  struct Case {
    int disposal;
    ARGB expected;
  };
  // Disposal 1 leaves frame 2's green in place, 2 clears its rectangle to transparent, 3 restores
  // the red that was there before frame 2.
  for (const Case& c : {Case{1, 0xFF00FF00}, Case{2, 0x00000000}, Case{3, 0xFFFF0000}}) {
    GifFrame second = SolidFrame(0, 0, 1, 1, 1);
    second.disposal = c.disposal;
    const auto image = MImage::FromBytes(
        EncodeGif(4, 3, {kRed, kGreen, kBlue, kWhite}, {SolidFrame(0, 0, 4, 3, 0), second, SolidFrame(3, 2, 1, 1, 2)}));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->FrameCount(), 3u);
    EXPECT_EQ(FramePixel(*image, 2, 0, 0), c.expected) << "disposal " << c.disposal;
    // (1, 0) lies outside frame 2's 1 × 1 rectangle, so it stays red whatever the disposal.
    EXPECT_EQ(FramePixel(*image, 2, 1, 0), 0xFFFF0000u) << "disposal " << c.disposal;
    EXPECT_EQ(FramePixel(*image, 2, 3, 2), 0xFF0000FFu) << "disposal " << c.disposal;
  }
}

TEST(ImageDecode, GifCutShortKeepsTheFramesDecodedSoFar) {
  // Both files share the same header and first frame; `two` adds an all-green second frame.
  const std::string one = EncodeGif(4, 3, {kRed, kGreen}, {SolidFrame(0, 0, 4, 3, 0)});
  const std::string two = EncodeGif(4, 3, {kRed, kGreen}, {SolidFrame(0, 0, 4, 3, 0), SolidFrame(0, 0, 4, 3, 1)});
  // Cut two bytes into the second frame's data (after its control block,
  // descriptor and code size): the first frame is whole.
  const size_t cut = one.size() - 1 + 8 + 10 + 1 + 2;
  const auto image = MImage::FromBytes(two.substr(0, cut));
  ASSERT_TRUE(image);
  // Whether a partly decoded second frame is kept is left open; only the first frame must be
  // complete.
  EXPECT_GE(image->FrameCount(), 1u);
  EXPECT_EQ(FramePixel(*image, 0, 3, 2), 0xFFFF0000u);
}

// ---------------------------------------------------------------- ICO

std::vector<uint32_t> Filled(int count, uint32_t argb) { return std::vector<uint32_t>(count, argb); }

// The largest entry is in the middle and is the only PNG, so this passes only if the choice goes
// by size, not by order or format.
TEST(ImageDecode, IcoGivesTheLargestEntryWhateverItsFormat) {
  const auto png32 = MakeImage(32, 32, [](int, int) { return 0xFF00FF00; });
  const std::string ico = EncodeIco({{16, 16, 32, IconDib32(16, 16, Filled(256, 0xFFFF0000))},
                                     {32, 32, 32, PngBytes(*png32)},
                                     {24, 24, 32, IconDib32(24, 24, Filled(576, 0xFF0000FF))}});
  const auto image = MImage::FromBytes(ico);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 32);
  EXPECT_EQ(FramePixel(*image, 0, 5, 5), 0xFF00FF00u);
}

TEST(ImageDecode, IcoEntryThatDoesNotDecodeGivesWayToTheNextLargest) {
  std::string broken = IconDib32(48, 48, Filled(48 * 48, 0xFFFF0000));
  // The 40-byte header survives, but only 60 of the 48 × 48 × 4 colour bytes remain.
  broken.resize(100);  // the colour rows are missing
  const std::string ico = EncodeIco({{48, 48, 32, broken}, {16, 16, 32, IconDib32(16, 16, Filled(256, 0xFF0000FF))}});
  const auto image = MImage::FromBytes(ico);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 16);
  EXPECT_EQ(FramePixel(*image, 0, 0, 0), 0xFF0000FFu);
}

TEST(ImageDecode, IcoBitmapsTakeAlphaFromTheirChannelOrTheirMask) {
  // Row-major, top row first: (0, 0) masked, (1, 0) semi-transparent.
  std::vector<uint32_t> withAlpha = Filled(4, 0xFF0000FF);
  // (1, 0) is half-transparent red and the rest opaque blue, while the mask marks (0, 0).
  withAlpha[1] = 0x80FF0000;
  std::vector<bool> mask = {true, false, false, false};
  std::vector<uint32_t> noAlpha = Filled(4, 0x000000FF);  // alpha 0 everywhere: the mask decides

  const auto own = MImage::FromBytes(EncodeIco({{2, 2, 32, IconDib32(2, 2, withAlpha, mask)}}));
  ASSERT_TRUE(own);
  EXPECT_EQ(FramePixel(*own, 0, 0, 0), 0xFF0000FFu) << "the alpha channel wins over the mask";
  EXPECT_TRUE(Near(FramePixel(*own, 0, 1, 0), 0x80FF0000, 2));

  const auto masked = MImage::FromBytes(EncodeIco({{2, 2, 32, IconDib32(2, 2, noAlpha, mask)}}));
  ASSERT_TRUE(masked);
  // With every alpha byte 0, the AND mask alone decides: the masked (0, 0) reads 0 and the other
  // pixels come out opaque.
  EXPECT_EQ(FramePixel(*masked, 0, 0, 0), 0u);
  EXPECT_EQ(FramePixel(*masked, 0, 1, 1), 0xFF0000FFu);

  // Top row red, green, blue, green; bottom row red, blue, blue, blue. The mask marks (3, 0), so
  // that green pixel reads 0, while (2, 1) is index 2, blue.
  std::vector<uint8_t> indices = {0, 1, 2, 1, 0, 2, 2, 2};  // 4 × 2
  const auto paletted = MImage::FromBytes(
      EncodeIco({{4, 2, 4, IconDib4(4, 2, {kRed, kGreen, kBlue}, indices, {0, 0, 0, 1, 0, 0, 0, 0})}}));
  ASSERT_TRUE(paletted);
  EXPECT_EQ(FramePixel(*paletted, 0, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(FramePixel(*paletted, 0, 3, 0), 0u);
  EXPECT_EQ(FramePixel(*paletted, 0, 2, 1), 0xFF0000FFu);
}

// ---------------------------------------------------------------- bad input

std::string ValidPng() { return PngBytes(*MakeImage(4, 4, [](int x, int) { return x ? 0xFF00FF00 : 0x80FF0000; })); }
std::string ValidGif() {
  // The green patch uses transparency (index 0, red) and disposal 3, so the mutation run below
  // reaches those paths too.
  GifFrame second = SolidFrame(1, 1, 2, 2, 1);
  second.transparent = 0;
  second.disposal = 3;
  return EncodeGif(4, 4, {kRed, kGreen, kBlue}, {SolidFrame(0, 0, 4, 4, 2), second});
}
std::string ValidIco() { return EncodeIco({{4, 4, 32, IconDib32(4, 4, Filled(16, 0xFF123456))}}); }

// A PNG whose header declares the given size, with a correct header CRC so
// that only the size is wrong.
std::string PngDeclaring(uint32_t width, uint32_t height) {
  // Width and height are the big-endian IHDR fields at bytes 16 and 20, after the 8-byte
  // signature, the chunk length and the type.
  std::string png = ValidPng();
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  uint32_t crc = 0xFFFFFFFF;
  // The CRC covers the chunk type and its 13 data bytes, bytes 12 to 28, and is written big-endian
  // at 29; this is the standard reflected CRC-32, where 0u - (crc & 1) is all ones only when the
  // low bit is set.
  for (int i = 12; i < 29; ++i) {
    crc ^= static_cast<uint8_t>(png[i]);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

TEST(ImageDecode, BadInputGivesNull) {
  std::string hugeGif = ValidGif();
  hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = '\xFF';  // 65535 × 65535 screen
  std::string icoPastEnd = ValidIco();
  icoPastEnd[18] = icoPastEnd[19] = icoPastEnd[20] = '\x7F';  // entry offset far past the file
  std::string icoHugeBitmap = ValidIco();
  // The bitmap header starts at 22 (6-byte ICO header plus one 16-byte entry), and 22 + 7 is the
  // top byte of its little-endian width field.
  icoHugeBitmap[22 + 7] = '\x40';  // bitmap width 2^30
  // 13 bytes of header and screen descriptor plus the 12-byte global palette (three colours
  // rounded up to four), then the trailer at once.
  const std::string gifNoFrames = ValidGif().substr(0, 13 + 12) + ";";

  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not a picture"},
      {"PNG signature only", ValidPng().substr(0, 8)},
      {"PNG cut in half", ValidPng().substr(0, ValidPng().size() / 2)},
      {"PNG declaring 100000 × 100000", PngDeclaring(100000, 100000)},
      {"PNG declaring 16384 × 16384", PngDeclaring(16384, 16384)},
      {"GIF header only", "GIF89a"},
      {"GIF without frames", gifNoFrames},
      {"GIF with a 65535 × 65535 screen", hugeGif},
      {"ICO header only", std::string("\0\0\1\0\1\0", 6)},
      {"ICO entry past the end", icoPastEnd},
      {"ICO bitmap 2^30 wide", icoHugeBitmap},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MImage::FromBytes(c.bytes), nullptr) << c.what;
  }
  // A missing path and a directory both give null rather than a partial image.
  EXPECT_EQ(MImage::FromFile("/nonexistent/picture.png"), nullptr);
  TempDir dir;
  EXPECT_EQ(MImage::FromFile(dir.Path()), nullptr) << "a folder";
}

TEST(ImageDecode, PngChunkClaimingGigabytesAfterThePixelsIsIgnored) {
  // Found by fuzzing: libpng allocated the 2 GB a damaged text chunk after
  // the pixel data claimed. The chunk is skipped; the whole pixels decode.
  std::string png = ValidPng();
  // IEND is always the last 12 bytes: length, type and CRC with no data.
  const size_t end = png.size() - 12;  // the IEND chunk
  // The literal is split after \0 so the following digits are not read as part of an octal escape;
  // the explicit length keeps that zero byte in the string.
  std::string text("\x7E\x00\x00\x26tEXtdate:create\0" "2026", 4 + 4 + 16);
  png.insert(end, text);
  const auto image = MImage::FromBytes(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(FramePixel(*image, 0, 1, 0), 0xFF00FF00u);
}

TEST(ImageDecode, MutatedFilesNeverCrash) {
  // A small deterministic fuzz run, so that the sanitizer build of the tests
  // covers the decoders even where the fuzzer does not run.
  std::mt19937 random(1234);
  for (const std::string& seed : {ValidPng(), ValidGif(), ValidIco()}) {
    for (int round = 0; round < 400; ++round) {
      std::string bytes = seed;
      // Each round makes 1 to 6 edits: overwrite a byte, delete up to 8 bytes, or insert 1 to 4
      // copies of a byte.
      const int edits = 1 + random() % 6;
      for (int e = 0; e < edits; ++e) {
        const size_t at = random() % bytes.size();
        switch (random() % 3) {
          case 0: bytes[at] = static_cast<char>(random()); break;
          case 1: bytes.erase(at, 1 + random() % 8); break;
          default: bytes.insert(at, std::string(1 + random() % 4, static_cast<char>(random()))); break;
        }
        // Resetting an emptied buffer keeps `random() % bytes.size()` from dividing by zero on the
        // next edit.
        if (bytes.empty()) bytes = seed;
      }
      const auto image = MImage::FromBytes(bytes);
      // Refusing mutated input is fine; an accepted image must have a width and at least one
      // frame.
      if (image) {
        EXPECT_GT(image->Width(), 0);
        EXPECT_GT(image->FrameCount(), 0u);
      }
    }
  }
}

TEST(ImageDecode, FromFramesRefusesFramesOfDifferentSizes) {
  std::vector<MImage::Frame> frames;
  frames.push_back({cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2), 0});
  frames.push_back({cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2), 0});
  // 2 × 2 and 3 × 2 frames cannot share one image, and an empty list gives null as well.
  EXPECT_EQ(MImage::FromFrames(std::move(frames)), nullptr);
  EXPECT_EQ(MImage::FromFrames({}), nullptr);
}

TEST(ImageDecode, IconOfAFileIsThePictureItselfOrNothing) {
  TempDir dir;
  // The .ico's own 4 × 4 picture is the icon; a file that does not decode gives null.
  const auto icon = MRender::LoadIconFromFile(dir.Write("Clavio.ico", ValidIco()));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Width(), 4);
  EXPECT_EQ(MRender::LoadIconFromFile(dir.Write("readme.txt", "not a picture")), nullptr);
}

}  // namespace
