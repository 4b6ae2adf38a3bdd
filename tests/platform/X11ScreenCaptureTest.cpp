// The screen read from a real X server (Xvfb, started by the test) with
// known colours in known places, through shared memory and without, and the
// key colours the screen effect takes from it.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>

#include "keyboard_model/KeyboardLayout.h"
#include "lighting/LiveFrame.h"
#include "lighting/ScreenColours.h"
#include "lighting/ScreenSampler.h"
#include "platform/linux/X11ScreenCapture.h"
#include "support/PrivateXServer.h"
#include "support/ScopedEnv.h"

namespace {

// Paints the left half of the screen red and the right half blue.
void PaintHalves(const std::string& display) {
  ASSERT_TRUE(PaintScreen(display, 0, 0, 960, 1080, 0xFF0000));
  ASSERT_TRUE(PaintScreen(display, 960, 0, 960, 1080, 0x0000FF));
}

TEST(X11ScreenCapture, ReadsTheScreenAsItIs_WithAndWithoutSharedMemory) {
  PrivateXServer server;
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  ScopedEnv display("DISPLAY", server.Display().c_str());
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
}

TEST(X11ScreenCapture, WithoutADisplay_SaysSo) {
  ScopedEnv display("DISPLAY", ":987654");
  platform::X11ScreenCapture capture;
  std::span<const uint32_t> pixels;
  int width = 0, height = 0, stride = 0;
  EXPECT_FALSE(capture.Capture(pixels, width, height, stride));
  EXPECT_NE(capture.LastError().find("no X display"), std::string::npos);
}

// A window of one colour, shown where the test says while the object lives.
class ColourWindow {
 public:
  ColourWindow(const std::string& display, int x, int y, int width, int height, unsigned long rgb)
      : m_connection(XOpenDisplay(display.c_str())) {
    if (!m_connection) return;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = rgb;
    attributes.override_redirect = True;  // placed as asked, with no window manager
    m_window = XCreateWindow(m_connection, DefaultRootWindow(m_connection), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(m_connection, m_window);
    XSync(m_connection, False);
  }
  ~ColourWindow() {
    if (m_connection) XCloseDisplay(m_connection);
  }
  bool Shown() const { return m_connection != nullptr; }

 private:
  Display* m_connection;
  Window m_window = 0;
};

// A keyboard grid of `rows` × `columns` keys, every cell a key.
KeyboardLayout FullGrid(int rows, int columns) {
  KeyboardLayout layout;
  layout.rowCount = rows;
  layout.colCount = columns;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) layout.grid[r][c] = static_cast<uint8_t>(4 + r * columns + c);
  }
  return layout;
}

TEST(ScreenLighting, KeysTakeTheColoursOfTheWindowsWhereTheySit) {
  PrivateXServer server;
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  ScopedEnv display("DISPLAY", server.Display().c_str());
  ASSERT_TRUE(PaintScreen(server.Display(), 0, 0, 1920, 1080, 0x000000));
  platform::X11ScreenCapture capture;
  ScreenColours colours(capture);
  const KeyboardLayout keyboard = FullGrid(6, 21);

  {
    SCOPED_TRACE("a black screen");
    colours.BeginFrame(6, 21);
    EXPECT_TRUE(colours.Problem().empty()) << colours.Problem();
    EXPECT_FALSE(WalkKeyGrid(keyboard, [&](int r, int c) { return colours.CellColour(r, c); }).lit)
        << "no frame is worth sending";
  }
  {
    SCOPED_TRACE("a green window on the bottom left third, a blue one on the top right");
    ColourWindow green(server.Display(), 0, 720, 640, 360, 0x00FF00);
    ColourWindow blue(server.Display(), 1280, 0, 640, 360, 0x0000FF);
    ASSERT_TRUE(green.Shown() && blue.Shown());
    colours.BeginFrame(6, 21);
    // 18 × 6 cells of 107 × 180 pixels: columns 0–5 and rows 4–5 are the
    // green window's, columns 12–17 and rows 0–1 the blue one's.
    EXPECT_EQ(colours.CellColour(5, 0), 0x00FF00u);
    EXPECT_EQ(colours.CellColour(4, 5), 0x00FF00u);
    EXPECT_EQ(colours.CellColour(0, 12), 0xFF0000u);
    EXPECT_EQ(colours.CellColour(1, 17), 0xFF0000u);
    EXPECT_EQ(colours.CellColour(2, 8), 0u);
    // Columns beyond the picture repeat the last cell read, (17, 5): black.
    EXPECT_EQ(colours.CellColour(0, 20), 0u);
  }
  {
    SCOPED_TRACE("a red window over the whole screen");
    ColourWindow red(server.Display(), 0, 0, 1920, 1080, 0xFF0000);
    ASSERT_TRUE(red.Shown());
    colours.BeginFrame(6, 21);
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 21; ++c) ASSERT_EQ(colours.CellColour(r, c), 0x0000FFu) << r << "," << c;
    }
    EXPECT_TRUE(WalkKeyGrid(keyboard, [&](int r, int c) { return colours.CellColour(r, c); }).lit);
  }
}

}  // namespace
