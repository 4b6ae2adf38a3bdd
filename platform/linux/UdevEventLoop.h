#pragma once

#include <poll.h>

#include <functional>
#include <span>
#include <vector>

struct udev;
struct udev_device;
struct udev_monitor;

namespace platform {

// The sleep of a thread that follows udev: the udev context, a monitor of
// one subsystem, a descriptor other threads write to wake the thread, and
// whatever descriptors of its own the owner adds for each wait.
//
// Open, Close and Udev belong to the owner while no thread runs the loop;
// Wake may be called from any thread while the loop is open.
class UdevEventLoop {
 public:
  // What Open could not make.
  enum class Failure { kNone, kUdev, kMonitor, kWakeUp };

  struct Handlers {
    // Appends the owner's descriptors to wait on; asked before each wait,
    // so a descriptor closed since is not waited on.
    std::function<void(std::vector<pollfd>& fds)> fds;
    // The loop was woken (any number of Wakes since the last call count as
    // one). False ends Run; without it, a wake-up always does.
    std::function<bool()> woken;
    // Some of the owner's descriptors have something: those `fds` added,
    // with `revents` filled in.
    std::function<void(std::span<const pollfd> fds)> ready;
    // A device the monitor reported; released when this returns.
    std::function<void(udev_device* device)> device;
  };

  UdevEventLoop() = default;
  ~UdevEventLoop();
  UdevEventLoop(const UdevEventLoop&) = delete;
  UdevEventLoop& operator=(const UdevEventLoop&) = delete;

  // Listening starts here, so an owner that then looks at what is present
  // misses nothing plugged in between. On failure nothing is kept, and for
  // kWakeUp errno says why.
  Failure Open(const char* subsystem);
  // Frees everything; no thread runs the loop.
  void Close();
  bool IsOpen() const { return m_wakeFd >= 0; }
  // The context the monitor's devices come from, for looking at what is
  // present; null while closed.
  udev* Udev() const { return m_udev; }

  // Makes Run call `woken`; a Wake before Run starts waiting is kept.
  void Wake() const;

  // Waits and dispatches until `woken` says to end (true), or the wait
  // itself fails (false, with errno set). Each round hands on, in this
  // order: the wake-up, the owner's descriptors, one device event.
  bool Run(const Handlers& handlers);

 private:
  udev* m_udev = nullptr;
  udev_monitor* m_monitor = nullptr;
  int m_wakeFd = -1;
};

}  // namespace platform
