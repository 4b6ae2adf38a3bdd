/*
 * Reads a libevdev node dry, switching to sync reads when libevdev reports dropped events and back
 * once the resync is drained, and checks libevdev's stored key state for any held key or button.
 */
#include "platform/linux/EvdevEvents.h"

#include <libevdev/libevdev.h>

#include <cerrno>

namespace platform {

bool ReadEvdevEvents(libevdev* device, const std::function<void(const input_event&)>& onEvent) {
  input_event event;
  unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
  int status;
  while ((status = libevdev_next_event(device, flag, &event)) >= 0 || status == -EAGAIN) {
    if (status == -EAGAIN) {
      // The end of a resynchronisation; then of what was waiting.
      if (flag == LIBEVDEV_READ_FLAG_NORMAL) break;
      flag = LIBEVDEV_READ_FLAG_NORMAL;
      continue;
    }
    if (status == LIBEVDEV_READ_STATUS_SYNC) flag = LIBEVDEV_READ_FLAG_SYNC;
    onEvent(event);
  }
  // Any other negative status ends the read but reports the device as still there; only -ENODEV
  // counts as gone.
  return status != -ENODEV;
}

bool AnyEvdevKeyHeld(const libevdev* device) {
  for (unsigned code = 0; code <= KEY_MAX; ++code) {
    if (libevdev_get_event_value(device, EV_KEY, code) != 0) return true;
  }
  return false;
}

}  // namespace platform
