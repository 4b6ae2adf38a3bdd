#pragma once

#include <functional>
#include <string>

#include "platform/AccessSetup.h"

namespace platform::sim {

// Counts its runs and does what the test gives it (for example making the
// simulated devices reachable).
class SimAccessSetup : public AccessSetup {
 public:
  explicit SimAccessSetup(std::function<bool()> effect = {}) : m_effect(std::move(effect)) {}
  bool Run() override {
    ++m_runs;
    const bool ok = m_effect ? m_effect() : true;
    m_error = ok ? "" : "the simulated setup failed";
    return ok;
  }
  std::string LastError() const override { return m_error; }
  int Runs() const { return m_runs; }

 private:
  std::function<bool()> m_effect;
  int m_runs = 0;
  std::string m_error;
};

}  // namespace platform::sim
