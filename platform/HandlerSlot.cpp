#include "platform/HandlerSlot.h"

#include <algorithm>
#include <utility>

namespace platform {

void HandlerSlot::Set(std::function<void()> handler) {
  std::unique_lock<std::mutex> guard(m_lock);
  // The old handler leaves with the parameter, after the lock: whatever it
  // holds may call back in as it goes. Calls run copies of their own.
  std::swap(m_handler, handler);
  const uint64_t version = ++m_version;
  const std::thread::id self = std::this_thread::get_id();
  // Only calls of older handlers are waited for, so calls that keep coming
  // cannot hold the caller.
  m_returned.wait(guard, [&] {
    return std::all_of(m_calls.begin(), m_calls.end(),
                       [&](const auto& call) { return call.first == self || call.second >= version; });
  });
}

bool HandlerSlot::Call() {
  std::function<void()> handler;
  std::multimap<std::thread::id, uint64_t>::iterator call;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_handler) return false;
    handler = m_handler;
    call = m_calls.emplace(std::this_thread::get_id(), m_version);
  }
  handler();
  // What the handler holds goes before a waiting Set returns.
  handler = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.erase(call);
  }
  m_returned.notify_all();
  return true;
}

}  // namespace platform
