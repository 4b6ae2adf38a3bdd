#include "platform/linux/PkexecAccessSetup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <utility>

namespace platform {

namespace {

// pkexec's own exit statuses for a refused or cancelled authorisation.
constexpr int kNotAuthorised = 126;
constexpr int kDismissed = 127;

void Answer(const ChildWatch::Ending& ending, const AccessSetup::Done& done) {
  if (ending.exitStatus == 0) return done(true, {});
  if (ending.cancelled) return done(false, "the setup was stopped before it ended");
  if (ending.exitStatus == kNotAuthorised || ending.exitStatus == kDismissed) {
    return done(false, "the administrator password was not given");
  }
  done(false, "the setup helper failed (status " + std::to_string(ending.exitStatus) + ")");
}

}  // namespace

bool PkexecAccessSetup::Run() {
  std::promise<std::pair<bool, std::string>> answer;
  auto answered = answer.get_future();
  RunAsync([&answer](bool ranToEnd, std::string error) { answer.set_value({ranToEnd, std::move(error)}); });
  auto [ranToEnd, error] = answered.get();
  m_error = std::move(error);
  return ranToEnd;
}

void PkexecAccessSetup::RunAsync(Done done) {
  if (access(m_helper.c_str(), X_OK) != 0) return done(false, "the setup helper " + m_helper + " is missing");
  // `done` stays here until the watch took it, for the answer when it could not.
  auto shared = std::make_shared<Done>(std::move(done));
  int error = 0;
  if (m_runs.Start({"pkexec", m_helper}, ChildWatch::Output::kInherited,
                   [shared](ChildWatch::Ending ending) { Answer(ending, *shared); }, error)) {
    return;
  }
  (*shared)(false, error == ENOENT ? "pkexec is not installed (package pkexec or policykit-1)"
                                   : std::string("pkexec could not be started (") + std::strerror(error) + ")");
}

}  // namespace platform
