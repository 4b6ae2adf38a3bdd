#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ScreenCapture.h"

struct _XDisplay;
struct _XImage;

namespace platform {

// The X root window, read through the MIT shared-memory extension (about
// 1 ms for a full-HD screen) and, where the server lacks it, with a plain
// XGetImage (ten times slower). The display is opened on the first capture
// and kept; a screen of another size gets a new image.
class X11ScreenCapture : public ScreenCapture {
 public:
  // `sharedMemory` false always takes the plain path (tests use it).
  explicit X11ScreenCapture(bool sharedMemory = true) : m_wantShm(sharedMemory) {}
  ~X11ScreenCapture() override;
  X11ScreenCapture(const X11ScreenCapture&) = delete;
  X11ScreenCapture& operator=(const X11ScreenCapture&) = delete;

  bool Capture(std::span<const uint32_t>& pixels, int& width, int& height, int& stride) override;
  std::string LastError() const override { return m_error; }
  // Whether the last capture went through shared memory.
  bool UsedSharedMemory() const { return m_shmImage != nullptr; }

 private:
  bool Open();
  bool PrepareShm(int width, int height);
  void FreeShm();
  void Close();

  bool m_wantShm;
  _XDisplay* m_display = nullptr;
  _XImage* m_shmImage = nullptr;
  int m_shmId = -1;
  void* m_shmInfo = nullptr;  // XShmSegmentInfo, kept opaque here
  std::vector<uint32_t> m_copy;  // the plain path's pixels
  std::string m_error;
};

}  // namespace platform
