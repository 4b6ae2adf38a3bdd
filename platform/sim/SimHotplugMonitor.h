#pragma once

#include <mutex>
#include <string>

#include "platform/HotplugMonitor.h"

namespace platform::sim {

// Hot-plug events a test or the demo delivers by hand, on the caller's
// thread.
class SimHotplugMonitor : public HotplugMonitor {
 public:
  bool Start(Callback callback) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = std::move(callback);
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_callback = nullptr;
  }
  // Delivers an event when the monitor runs; false otherwise.
  bool Deliver(Event event, const std::string& identity) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_callback) return false;
    m_callback(event, identity);
    return true;
  }

 private:
  std::mutex m_lock;
  Callback m_callback;
};

}  // namespace platform::sim
