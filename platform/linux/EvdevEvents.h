#pragma once

#include <linux/input.h>

#include <functional>

struct libevdev;

namespace platform {

// Reads every event a node has waiting, resynchronising after events the
// kernel dropped (the resync's events come too), and hands each to
// `onEvent`. False when the device is gone.
bool ReadEvdevEvents(libevdev* device, const std::function<void(const input_event&)>& onEvent);

// Whether the node's key state (as libevdev last read it) shows any key or
// button down.
bool AnyEvdevKeyHeld(const libevdev* device);

}  // namespace platform
