#pragma once

#include <functional>
#include <string>

namespace platform {

// Gives the user access to what remapping keys needs (the keyboard's input
// devices and the means to create virtual ones). It asks for an
// administrator's consent and may take a while.
class AccessSetup {
 public:
  // `ranToEnd`: the setup ran to its end; otherwise `error` says why not.
  using Done = std::function<void(bool ranToEnd, std::string error)>;

  // Stops a setup still running as far as it can (one asking for consent
  // ends; one already running with the administrator's rights is left to
  // end by itself) and calls its `done` before the destructor returns.
  virtual ~AccessSetup() = default;
  // Runs the setup and waits for its end; true when it ran to its end,
  // LastError says why not.
  virtual bool Run() = 0;
  virtual std::string LastError() const = 0;

  // Run without waiting: `done` is called exactly once when the setup
  // ended, on any thread (the caller moves the answer to its own), possibly
  // before the call returns (when it cannot start at all, or by a simulated
  // setup). `done` must not wait for the thread that destroys this object.
  virtual void RunAsync(Done done) = 0;
};

}  // namespace platform
