#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace platform::sim {

// Records the addresses it was asked to open and the programs it was asked
// to start.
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
  bool Start(const std::string& program) override {
    std::lock_guard<std::mutex> guard(m_lock);
    m_started.push_back(program);
    return !program.empty();
  }
  std::vector<std::string> Started() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_started;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_opened;
  std::vector<std::string> m_started;
};

}  // namespace platform::sim
