/*
 * Captures the X root window as 32-bit pixels, preferring an MIT-SHM image that is reused while
 * the screen size stays the same, and otherwise copying a plain XGetImage into an owned buffer.
 * Capture opens the display lazily and sizes the shared image through PrepareShm. On any
 * shared-memory failure it frees that image with FreeShm and takes the plain path. The returned
 * span points into the shared segment or into m_copy, so it is only good until the next Capture or
 * Close.
 */
#include "platform/linux/X11ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

namespace platform {

X11ScreenCapture::~X11ScreenCapture() { Close(); }

bool X11ScreenCapture::Open() {
  if (m_display) return true;
  m_display = XOpenDisplay(nullptr);
  if (!m_display) {
    m_error = "the screen cannot be read: no X display (a Wayland session without X access?)";
    return false;
  }
  return true;
}

// Each step checks its own member, so this copes with a partly built state after any failure in
// PrepareShm, and with nothing built at all. Detach and XSync come before XDestroyImage so the
// server has dropped the segment first.
void X11ScreenCapture::FreeShm() {
  auto* info = static_cast<XShmSegmentInfo*>(m_shmInfo);
  if (m_shmImage) {
    XShmDetach(m_display, info);
    XSync(m_display, False);
    XDestroyImage(m_shmImage);
    m_shmImage = nullptr;
  }
  if (info) {
    // shmat reports failure as (char*)-1, so both that value and null are skipped.
    if (info->shmaddr && info->shmaddr != reinterpret_cast<char*>(-1)) shmdt(info->shmaddr);
    delete info;
    m_shmInfo = nullptr;
  }
  if (m_shmId >= 0) {
    // Still set only when PrepareShm failed before it marked the segment for removal.
    shmctl(m_shmId, IPC_RMID, nullptr);
    m_shmId = -1;
  }
}

bool X11ScreenCapture::PrepareShm(int width, int height) {
  if (m_shmImage && m_shmImage->width == width && m_shmImage->height == height) return true;
  FreeShm();
  // Returning false with everything freed sends Capture to the plain path; m_wantShm false always
  // ends here.
  if (!m_wantShm || !XShmQueryExtension(m_display)) return false;
  const int screen = DefaultScreen(m_display);
  auto* info = new XShmSegmentInfo{};
  m_shmInfo = info;
  m_shmImage = XShmCreateImage(m_display, DefaultVisual(m_display, screen), DefaultDepth(m_display, screen), ZPixmap,
                               nullptr, info, width, height);
  // Capture reads pixels as uint32_t, so only 32-bit-per-pixel images are used.
  if (!m_shmImage || m_shmImage->bits_per_pixel != 32) {
    FreeShm();
    return false;
  }
  // Size is row bytes times rows, e.g. 7680 × 1080 for a 1920-pixel-wide 32-bit screen.
  m_shmId = shmget(IPC_PRIVATE, static_cast<size_t>(m_shmImage->bytes_per_line) * height, IPC_CREAT | 0600);
  if (m_shmId < 0) {
    FreeShm();
    return false;
  }
  info->shmid = m_shmId;
  info->shmaddr = m_shmImage->data = static_cast<char*>(shmat(m_shmId, nullptr, 0));
  info->readOnly = False;
  if (info->shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(m_display, info)) {
    // The image no longer points at the mapping that FreeShm detaches.
    m_shmImage->data = nullptr;
    FreeShm();
    return false;
  }
  // The server must have attached before the segment is marked for removal, or its attach could
  // fail.
  XSync(m_display, False);
  // Marked for removal now: it goes with the last detach, even after a crash.
  shmctl(m_shmId, IPC_RMID, nullptr);
  // Keeps FreeShm from removing the segment a second time.
  m_shmId = -1;
  return true;
}

bool X11ScreenCapture::Capture(std::span<const uint32_t>& pixels, int& width, int& height, int& stride) {
  if (!Open()) return false;
  const int screen = DefaultScreen(m_display);
  const Window root = RootWindow(m_display, screen);
  width = DisplayWidth(m_display, screen);
  height = DisplayHeight(m_display, screen);
  // Stride is in pixels and can exceed width when rows are padded.
  if (PrepareShm(width, height) && XShmGetImage(m_display, root, m_shmImage, 0, 0, AllPlanes)) {
    stride = m_shmImage->bytes_per_line / 4;
    pixels = std::span<const uint32_t>(reinterpret_cast<const uint32_t*>(m_shmImage->data),
                                       static_cast<size_t>(stride) * height);
    m_error.clear();
    return true;
  }
  // After a plain capture no shared image remains, so UsedSharedMemory reports false.
  FreeShm();
  XImage* image = XGetImage(m_display, root, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) {
    m_error = "the screen cannot be read from the X server";
    return false;
  }
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    m_error = "the screen's pixel format is not one this program reads";
    return false;
  }
  stride = image->bytes_per_line / 4;
  m_copy.resize(static_cast<size_t>(stride) * height);
  // The pixels are copied because XDestroyImage frees the image's data on the next line.
  std::memcpy(m_copy.data(), image->data, m_copy.size() * 4);
  XDestroyImage(image);
  pixels = m_copy;
  m_error.clear();
  return true;
}

void X11ScreenCapture::Close() {
  if (!m_display) return;
  FreeShm();
  XCloseDisplay(m_display);
  m_display = nullptr;
}

}  // namespace platform
