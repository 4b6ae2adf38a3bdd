#include "base/PacedThread.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace {

// Linux keeps 15 bytes of a thread's name; a longer one is refused whole.
constexpr size_t kThreadNameBytes = 15;

}  // namespace

PacedThread::PacedThread(std::string name, Clock::duration period) : m_name(std::move(name)), m_period(period) {}

PacedThread::~PacedThread() { Stop(); }

bool PacedThread::Start(Step step) {
  // On the loop's own thread a loop runs already; refusing before the lock
  // also keeps a step from waiting on a Stop that holds it while it waits
  // for that very step.
  if (!step || IsLoopThread()) return false;
  std::lock_guard<std::mutex> control(m_controlLock);
  if (m_thread.joinable()) return false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_period <= Clock::duration::zero()) return false;
    m_stopping = false;
    m_woken = false;
    m_running = true;
  }
  m_step = std::move(step);
  try {
    m_thread = std::thread(&PacedThread::Run, this);
  } catch (const std::system_error&) {
    // The system has no thread left to give.
    m_step = nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    m_running = false;
    return false;
  }
  return true;
}

bool PacedThread::Stop() {
  // Joining its own thread would never return.
  if (IsLoopThread()) return false;
  std::lock_guard<std::mutex> control(m_controlLock);
  if (!m_thread.joinable()) return true;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
  m_loopId = std::thread::id();
  // What the step holds (often its owner's this) is let go with the thread.
  m_step = nullptr;
  std::lock_guard<std::mutex> guard(m_lock);
  m_running = false;
  return true;
}

bool PacedThread::IsRunning() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_running;
}

bool PacedThread::IsLoopThread() const { return m_loopId.load() == std::this_thread::get_id(); }

void PacedThread::Wake() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running) return;
    m_woken = true;
  }
  m_wake.notify_all();
}

bool PacedThread::SetPeriod(Clock::duration period) {
  if (period <= Clock::duration::zero()) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  m_period = period;
  return true;
}

PacedThread::Clock::duration PacedThread::Period() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_period;
}

PacedThread::Clock::time_point PacedThread::NextDeadline(Clock::time_point previous, Clock::duration period,
                                                         Clock::time_point now) {
  if (period <= Clock::duration::zero()) return now;
  Clock::time_point next = previous + period;
  if (next < now) {
    // Catching up on the deadlines that passed would run a burst of steps
    // with nothing new to do; the pace goes on from the first one ahead.
    const auto periodsLate = (now - next + period - Clock::duration(1)) / period;
    next += periodsLate * period;
  }
  return next;
}

void PacedThread::Run() {
  m_loopId = std::this_thread::get_id();
  pthread_setname_np(pthread_self(), m_name.substr(0, kThreadNameBytes).c_str());
  std::unique_lock<std::mutex> lock(m_lock);
  Clock::time_point deadline = Clock::now();
  while (!m_stopping) {
    // A Wake from here on asks for a step that comes after this one.
    m_woken = false;
    lock.unlock();
    m_step();
    lock.lock();
    deadline = NextDeadline(deadline, m_period, Clock::now());
    // Stop and Wake end the wait at once.
    if (m_wake.wait_until(lock, deadline, [this] { return m_stopping || m_woken; }) && !m_stopping) {
      deadline = Clock::now();
    }
  }
}
