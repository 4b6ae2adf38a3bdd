#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Starts programs without a shell and waits for each to end on a thread of
// its own, so the thread that starts them (the window's) never waits.
//
// Each child has one thread that polls its pidfd (readable once the child
// ended), its standard output when that is captured, and a wake-up
// descriptor for Cancel. pidfd and poll rather than a thread blocked in
// waitpid, because one poll waits for all three: Cancel needs no signal to
// break a blocked wait, the end is seen even while a grandchild still holds
// the output open, and signals go through the pidfd, so they can never reach
// another process that reused the pid. Only that thread reaps the child, so
// none is left a zombie.
class ChildWatch {
 public:
  enum class Output { kInherited, kCaptured };

  // How a child ended.
  struct Ending {
    int exitStatus = -1;     // what it passed to exit(); -1 when it did not end that way
    int signal = 0;          // the signal that ended it; 0 when none did
    bool cancelled = false;  // Cancel (or the destructor) ended it
    std::string output;      // its standard output when captured (the first kOutputLimit bytes)
  };
  using Done = std::function<void(Ending)>;

  // More than a dialog program ever prints; the rest is read and dropped.
  static constexpr size_t kOutputLimit = 64 * 1024;

  ChildWatch();
  // Cancels every child still running and refuses further starts; returns
  // once every `done` has returned.
  ~ChildWatch();
  ChildWatch(const ChildWatch&) = delete;
  ChildWatch& operator=(const ChildWatch&) = delete;

  // Starts `argv[0]` (looked up on PATH unless it holds a '/') with `argv`,
  // its signals unblocked and at their defaults. True when it runs: `done`
  // is then called exactly once, on the child's own thread, after the child
  // ended and was reaped (or was given up, see Cancel). False when it could
  // not start, with the errno in `error`; `done` is never called then.
  // May be called from any thread, a `done` included.
  bool Start(const std::vector<std::string>& argv, Output output, Done done, int& error);

  // Ends every child still running: SIGTERM, SIGKILL when it has not ended
  // two seconds later. A child that cannot be signalled (it became another
  // user's, as pkexec's helper does once consent is given) or does not end
  // even then is given up: a detached thread reaps it whenever it ends, and
  // nothing of this object is touched again. Every child's `done` is called
  // (`cancelled` set) before Cancel returns, so a `done` must never wait for
  // the thread that cancels. Called from a `done`, it does not wait for that
  // `done` itself; the watch must not be destroyed from a `done`.
  void Cancel();

 private:
  struct Child;
  static void Watch(Child& child);

  std::mutex m_lock;
  bool m_closed = false;
  std::list<std::unique_ptr<Child>> m_children;
};

}  // namespace platform
