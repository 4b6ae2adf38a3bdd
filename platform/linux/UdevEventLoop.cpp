/*
 * Runs one thread's wait over three kinds of descriptor: an eventfd other threads write to through
 * Wake, a udev netlink monitor filtered to one subsystem, and whatever the owner adds each round.
 * Open builds the context, the monitor and the eventfd in that order, and any failure goes through
 * Close, so a half-built loop is never kept. Run rebuilds the poll list every round with the
 * eventfd at index 0, the monitor at index 1 and the owner's descriptors after them, then hands
 * each on to its handler.
 */
#include "platform/linux/UdevEventLoop.h"

#include <libudev.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

UdevEventLoop::~UdevEventLoop() { Close(); }

UdevEventLoop::Failure UdevEventLoop::Open(const char* subsystem) {
  // Closing first means Open on an already open loop frees the old context, monitor and eventfd
  // instead of leaking them.
  Close();
  m_udev = udev_new();
  if (!m_udev) return Failure::kUdev;
  m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
  if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, subsystem, nullptr) < 0 ||
      udev_monitor_enable_receiving(m_monitor) < 0) {
    Close();
    return Failure::kMonitor;
  }
  m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wakeFd < 0) {
    // close() inside Close may overwrite errno, so the eventfd error is saved and put back; the
    // header promises errno for kWakeUp.
    const int error = errno;
    Close();
    errno = error;
    return Failure::kWakeUp;
  }
  return Failure::kNone;
}

void UdevEventLoop::Close() {
  // Each member is reset after it is freed, so a second Close does nothing and IsOpen turns false.
  if (m_wakeFd >= 0) close(m_wakeFd);
  m_wakeFd = -1;
  if (m_monitor) udev_monitor_unref(m_monitor);
  m_monitor = nullptr;
  if (m_udev) udev_unref(m_udev);
  m_udev = nullptr;
}

void UdevEventLoop::Wake() const {
  const uint64_t one = 1;
  // Each write adds 1 to the eventfd counter, and a single read clears the whole count, which is
  // why several Wakes look like one.
  [[maybe_unused]] ssize_t ignored = write(m_wakeFd, &one, sizeof one);
}

bool UdevEventLoop::Run(const Handlers& handlers) {
  const int monitorFd = udev_monitor_get_fd(m_monitor);
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({m_wakeFd, POLLIN, 0});
    fds.push_back({monitorFd, POLLIN, 0});
    if (handlers.fds) handlers.fds(fds);
    // An infinite timeout; only a wake-up, a monitor event or an owner's descriptor ends the wait,
    // and EINTR just retries.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (fds[0].revents) {
      uint64_t count;
      // The read resets the counter to zero, so a Wake made before the wait stays pending until
      // exactly this point.
      [[maybe_unused]] ssize_t ignored = read(m_wakeFd, &count, sizeof count);
      // Without a woken handler, the first wake-up ends Run with true.
      if (!handlers.woken || !handlers.woken()) return true;
    }
    // The owner's descriptors are read before a device event is handled,
    // which may close some of them: what poll saw still belongs to them.
    const std::span<const pollfd> owners(fds.begin() + 2, fds.end());
    if (handlers.ready && std::any_of(owners.begin(), owners.end(), [](const pollfd& fd) { return fd.revents != 0; })) {
      handlers.ready(owners);
    }
    if (fds[1].revents) {
      // A null device is skipped; the loop goes straight back to waiting.
      if (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        if (handlers.device) handlers.device(device);
        udev_device_unref(device);
      }
    }
  }
}

}  // namespace platform
