#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/TrayIcon.h"

struct sd_bus;
struct sd_bus_slot;

namespace platform {

// The tray icon as a StatusNotifierItem on the session bus (sd-bus), with its
// menu as a com.canonical.dbusmenu object. Show() exports both objects under a
// name of the item's own and hands that name to the StatusNotifierWatcher;
// when no watcher runs yet (the tray usually starts after the programs of a
// login) the item stays exported and registers as soon as one appears.
//
// One thread of its own ("Tray") reads the bus and runs the handlers, outside
// the lock, so a handler may call SetMenu, HostPresent, Show or Remove. Every
// sd-bus call, from any thread, is made under one lock: sd-bus objects are
// not thread-safe. The object must not be destroyed from its own handler.
//
// The caller's thread (a window's) never waits for the bus: every call made
// on it is sent without waiting, and answered on the tray's thread. That
// thread follows the watcher (whether its name has an owner, and whether
// that owner has a host registered), and HostPresent answers from what it
// has heard so far. The thread runs from the first Show or HostPresent on,
// until Remove.
class SdBusTrayIcon : public TrayIcon {
 public:
  // `busAddress`: a D-Bus address ("unix:path=/run/user/1000/bus"); empty for
  // the user's session bus (DBUS_SESSION_BUS_ADDRESS, or the user's runtime
  // folder).
  explicit SdBusTrayIcon(std::string busAddress = {});
  ~SdBusTrayIcon() override;
  SdBusTrayIcon(const SdBusTrayIcon&) = delete;
  SdBusTrayIcon& operator=(const SdBusTrayIcon&) = delete;

  bool Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
            Handlers handlers) override;
  void SetMenu(const std::vector<MenuEntry>& menu) override;
  void Remove() override;
  // False until the tray's thread has heard from the bus and the watcher;
  // a watcher that does not answer counts as none.
  bool HostPresent() override;
  std::string LastError() const override;

  // The bus name the item is exported under while shown; empty otherwise.
  std::string BusName() const;

  // Hosts show a tooltip in one small box; longer texts are cut.
  static constexpr size_t kToolTipCharacters = 127;

 private:
  // What a call from the bus asks of the handlers, run once the lock is
  // released.
  struct Action {
    bool activate = false;
    int command = 0;
  };

  // Connects and starts the thread, unless both are there; m_control held.
  bool Start();

  // All of these run with m_lock held.
  bool Connect();
  // Starts following the watcher and its hosts.
  bool Follow();
  void AskForHost();
  // Forgets what the last watcher said; asks the new one, if any.
  void WatcherChanged(bool present);
  bool Export();
  // Drops the objects Export made; the bus stays.
  void Unexport();
  void RegisterWithWatcher();
  void Update(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu, Handlers handlers);
  void EmitChanged(bool everything);
  // Unregisters the objects, releases the name and closes the bus; the
  // thread is not processing the bus (it has ended, or this is it).
  void Teardown();

  void SetError(std::string text);
  // Makes the thread look at the bus again: another thread used it, and may
  // have queued a message to write or read one the thread has not seen.
  void Wake() const;
  void Run();
  void Dispatch(const std::vector<Action>& actions);
  // Whether the caller is this icon's own thread (a handler).
  bool OnTrayThread() const;
  // Ends the thread (if any) and drops the bus; m_control held.
  void Stop();

  // sd-bus's callbacks, defined beside the code.
  struct Callbacks;
  friend struct Callbacks;

  const std::string m_address;
  int m_wakeFd = -1;
  std::mutex m_control;  // Show, HostPresent and Remove from outside the thread, one at a time
  std::thread m_thread;  // m_control

  mutable std::mutex m_lock;  // the bus and everything below
  sd_bus* m_bus = nullptr;
  sd_bus_slot* m_itemSlot = nullptr;
  sd_bus_slot* m_menuSlot = nullptr;
  sd_bus_slot* m_nameSlot = nullptr;        // the name request's pending reply
  sd_bus_slot* m_watcherSlot = nullptr;     // the watcher's arrival and departure
  sd_bus_slot* m_hostSlots[2] = {};         // hosts registering and leaving
  sd_bus_slot* m_ownerQuerySlot = nullptr;  // whether a watcher is there already
  sd_bus_slot* m_hostQuerySlot = nullptr;   // whether the watcher has a host
  sd_bus_slot* m_registerSlot = nullptr;    // the registration's pending reply
  bool m_stopping = false;                  // Remove has begun; the thread ends at its next look
  bool m_shown = false;                     // the objects are exported (the bus may since have gone)
  bool m_watcherPresent = false;            // as last heard on this connection
  bool m_hostRegistered = false;            // as the present watcher last said
  std::string m_name;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  std::vector<uint8_t> m_iconBytes;  // ARGB32 in network byte order, as hosts read it
  std::string m_title;
  std::vector<MenuEntry> m_menu;
  Handlers m_handlers;
  uint32_t m_revision = 0;
  std::vector<Action> m_actions;  // filled while the thread processes the bus

  mutable std::mutex m_errorLock;
  std::string m_error;
};

// The tooltip as hosts get it: valid UTF-8 (a broken byte becomes U+FFFD) and
// at most SdBusTrayIcon::kToolTipCharacters characters.
std::string ShortenToolTip(std::string_view text);

}  // namespace platform
