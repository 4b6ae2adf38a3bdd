#include "platform/linux/ChildWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a child may take to end after SIGTERM, then after SIGKILL.
constexpr auto kTermGrace = std::chrono::seconds(2);
constexpr auto kKillGrace = std::chrono::seconds(1);

// Debian 12's glibc declares its pidfd wrappers without C linkage, so C++
// cannot link them; the system calls are made directly.
int OpenPidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
bool SendSignal(int pidfd, int signal) { return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0; }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

enum class Read { kSome, kNothingYet, kEnd };

// Reads what the pipe holds now; kEnd at the end of the output (or on an
// error).
Read ReadSome(int fd, std::string& output) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const size_t room = ChildWatch::kOutputLimit - std::min(output.size(), ChildWatch::kOutputLimit);
      output.append(buffer, std::min(static_cast<size_t>(n), room));
      return Read::kSome;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN ? Read::kNothingYet : Read::kEnd;
  }
}

// Waits for the child behind `pidfd` to end and reaps it; false when it was
// not ours to reap (someone set SIGCHLD to SIG_IGN, so the kernel did).
bool Reap(int pidfd, siginfo_t& info) {
  info = {};
  for (;;) {
    if (waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// A child given up on is reaped whenever it ends, by a thread that owns
// nothing but its pidfd.
void ReapInBackground(int pidfd) {
  try {
    std::thread([pidfd] {
      siginfo_t info;
      Reap(pidfd, info);
      close(pidfd);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: it stays a zombie until the program ends.
    close(pidfd);
  }
}

}  // namespace

struct ChildWatch::Child {
  ~Child() {
    CloseFd(pidfd);
    CloseFd(outFd);
    CloseFd(wakeFd);
  }
  // Asks the watching thread to end the child.
  void Wake() const {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = write(wakeFd, &one, sizeof one);
  }

  pid_t pid = 0;
  int pidfd = -1;  // owned by the watching thread once it runs
  int outFd = -1;  // likewise
  int wakeFd = -1;
  Done done;
  std::thread thread;
  std::atomic<bool> finished{false};  // `done` has returned; the thread touches nothing more
};

ChildWatch::ChildWatch() = default;

ChildWatch::~ChildWatch() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_closed = true;
  }
  Cancel();
}

bool ChildWatch::Start(const std::vector<std::string>& argv, Output output, Done done, int& error) {
  error = 0;
  if (argv.empty()) {
    error = EINVAL;
    return false;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_closed) {
    error = ECANCELED;
    return false;
  }
  // Children that ended and were answered go now; their threads have
  // nothing left to do, so the joins are short.
  m_children.remove_if([](const std::unique_ptr<Child>& child) {
    if (!child->finished.load()) return false;
    child->thread.join();
    return true;
  });

  auto child = std::make_unique<Child>();
  child->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (child->wakeFd < 0) {
    error = errno;
    return false;
  }
  int pipeFds[2] = {-1, -1};
  if (output == Output::kCaptured) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      error = errno;
      return false;
    }
    child->outFd = pipeFds[0];
    // Read without blocking: once the child ended, what a grandchild may
    // still hold open is not waited for.
    fcntl(child->outFd, F_SETFL, fcntl(child->outFd, F_GETFL) | O_NONBLOCK);
  }

  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipeFds[1] >= 0) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // The caller's thread may block signals, and the program may ignore
  // some; the child starts with neither, so SIGTERM ends it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int spawned = posix_spawnp(&child->pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(pipeFds[1]);
  if (spawned != 0) {
    error = spawned;
    return false;
  }

  // Nothing reaps the child before its thread does, so its pid still names
  // it here.
  child->pidfd = OpenPidfd(child->pid);
  if (child->pidfd < 0) {
    error = errno;
    kill(child->pid, SIGKILL);
    waitpid(child->pid, nullptr, 0);
    return false;
  }
  child->done = std::move(done);
  try {
    child->thread = std::thread(&ChildWatch::Watch, std::ref(*child));
  } catch (const std::system_error&) {
    error = EAGAIN;
    SendSignal(child->pidfd, SIGKILL);
    siginfo_t info;
    Reap(child->pidfd, info);
    return false;
  }
  m_children.push_back(std::move(child));
  return true;
}

void ChildWatch::Cancel() {
  std::list<std::unique_ptr<Child>> ending;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ending.swap(m_children);
  }
  for (const auto& child : ending) child->Wake();
  const std::thread::id self = std::this_thread::get_id();
  for (auto it = ending.begin(); it != ending.end();) {
    if ((*it)->thread.get_id() == self) {
      // Called from this child's own `done`: its child has ended already,
      // and its thread cannot wait for itself. It goes with a later start.
      std::lock_guard<std::mutex> guard(m_lock);
      m_children.splice(m_children.end(), ending, it++);
      continue;
    }
    (*it)->thread.join();
    ++it;
  }
}

void ChildWatch::Watch(Child& child) {
  Ending ending;
  enum class Stage { kRunning, kTerminating, kKilling } stage = Stage::kRunning;
  Clock::time_point deadline = Clock::time_point::max();
  bool ended = false;
  bool givenUp = false;
  while (!ended && !givenUp) {
    int timeout = -1;
    if (deadline != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    // A descriptor of -1 (output not captured, or at its end) is skipped.
    pollfd fds[3] = {{child.pidfd, POLLIN, 0}, {child.wakeFd, POLLIN, 0}, {child.outFd, POLLIN, 0}};
    const int ready = poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) break;  // cannot watch any more: wait for the end below
    if (ready <= 0) {
      if (ready == 0 && Clock::now() >= deadline) {
        if (stage == Stage::kTerminating && SendSignal(child.pidfd, SIGKILL)) {
          stage = Stage::kKilling;
          deadline = Clock::now() + kKillGrace;
        } else {
          givenUp = true;
        }
      }
      continue;
    }
    if (fds[2].revents != 0 && ReadSome(child.outFd, ending.output) == Read::kEnd) CloseFd(child.outFd);
    if (fds[1].revents & POLLIN) {
      uint64_t requests = 0;
      [[maybe_unused]] ssize_t ignored = read(child.wakeFd, &requests, sizeof requests);
      if (stage == Stage::kRunning) {
        ending.cancelled = true;
        stage = Stage::kTerminating;
        deadline = Clock::now() + kTermGrace;
        // EPERM: it runs as another user now; waiting would be in vain.
        if (!SendSignal(child.pidfd, SIGTERM) && errno == EPERM) givenUp = true;
      }
    }
    if (fds[0].revents != 0) ended = true;
  }

  if (givenUp) {
    ReapInBackground(child.pidfd);
    child.pidfd = -1;
  } else {
    // What the child wrote before it ended is in the pipe already.
    while (child.outFd >= 0 && ReadSome(child.outFd, ending.output) == Read::kSome) {
    }
    siginfo_t info;
    if (Reap(child.pidfd, info)) {
      if (info.si_code == CLD_EXITED) {
        ending.exitStatus = info.si_status;
      } else {
        ending.signal = info.si_status;
      }
    }
  }
  CloseFd(child.pidfd);
  CloseFd(child.outFd);

  child.done(std::move(ending));
  // Whatever the callback holds goes here, before the owner may go.
  child.done = nullptr;
  child.finished.store(true);
}

}  // namespace platform
