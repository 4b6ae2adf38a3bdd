#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

// What callbacks on other threads hand to a test, in the order they came,
// with a wait for them that gives up after a generous deadline.
template <typename T>
class Inbox {
 public:
  void Put(T item) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_items.push_back(std::move(item));
    m_changed.notify_all();
  }
  // Waits until `count` items came; false when they did not in ten seconds.
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_items.size() >= count; });
  }
  std::vector<T> Items() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_items;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<T> m_items;
};
