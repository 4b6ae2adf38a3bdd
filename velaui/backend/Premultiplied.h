#pragma once

#include <algorithm>
#include <cstdint>

#include "MTypes.h"

namespace vela::backend {

// A pixel as Cairo stores it (ARGB32, colour premultiplied by alpha) as
// straight ARGB; fully transparent pixels read as 0.
inline ARGB StraightFromPremultiplied(uint32_t pixel) {
  const uint32_t a = pixel >> 24;
  if (a == 0) return 0;
  const auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8) |
         channel(pixel & 0xFF);
}

}  // namespace vela::backend
