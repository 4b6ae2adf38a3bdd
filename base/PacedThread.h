#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A thread of its own that runs one step at a steady pace: the first step at
// once, every later one on a deadline one period after the deadline before
// it, on the monotonic clock. Deadlines are absolute, so the time a step
// takes does not stretch the pace. A step that overruns one or more
// deadlines is followed at the first deadline still ahead: the missed ones
// are skipped, never made up in a burst.
//
// Threads: every method may be called from any thread, Start and Stop also
// from several at once. From the loop's own step only Wake, SetPeriod,
// Period, IsRunning and IsLoopThread work: a step cannot wait for its own
// thread to end, so Start and Stop called there refuse (false) instead of
// hanging. For the same reason the owner must not destroy a PacedThread from
// its step (its thread would still run; std::thread then ends the program).
class PacedThread {
 public:
  using Clock = std::chrono::steady_clock;
  using Step = std::function<void()>;

  // `name` names the thread for debuggers, `top` and profilers (at most 15
  // bytes are kept).
  PacedThread(std::string name, Clock::duration period);
  // Stops the thread.
  ~PacedThread();
  PacedThread(const PacedThread&) = delete;
  PacedThread& operator=(const PacedThread&) = delete;

  // Starts the thread running `step`. False, and nothing started, while a
  // thread runs already, on the loop's own thread, for an empty step or while
  // the period is not positive.
  bool Start(Step step);
  // Ends the loop after the step it is in (a waiting loop at once) and waits
  // for the thread. True when no thread runs afterwards, also when none ran;
  // false, and nothing done, on the loop's own thread.
  bool Stop();
  // True from Start until Stop has waited for the thread.
  bool IsRunning() const;
  bool IsLoopThread() const;

  // The next step runs at once instead of on its deadline (right after the
  // current one when a step runs now), and the deadlines that follow count
  // from it. Nothing happens while no thread runs.
  void Wake();

  // The pace from the next deadline on. False, and nothing changed, for a
  // period that is not positive.
  bool SetPeriod(Clock::duration period);
  Clock::duration Period() const;

  // The deadline that follows `previous` at `period`: previous + period, or
  // when `now` is past that (the step overran), the first of
  // previous + k × period that is not before `now`.
  static Clock::time_point NextDeadline(Clock::time_point previous, Clock::duration period, Clock::time_point now);

 private:
  void Run();

  const std::string m_name;

  // Start and Stop, one at a time. The step is set before the thread starts
  // and cleared after it ended, so the thread reads it without a lock.
  std::mutex m_controlLock;
  std::thread m_thread;
  Step m_step;
  std::atomic<std::thread::id> m_loopId{};

  mutable std::mutex m_lock;  // what the loop and the callers share
  std::condition_variable m_wake;
  Clock::duration m_period;
  bool m_running = false;
  bool m_stopping = false;
  bool m_woken = false;
};
