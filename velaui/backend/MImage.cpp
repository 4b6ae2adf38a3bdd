#include "MImage.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>

#include "backend/MImageDecoders.h"
#include "backend/Premultiplied.h"

namespace vela::image {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  if (length > source->size - source->offset) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

// Cairo hands opaque pictures back as RGB24; every frame of an MImage is
// ARGB32 so that callers can read and blend alpha the same way everywhere.
cairo_surface_t* ToArgb32(cairo_surface_t* surface) {
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return surface;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  cairo_surface_t* converted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(converted) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(converted);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(converted);
  } else {
    cairo_surface_destroy(converted);
    converted = nullptr;
  }
  cairo_surface_destroy(surface);
  return converted;
}

// The chunks that make up the picture; everything else (text, colour
// profiles, animation) is dropped before libpng sees the file, since libpng
// allocates whatever length such a chunk declares and inflates compressed
// text without limit.
bool IsPictureChunk(const uint8_t* type) {
  for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"}) {
    if (std::memcmp(type, kept, 4) == 0) return true;
  }
  return false;
}

// The file with only the picture's chunks, each one whole within the file.
// A chunk that claims more bytes than the file has ends the copy; the copy
// always ends with IEND, so pixels that arrived whole still decode and
// missing pixels make libpng fail.
std::string PictureChunks(const uint8_t* data, size_t size) {
  static const char kEnd[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
  std::string out(reinterpret_cast<const char*>(data), sizeof(kPngSignature));
  size_t pos = sizeof(kPngSignature);
  while (size - pos >= 12) {
    const uint32_t length = ReadBigEndian32(data + pos);
    if (length > size - pos - 12) break;
    const uint8_t* type = data + pos + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (IsPictureChunk(type)) out.append(reinterpret_cast<const char*>(data + pos), 12 + size_t{length});
    pos += 12 + size_t{length};
  }
  out.append(kEnd, sizeof(kEnd) - 1);
  return out;
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
  return size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
}

cairo_surface_t* DecodePngSurface(const uint8_t* data, size_t size) {
  // Signature, then the IHDR chunk: length, type, width, height. Checking the
  // declared size here keeps libpng from allocating for a forged header.
  if (!IsPng(data, size) || size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return nullptr;
  if (!SizeAllowed(ReadBigEndian32(data + 16), ReadBigEndian32(data + 20))) return nullptr;

  const std::string picture = PictureChunks(data, size);
  PngSource source{reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), 0};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPngBytes, &source);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return ToArgb32(surface);
}

std::shared_ptr<MImage> DecodePng(const uint8_t* data, size_t size) {
  cairo_surface_t* surface = DecodePngSurface(data, size);
  if (!surface) return nullptr;
  std::vector<MImage::Frame> frames;
  frames.push_back({surface, 0});
  return MImage::FromFrames(std::move(frames));
}

}  // namespace vela::image

MImage::~MImage() {
  for (Frame& frame : m_frames) cairo_surface_destroy(frame.surface);
}

std::shared_ptr<MImage> MImage::FromFile(const std::string& path) {
  // Skin pictures are small; a file past this size is not one of ours.
  constexpr long kMaxFileBytes = 64L << 20;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  std::string bytes;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long length = std::ftell(file);
    if (length > 0 && length <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<size_t>(length));
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
  }
  std::fclose(file);
  return FromBytes(bytes);
}

std::shared_ptr<MImage> MImage::FromBytes(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  if (vela::image::IsPng(data, size)) return vela::image::DecodePng(data, size);
  if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
    return vela::image::DecodeGif(data, size);
  }
  // Icon and cursor directories start with a zero word and the type 1 or 2.
  if (size >= 6 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0) {
    return vela::image::DecodeIco(data, size);
  }
  return nullptr;
}

std::shared_ptr<MImage> MImage::FromFrames(std::vector<Frame> frames) {
  bool valid = !frames.empty();
  for (const Frame& frame : frames) {
    if (!valid) break;
    valid = frame.surface && cairo_surface_status(frame.surface) == CAIRO_STATUS_SUCCESS &&
            cairo_surface_get_type(frame.surface) == CAIRO_SURFACE_TYPE_IMAGE &&
            cairo_image_surface_get_format(frame.surface) == CAIRO_FORMAT_ARGB32 &&
            cairo_image_surface_get_width(frame.surface) == cairo_image_surface_get_width(frames[0].surface) &&
            cairo_image_surface_get_height(frame.surface) == cairo_image_surface_get_height(frames[0].surface);
  }
  if (!valid) {
    for (Frame& frame : frames) cairo_surface_destroy(frame.surface);
    return nullptr;
  }
  // Pending drawing lands now, so readers never need to flush (a flush
  // would write to a surface other threads may be reading).
  for (Frame& frame : frames) cairo_surface_flush(frame.surface);
  std::shared_ptr<MImage> image(new MImage());
  image->m_width = cairo_image_surface_get_width(frames[0].surface);
  image->m_height = cairo_image_surface_get_height(frames[0].surface);
  image->m_frames = std::move(frames);
  return image;
}

ARGB MImage::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  cairo_surface_t* surface = m_frames.front().surface;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) return 0;
  const size_t offset = static_cast<size_t>(y) * static_cast<size_t>(cairo_image_surface_get_stride(surface)) +
                        static_cast<size_t>(x) * 4;
  return vela::backend::StraightFromPremultiplied(*reinterpret_cast<const uint32_t*>(data + offset));
}
