/*
 * Simulates a per-user single-instance lock inside one process: instances built on the same
 * Registry share one name-to-holder map guarded by one mutex. Acquire claims a name,
 * ActivateRunning finds the holder and runs its OnActivate, and the destructor gives the name
 * back.
 */
#include "platform/sim/SimSingleInstance.h"

#include <map>

namespace platform::sim {

struct SimSingleInstance::Registry {
  std::mutex lock;
  std::map<std::string, SimSingleInstance*> holders;
};

std::shared_ptr<SimSingleInstance::Registry> SimSingleInstance::NewRegistry() { return std::make_shared<Registry>(); }

SimSingleInstance::SimSingleInstance(std::shared_ptr<Registry> registry) : m_registry(std::move(registry)) {}

SimSingleInstance::~SimSingleInstance() {
  std::lock_guard<std::mutex> guard(m_registry->lock);
  auto found = m_registry->holders.find(m_name);
  // Erases the entry only when this object holds it, so destroying an instance that lost the claim
  // leaves the first holder registered.
  if (found != m_registry->holders.end() && found->second == this) m_registry->holders.erase(found);
}

SingleInstance::Claim SimSingleInstance::Acquire(const std::string& name) {
  std::lock_guard<std::mutex> guard(m_registry->lock);
  // emplace never overwrites: a second Acquire of a taken name fails, but a repeated Acquire by
  // the holder itself returns kFirst again.
  auto [it, inserted] = m_registry->holders.emplace(name, this);
  if (!inserted && it->second != this) return Claim::kAlreadyRunning;
  m_name = name;
  return Claim::kFirst;
}

bool SimSingleInstance::ActivateRunning(const std::string& name) {
  // The registry stays locked while the handler runs, so the holder cannot
  // go away under it.
  std::lock_guard<std::mutex> guard(m_registry->lock);
  auto found = m_registry->holders.find(name);
  if (found == m_registry->holders.end()) return false;
  found->second->OnActivate();
  return true;
}

void SimSingleInstance::SetActivateHandler(std::function<void()> handler) { m_handler.Set(std::move(handler)); }

int SimSingleInstance::ActivationRequests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_requests;
}

void SimSingleInstance::OnActivate() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The count rises before the handler runs, so a request that arrives with no handler set is
    // still counted.
    ++m_requests;
  }
  // Called after m_lock is released, so the handler may read ActivationRequests without blocking
  // on it.
  m_handler.Call();
}

}  // namespace platform::sim
