/*
 * Plays a system tray in memory: Show stores icon, tooltip, menu and handlers, SetMenu and Remove
 * change them, and Click and Choose act as the user by copying a handler under the lock and
 * calling it after release. SetHostPresent and SetUnavailable steer what HostPresent reports and
 * whether Show succeeds.
 */
#include "platform/sim/SimTrayIcon.h"

#include <algorithm>
#include <utility>

namespace platform::sim {

bool SimTrayIcon::Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
                       Handlers handlers) {
  std::lock_guard lock(m_lock);
  // While an unavailable text is set, Show keeps none of its arguments and only copies the text
  // into LastError.
  if (!m_unavailable.empty()) {
    m_error = m_unavailable;
    return false;
  }
  m_shown = true;
  m_icon = icon;
  m_tooltip = tooltip;
  m_menu = menu;
  m_handlers = std::move(handlers);
  return true;
}

void SimTrayIcon::SetMenu(const std::vector<MenuEntry>& menu) {
  std::lock_guard lock(m_lock);
  m_menu = menu;
  // Menus set while hidden are stored but not counted; e.g. SetMenu before Show leaves MenuUpdates
  // at 0.
  if (m_shown) ++m_menuUpdates;
}

void SimTrayIcon::Remove() {
  std::lock_guard lock(m_lock);
  m_shown = false;
  // A later Show must supply new handlers; a Click already past its copy still runs the old one.
  m_handlers = {};
}

bool SimTrayIcon::HostPresent() {
  std::lock_guard lock(m_lock);
  // An unavailable text hides the host even while SetHostPresent(true) holds.
  return m_hostPresent && m_unavailable.empty();
}

std::string SimTrayIcon::LastError() const {
  std::lock_guard lock(m_lock);
  return m_error;
}

void SimTrayIcon::SetHostPresent(bool present) {
  std::lock_guard lock(m_lock);
  m_hostPresent = present;
}

void SimTrayIcon::SetUnavailable(std::string error) {
  std::lock_guard lock(m_lock);
  m_unavailable = std::move(error);
}

bool SimTrayIcon::Click() {
  std::function<void()> activate;
  {
    std::lock_guard lock(m_lock);
    if (!m_shown) return false;
    // A copy, so the handler runs after the lock is released and a Remove during the call does not
    // destroy it.
    activate = m_handlers.activate;
  }
  if (activate) activate();
  return true;
}

bool SimTrayIcon::Choose(int command) {
  std::function<void(int)> menu;
  {
    std::lock_guard lock(m_lock);
    const bool listed =
        std::any_of(m_menu.begin(), m_menu.end(), [&](const MenuEntry& entry) { return entry.command == command; });
    if (!m_shown || !listed) return false;
    menu = m_handlers.menu;
  }
  if (menu) menu(command);
  return true;
}

bool SimTrayIcon::IsShown() const {
  std::lock_guard lock(m_lock);
  return m_shown;
}

int SimTrayIcon::IconWidth() const {
  std::lock_guard lock(m_lock);
  return m_icon.width;
}

int SimTrayIcon::IconHeight() const {
  std::lock_guard lock(m_lock);
  return m_icon.height;
}

std::string SimTrayIcon::ToolTip() const {
  std::lock_guard lock(m_lock);
  return m_tooltip;
}

std::vector<TrayIcon::MenuEntry> SimTrayIcon::Menu() const {
  std::lock_guard lock(m_lock);
  return m_menu;
}

int SimTrayIcon::MenuUpdates() const {
  std::lock_guard lock(m_lock);
  return m_menuUpdates;
}

}  // namespace platform::sim
