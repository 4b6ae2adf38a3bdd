#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/HeldAnswers.h"
#include "platform/AccessSetup.h"

namespace platform::sim {

// Counts its runs and does what the test gives it (for example making the
// simulated devices reachable).
//
// RunAsync runs at once, on the caller's thread. After HoldAnswers(true) it
// runs only when the test calls Release (from any thread): a consent dialog
// stays "open" for as long as the test likes. Runs still held when the
// object goes are answered as stopped.
class SimAccessSetup : public AccessSetup {
 public:
  explicit SimAccessSetup(std::function<bool()> effect = {}) : m_effect(std::move(effect)) {}
  ~SimAccessSetup() override {
    for (Done& done : m_held.Take()) done(false, "the simulated setup was stopped");
  }

  bool Run() override {
    ++m_runs;
    return Effect();
  }
  std::string LastError() const override { return m_error; }
  void RunAsync(Done done) override {
    ++m_runs;
    if (!m_held.Keep(done)) Reply(done);
  }
  int Runs() const { return m_runs; }

  void HoldAnswers(bool hold) { m_held.Hold(hold); }
  // How many runs wait for Release.
  size_t Held() const { return m_held.Count(); }
  // Runs the effect for every held run, in order, on this thread.
  void Release() {
    for (Done& done : m_held.Take()) Reply(done);
  }

 private:
  bool Effect() {
    const bool ok = m_effect ? m_effect() : true;
    m_error = ok ? "" : "the simulated setup failed";
    return ok;
  }
  void Reply(const Done& done) {
    const bool ok = Effect();
    done(ok, m_error);
  }

  std::function<bool()> m_effect;
  int m_runs = 0;
  std::string m_error;
  HeldAnswers<Done> m_held;
};

}  // namespace platform::sim
