#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace platform::sim {

// Records the addresses it was asked to open.
class SimShell : public Shell {
 public:
  bool Open(const std::string& address) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_opened.push_back(address);
    return !address.empty();
  }
  std::vector<std::string> Opened() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_opened;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_opened;
};

}  // namespace platform::sim
