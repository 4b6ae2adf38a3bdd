/*
 * Runs periodic timers, each on its own thread that sleeps to monotonic deadlines and calls the
 * OnMTimer hooks until stopped. SetTimer puts a shared Running record in this object's m_timers
 * under m_lock and in a process-wide id-to-owner map under g_registryLock, which GetFSTimer reads.
 * The KillTimer overloads take records out under m_lock and then call Stop outside it. Stop raises
 * the flag, wakes the thread, unregisters the id and joins or detaches the thread. The destructor
 * kills every timer left.
 */
#include "RKTimer.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>

// Shared between the owner's list and the timer's thread through shared_ptr, so the thread's copy
// keeps it alive after it leaves m_timers.
struct RKTimer::Running {
  UINT id = 0;
  std::string name;
  int appFlag = 0;
  UINT elapseMs = 1;
  std::atomic<bool> stop{false};
  std::mutex wakeLock;
  std::condition_variable wake;
  std::thread thread;
};

namespace {

std::mutex g_registryLock;
std::map<UINT, RKTimer*> g_owners;
std::atomic<UINT> g_nextId{1};

// Input nanoseconds are below one second and the added part is too, so one carry is enough:
// 900000000 ns plus 250 ms gives 1150000000, which becomes one more second and 150000000 ns.
timespec AddMs(timespec t, UINT ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

}  // namespace

RKTimer::RKTimer() = default;

RKTimer::~RKTimer() { KillTimer(); }

UINT RKTimer::SetTimer(UINT elapseMs, const std::string& name, int appFlag) {
  auto timer = std::make_shared<Running>();
  // Skips 0 when the counter wraps, so 0 never names a timer.
  timer->id = g_nextId++;
  if (timer->id == 0) timer->id = g_nextId++;
  timer->name = name;
  timer->appFlag = appFlag;
  // A zero period becomes 1 ms.
  timer->elapseMs = std::max<UINT>(1, elapseMs);
  {
    std::lock_guard<std::mutex> guard(g_registryLock);
    g_owners[timer->id] = this;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_timers.push_back(timer);
  }
  // The thread waits for its own std::thread to be stored, so that a tick
  // that kills its timer reads a finished handle.
  std::unique_lock<std::mutex> starting(timer->wakeLock);
  timer->thread = std::thread([this, timer] {
    { std::lock_guard<std::mutex> started(timer->wakeLock); }
    timespec next {};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!timer->stop) {
      next = AddMs(next, timer->elapseMs);
      // Sleep to an absolute deadline so the period does not drift; Kill
      // interrupts the wait through the condition variable.
      {
        std::unique_lock<std::mutex> guard(timer->wakeLock);
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t waitNs = (next.tv_sec - now.tv_sec) * 1000000000LL + (next.tv_nsec - now.tv_nsec);
        // The predicate ends the wait early once Stop has set the flag.
        if (waitNs > 0) timer->wake.wait_for(guard, std::chrono::nanoseconds(waitNs), [&] { return timer->stop.load(); });
        // When the deadline is already more than one period past, for example 25 ms late on a 10
        // ms period, the schedule restarts from now instead of firing catch-up ticks back to back.
        if (waitNs < -int64_t{timer->elapseMs} * 1000000LL) clock_gettime(CLOCK_MONOTONIC, &next);  // fell behind
      }
      if (timer->stop) break;
      OnMTimer(timer->id);
      // The named hook runs only for app timers and is skipped when the first hook stopped the
      // timer.
      if (timer->appFlag && !timer->stop) OnMTimer(timer->id, timer->name);
    }
  });
  starting.unlock();
  return timer->id;
}

void RKTimer::Stop(std::shared_ptr<Running> timer) {
  {
    std::lock_guard<std::mutex> guard(timer->wakeLock);
    // Setting the flag under wakeLock means it cannot slip in between the thread's predicate check
    // and the start of its wait.
    timer->stop = true;
  }
  timer->wake.notify_all();
  {
    std::lock_guard<std::mutex> guard(g_registryLock);
    g_owners.erase(timer->id);
  }
  if (!timer->thread.joinable()) return;
  // A tick that kills its own timer cannot wait for itself.
  if (timer->thread.get_id() == std::this_thread::get_id()) {
    timer->thread.detach();
  } else {
    timer->thread.join();
  }
}

bool RKTimer::KillTimer(UINT id) {
  std::shared_ptr<Running> found;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](auto& t) { return t->id == id; });
    if (it == m_timers.end()) return false;
    found = *it;
    m_timers.erase(it);
  }
  Stop(found);
  return true;
}

bool RKTimer::KillTimer(const std::string& name) {
  std::vector<std::shared_ptr<Running>> found;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      if ((*it)->name == name) {
        found.push_back(*it);
        it = m_timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Stopping happens after m_lock is released, so a tick that queries this object while it is
  // being joined does not block on that lock.
  for (auto& timer : found) Stop(timer);
  return !found.empty();
}

void RKTimer::KillTimer() {
  std::vector<std::shared_ptr<Running>> all;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Swapping empties the list in one step under the lock.
    all.swap(m_timers);
  }
  for (auto& timer : all) Stop(timer);
}

bool RKTimer::GetTimerIsRun(UINT id) {
  std::lock_guard<std::mutex> guard(m_lock);
  return std::any_of(m_timers.begin(), m_timers.end(), [&](auto& t) { return t->id == id; });
}

bool RKTimer::GetTimerIsRun(const std::string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  return std::any_of(m_timers.begin(), m_timers.end(), [&](auto& t) { return t->name == name; });
}

std::string RKTimer::GetTimerName(UINT id) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& timer : m_timers) {
    if (timer->id == id) return timer->name;
  }
  return {};
}

bool RKTimer::IsAppTimer(UINT id) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& timer : m_timers) {
    if (timer->id == id) return timer->appFlag != 0;
  }
  return false;
}

// Returns nullptr once the timer is stopped or for an id never issued.
RKTimer* RKTimer::GetFSTimer(UINT id) {
  std::lock_guard<std::mutex> guard(g_registryLock);
  auto found = g_owners.find(id);
  return found == g_owners.end() ? nullptr : found->second;
}

void RKTimer::OnMTimer(UINT, const std::string&) {}

void RKTimer::OnMTimer(UINT) {}
