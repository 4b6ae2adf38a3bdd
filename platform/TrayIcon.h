#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// The program's icon in the desktop's tray (notification area), with its
// tooltip and its menu.
class TrayIcon {
 public:
  struct MenuEntry {
    int command = 0;
    std::string text;
  };
  // Pixels row by row, 0xAARRGGBB.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
  };
  // Called on the tray's own thread: the user clicked the icon, or chose a
  // menu entry. A handler may call the tray back (SetMenu, Remove); Remove
  // from another thread waits for a handler that is running.
  struct Handlers {
    std::function<void()> activate;
    std::function<void(int command)> menu;
  };

  virtual ~TrayIcon() = default;
  // Shows the icon. False, with LastError, when it cannot be offered at all
  // (no session bus). Showing it again replaces icon, tooltip, menu and
  // handlers.
  virtual bool Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
                    Handlers handlers) = 0;
  // New menu texts (the language changed); the host is told.
  virtual void SetMenu(const std::vector<MenuEntry>& menu) = 0;
  // Takes the icon away; no handler runs once this returns. Safe to call
  // twice and without Show.
  virtual void Remove() = 0;
  // Whether the desktop shows tray icons now (a tray host is there to show
  // this one). Without one, hiding the window would leave nothing to click.
  virtual bool HostPresent() = 0;
  virtual std::string LastError() const = 0;
};

}  // namespace platform
