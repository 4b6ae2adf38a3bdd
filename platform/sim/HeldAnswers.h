#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace platform::sim {

// The answers of a simulated dialog a test keeps "open": while holding, the
// callbacks wait here until the test takes them to answer them. Any thread.
template <typename Done>
class HeldAnswers {
 public:
  void Hold(bool hold) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hold = hold;
  }
  // Keeps `done` while holding and says so; false: answer it now.
  bool Keep(Done& done) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_hold) return false;
    m_held.push_back(std::move(done));
    return true;
  }
  size_t Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_held.size();
  }
  // Every callback kept, in the order they came; none is kept afterwards.
  std::vector<Done> Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::exchange(m_held, {});
  }

 private:
  mutable std::mutex m_lock;
  bool m_hold = false;
  std::vector<Done> m_held;
};

}  // namespace platform::sim
