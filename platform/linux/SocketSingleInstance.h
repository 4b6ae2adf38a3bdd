#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/HandlerSlot.h"
#include "platform/SingleInstance.h"

namespace platform {

// The claim is an exclusive flock on "<runtime>/<name>.lock", held until the
// process ends; the kernel drops it when the process dies, so a crashed run
// never blocks the next one. Beside it the first process listens on the
// local socket "<runtime>/<name>.sock"; a later one connects and writes
// "activate".
class SocketSingleInstance : public SingleInstance {
 public:
  explicit SocketSingleInstance(std::string runtimeFolder);
  ~SocketSingleInstance() override;

  Claim Acquire(const std::string& name) override;
  bool ActivateRunning(const std::string& name) override;
  void SetActivateHandler(std::function<void()> handler) override;

 private:
  std::string BasePath(const std::string& name) const;
  void Listen();

  std::string m_runtime;
  int m_lockFd = -1;
  int m_listenFd = -1;
  int m_wakeFds[2] = {-1, -1};
  std::string m_socketPath;
  std::thread m_listener;
  HandlerSlot m_handler;
};

}  // namespace platform
