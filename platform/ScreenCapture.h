#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// What the screen shows now, for the screen light effect.
class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // Takes a picture of the whole screen: 32-bit pixels 0x??RRGGBB, `stride`
  // pixels per row. The pixels stay valid until the next capture. False,
  // with LastError, when the screen cannot be read (no X display: a Wayland
  // session without X access, or none at all).
  virtual bool Capture(std::span<const uint32_t>& pixels, int& width, int& height, int& stride) = 0;
  virtual std::string LastError() const = 0;
};

}  // namespace platform
