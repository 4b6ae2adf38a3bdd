#pragma once

#include <sys/types.h>

#include <string>

// An X server of its own (Xvfb) for a test or a benchmark, on a display it
// picks itself, stopped when the object goes. Display() is empty when Xvfb
// cannot be started (not installed).
class PrivateXServer {
 public:
  explicit PrivateXServer(const std::string& size = "1920x1080x24");
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

// Paints the rectangle on the root window of `display` in `rgb` (0xRRGGBB).
bool PaintScreen(const std::string& display, int x, int y, int width, int height, unsigned long rgb);
