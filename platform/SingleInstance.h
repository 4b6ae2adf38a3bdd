#pragma once

#include <functional>
#include <string>

namespace platform {

// Lets one copy of the program run per user and product name. The first
// copy holds the claim for its whole life; a later copy asks it to come to
// the front and ends.
class SingleInstance {
 public:
  enum class Claim {
    kFirst,           // this process now holds the claim
    kAlreadyRunning,  // another process of this user holds it
    kUnavailable,     // no claim could be made (no lock could be created); run anyway
  };

  virtual ~SingleInstance() = default;

  // Claims `name`; the claim lasts as long as this object.
  virtual Claim Acquire(const std::string& name) = 0;

  // Asks the process holding `name` to bring its window to the front. True
  // when the request was delivered.
  virtual bool ActivateRunning(const std::string& name) = 0;

  // What the first process does when a later one asks it to come to the
  // front. Called on a thread of the implementation's own; until a handler
  // is set, requests are dropped (the window may not exist yet).
  // When this returns, no handler set before is running or will be called
  // again: a call already running is waited for, so the owner may destroy
  // what the old handler touches (SetActivateHandler(nullptr), then go).
  // The handler may call SetActivateHandler itself (that call does not wait
  // for the handler's own end), but must never wait for a thread that may
  // be inside SetActivateHandler: post to it instead.
  virtual void SetActivateHandler(std::function<void()> handler) = 0;
};

}  // namespace platform
