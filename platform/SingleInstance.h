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
  virtual void SetActivateHandler(std::function<void()> handler) = 0;
};

}  // namespace platform
