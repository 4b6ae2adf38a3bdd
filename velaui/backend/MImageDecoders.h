#pragma once

// Private to the image loader: the format decoders behind MImage::FromBytes
// and the limits they share.

#include <cstddef>
#include <cstdint>
#include <memory>

class MImage;
typedef struct _cairo_surface cairo_surface_t;

namespace vela::image {

// Image files come from skin folders and icon files the user can replace, so
// a few bytes must never make us allocate without bound. A side may not
// exceed kMaxSide, and all frames of one image together may not exceed
// kMaxPixels (128 MiB of ARGB32); a GIF may have at most kMaxFrames frames.
constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{1} << 25;
constexpr size_t kMaxFrames = 2048;

// True when a width × height picture is within the limits above.
inline bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Each returns null when the bytes are not a picture of its format or cannot
// be decoded within the limits.
std::shared_ptr<MImage> DecodePng(const uint8_t* data, size_t size);
std::shared_ptr<MImage> DecodeGif(const uint8_t* data, size_t size);
std::shared_ptr<MImage> DecodeIco(const uint8_t* data, size_t size);

// The PNG decoder's single picture as an ARGB32 surface (owned by the
// caller), for ICO entries that hold a PNG. Null on failure.
cairo_surface_t* DecodePngSurface(const uint8_t* data, size_t size);

bool IsPng(const uint8_t* data, size_t size);

// Little-endian reads; the caller checks the bounds.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace vela::image
