// The screen read from a real X server (Xvfb, started by the test) with
// known colours in known places, through shared memory and without.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lighting/ScreenSampler.h"
#include "platform/linux/X11ScreenCapture.h"

extern char** environ;

namespace {

// An X server of its own for the test, on a display it picks.
class PrivateXServer {
 public:
  PrivateXServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const std::string fd = std::to_string(pipeFds[1]);
    char xvfb[] = "Xvfb";
    std::string displayFd = "-displayfd", fdText = fd, screen = "-screen", zero = "0", size = "1920x1080x24",
                noReset = "-noreset", noListen = "-nolisten", tcp = "tcp";
    char* argv[] = {xvfb,          displayFd.data(), fdText.data(), screen.data(), zero.data(), size.data(),
                    noReset.data(), noListen.data(), tcp.data(),    nullptr};
    if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, argv, environ) != 0) {
      m_pid = 0;
      close(pipeFds[0]);
      close(pipeFds[1]);
      return;
    }
    close(pipeFds[1]);
    std::string number;
    char c;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeFds[0]);
    if (!number.empty()) m_display = ":" + number;
  }
  ~PrivateXServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

// Paints the left half of the screen red and the right half blue.
void PaintHalves(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  const int screen = DefaultScreen(x);
  const Window root = RootWindow(x, screen);
  GC gc = XCreateGC(x, root, 0, nullptr);
  const int width = DisplayWidth(x, screen), height = DisplayHeight(x, screen);
  XSetForeground(x, gc, 0xFF0000);
  XFillRectangle(x, root, gc, 0, 0, width / 2, height);
  XSetForeground(x, gc, 0x0000FF);
  XFillRectangle(x, root, gc, width / 2, 0, width - width / 2, height);
  XSync(x, False);
  XFreeGC(x, gc);
  XCloseDisplay(x);
}

TEST(X11ScreenCapture, ReadsTheScreenAsItIs_WithAndWithoutSharedMemory) {
  PrivateXServer server;
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  const char* before = std::getenv("DISPLAY");
  const std::string saved = before ? before : "";
  setenv("DISPLAY", server.Display().c_str(), 1);
  PaintHalves(server.Display());

  for (bool shm : {true, false}) {
    SCOPED_TRACE(shm ? "shared memory" : "plain");
    platform::X11ScreenCapture capture(shm);
    std::span<const uint32_t> pixels;
    int width = 0, height = 0, stride = 0;
    ASSERT_TRUE(capture.Capture(pixels, width, height, stride)) << capture.LastError();
    EXPECT_EQ(capture.UsedSharedMemory(), shm);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[static_cast<size_t>(stride) * 1079 + 1919] & 0xFFFFFF, 0x0000FFu);

    ScreenSampler sampler;
    sampler.Sample(pixels, width, height, stride, 18, 6);
    EXPECT_EQ(sampler.CellColour(3, 0), 0x0000FFu) << "red as a key colour";
    EXPECT_EQ(sampler.CellColour(3, 17), 0xFF0000u) << "blue as a key colour";
  }
  if (before) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

TEST(X11ScreenCapture, WithoutADisplay_SaysSo) {
  const char* before = std::getenv("DISPLAY");
  const std::string saved = before ? before : "";
  setenv("DISPLAY", ":987654", 1);
  platform::X11ScreenCapture capture;
  std::span<const uint32_t> pixels;
  int width = 0, height = 0, stride = 0;
  EXPECT_FALSE(capture.Capture(pixels, width, height, stride));
  EXPECT_NE(capture.LastError().find("no X display"), std::string::npos);
  if (before) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
