/*
 * Starts a private Xvfb with posix_spawnp and learns the display it picked from a pipe it writes
 * to, so m_display stays empty when spawning fails or Xvfb exits without reporting. The destructor
 * ends that Xvfb with SIGTERM and reaps it. PaintScreen opens a separate Xlib connection, fills a
 * rectangle on the root window and waits for the server to process it before closing.
 */
#include "support/PrivateXServer.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrivateXServer::PrivateXServer(const std::string& size) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  // Xvfb writes the display number it took to this descriptor once it
  // accepts connections, so no fixed number can clash with another server.
  std::string fd = std::to_string(pipeFds[1]), screenSize = size;
  // posix_spawnp takes an array of non-const char pointers, so the arguments are writable local
  // arrays rather than string literals.
  char xvfb[] = "Xvfb", displayFd[] = "-displayfd", screen[] = "-screen", zero[] = "0", noReset[] = "-noreset",
       noListen[] = "-nolisten", tcp[] = "tcp";
  char* argv[] = {xvfb, displayFd, fd.data(), screen, zero, screenSize.data(), noReset, noListen, tcp, nullptr};
  if (posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, argv, environ) != 0) {
    m_pid = 0;
    close(pipeFds[0]);
    close(pipeFds[1]);
    return;
  }
  // The parent drops its write end so that, once Xvfb also closes or exits, the read below sees
  // end of file instead of blocking forever.
  close(pipeFds[1]);
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (!number.empty()) m_display = ":" + number;
}

PrivateXServer::~PrivateXServer() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  // Waiting reaps the process, so no zombie outlives the object.
  waitpid(m_pid, nullptr, 0);
}

bool PaintScreen(const std::string& display, int x, int y, int width, int height, unsigned long rgb) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  const Window root = DefaultRootWindow(connection);
  GC gc = XCreateGC(connection, root, 0, nullptr);
  XSetForeground(connection, gc, rgb);
  XFillRectangle(connection, root, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync blocks until the server has handled the fill, so the paint is done when this returns
  // true.
  XSync(connection, False);
  XFreeGC(connection, gc);
  XCloseDisplay(connection);
  return true;
}
