#include "platform/linux/SocketSingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Path.h"

namespace platform {

namespace {

constexpr char kActivate[] = "activate";
// How long a later start waits for the first to take its request.
constexpr int kSendTimeoutMs = 2000;

uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

SocketSingleInstance::SocketSingleInstance(std::string runtimeFolder) : m_runtime(std::move(runtimeFolder)) {}

SocketSingleInstance::~SocketSingleInstance() {
  if (m_listener.joinable()) {
    const char stop = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wakeFds[1], &stop, 1);
    m_listener.join();
  }
  if (m_listenFd >= 0) {
    close(m_listenFd);
    unlink(m_socketPath.c_str());
  }
  for (int fd : m_wakeFds) {
    if (fd >= 0) close(fd);
  }
  // Closing the descriptor releases the claim; the lock file itself stays,
  // removing it would race with a process that just opened it.
  if (m_lockFd >= 0) close(m_lockFd);
}

std::string SocketSingleInstance::BasePath(const std::string& name) const {
  std::string base = JoinPath(m_runtime, SafeFileName(name));
  // Socket paths are limited to about a hundred bytes; a long product name
  // is replaced by its hash, which is just as unique for our purpose.
  if (base.size() + 6 >= sizeof(sockaddr_un::sun_path)) {
    char hashed[32];
    std::snprintf(hashed, sizeof hashed, "instance-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    base = JoinPath(m_runtime, hashed);
  }
  return base;
}

SingleInstance::Claim SocketSingleInstance::Acquire(const std::string& name) {
  if (m_lockFd >= 0) return Claim::kFirst;
  const std::string base = BasePath(name);
  const int fd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Claim::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? Claim::kAlreadyRunning : Claim::kUnavailable;
  }
  m_lockFd = fd;

  // We hold the lock, so a socket file left behind is from a run that died.
  m_socketPath = base + ".sock";
  unlink(m_socketPath.c_str());
  sockaddr_un address;
  if (!FillAddress(m_socketPath, address)) return Claim::kFirst;
  const int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return Claim::kFirst;
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd, 4) != 0 ||
      pipe2(m_wakeFds, O_CLOEXEC) != 0) {
    close(listenFd);
    return Claim::kFirst;  // still the only instance, just not reachable
  }
  m_listenFd = listenFd;
  m_listener = std::thread([this] { Listen(); });
  return Claim::kFirst;
}

void SocketSingleInstance::Listen() {
  for (;;) {
    pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    const int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A well-behaved client writes its request at once; never let a silent
    // one hold this thread.
    char request[16] = {};
    pollfd in = {client, POLLIN, 0};
    if (poll(&in, 1, kSendTimeoutMs) > 0) {
      const ssize_t n = read(client, request, sizeof request - 1);
      if (n == static_cast<ssize_t>(sizeof kActivate - 1) && std::memcmp(request, kActivate, n) == 0) {
        m_handler.Call();
      }
    }
    close(client);
  }
}

bool SocketSingleInstance::ActivateRunning(const std::string& name) {
  sockaddr_un address;
  if (!FillAddress(BasePath(name) + ".sock", address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (ok) ok = write(fd, kActivate, sizeof kActivate - 1) == static_cast<ssize_t>(sizeof kActivate - 1);
  close(fd);
  return ok;
}

void SocketSingleInstance::SetActivateHandler(std::function<void()> handler) { m_handler.Set(std::move(handler)); }

}  // namespace platform
