#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/TrayIcon.h"

namespace platform::sim {

// A tray that records what it was asked to show, for tests and the demo.
// Click and Choose play the user: they run the handlers on the caller's
// thread, outside the lock, so a handler may call back into the tray.
// Remove therefore does not wait for a handler another thread is running.
class SimTrayIcon : public TrayIcon {
 public:
  bool Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
            Handlers handlers) override;
  void SetMenu(const std::vector<MenuEntry>& menu) override;
  void Remove() override;
  bool HostPresent() override;
  std::string LastError() const override;

  // Whether a tray host is there (true at first).
  void SetHostPresent(bool present);
  // Non-empty: there is no session bus, and Show fails with this text.
  void SetUnavailable(std::string error);

  // A click on the icon; false when it is not shown.
  bool Click();
  // The menu entry with this command chosen; false when the icon is not
  // shown or its menu has no such entry.
  bool Choose(int command);

  bool IsShown() const;
  int IconWidth() const;
  int IconHeight() const;
  std::string ToolTip() const;
  std::vector<MenuEntry> Menu() const;
  // How often the menu's texts were replaced while shown.
  int MenuUpdates() const;

 private:
  mutable std::mutex m_lock;
  bool m_shown = false;
  bool m_hostPresent = true;
  std::string m_unavailable;
  std::string m_error;
  Image m_icon;
  std::string m_tooltip;
  std::vector<MenuEntry> m_menu;
  Handlers m_handlers;
  int m_menuUpdates = 0;
};

}  // namespace platform::sim
