#pragma once

#include <functional>
#include <string>

namespace platform {

// Follows HID interfaces appearing and disappearing.
class HotplugMonitor {
 public:
  enum class Event { kArrival, kRemoval };
  // Gets the event and the canonical identity of the interface (see
  // CanonicalInterfaceIdentity). Called on a thread of the monitor's own.
  using Callback = std::function<void(Event event, const std::string& identity)>;

  virtual ~HotplugMonitor() = default;
  // Starts delivering events; false when the system's notifications are not
  // available (the program then only sees keyboards present at a refresh).
  virtual bool Start(Callback callback) = 0;
  // Stops delivering; no callback runs after Stop returns.
  virtual void Stop() = 0;
};

}  // namespace platform
