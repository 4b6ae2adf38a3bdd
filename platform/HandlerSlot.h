#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace platform {

// A handler that threads of an implementation call while its owner may
// replace it at any time. Set returns only when no handler set before is
// running any more, so the owner may destroy what the old one touched right
// after Set(nullptr). A handler may call Set itself: that Set does not wait
// for its own call. A handler must never wait for a thread that may be in
// Set.
class HandlerSlot {
 public:
  void Set(std::function<void()> handler);
  // Runs the handler on this thread, outside the lock; false when none is set.
  bool Call();

 private:
  std::mutex m_lock;
  std::condition_variable m_returned;
  std::function<void()> m_handler;
  uint64_t m_version = 0;                        // counts the handlers set
  std::multimap<std::thread::id, uint64_t> m_calls;  // calls running: their thread and handler version
};

}  // namespace platform
