#pragma once

#include <mutex>

// Holds the store's lock for one scope. A null lock makes it a no-op. The
// lock is recursive, so an operation that calls another does not deadlock.
class StoreLock {
 public:
  explicit StoreLock(std::recursive_mutex* lock) : m_lock(lock) {
    if (m_lock) m_lock->lock();
  }
  ~StoreLock() {
    if (m_lock) m_lock->unlock();
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  std::recursive_mutex* m_lock;
};
