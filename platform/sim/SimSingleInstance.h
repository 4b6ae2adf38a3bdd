#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/HandlerSlot.h"
#include "platform/SingleInstance.h"

namespace platform::sim {

// Instances that live in one process: objects made with the same shared
// registry behave like separate processes of one user. Activation requests
// run the first instance's handler on the caller's thread.
class SimSingleInstance : public SingleInstance {
 public:
  struct Registry;
  static std::shared_ptr<Registry> NewRegistry();

  explicit SimSingleInstance(std::shared_ptr<Registry> registry);
  ~SimSingleInstance() override;

  Claim Acquire(const std::string& name) override;
  bool ActivateRunning(const std::string& name) override;
  void SetActivateHandler(std::function<void()> handler) override;

  // Activation requests that reached this instance, with or without handler.
  int ActivationRequests() const;

 private:
  void OnActivate();

  std::shared_ptr<Registry> m_registry;
  std::string m_name;
  mutable std::mutex m_lock;
  int m_requests = 0;
  HandlerSlot m_handler;
};

}  // namespace platform::sim
