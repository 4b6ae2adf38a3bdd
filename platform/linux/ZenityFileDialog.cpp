#include "platform/linux/ZenityFileDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace platform {

namespace {

// zenity's exit statuses: 0 chosen, 1 cancelled or closed.
constexpr int kCancelled = 1;
// A path longer than this is not a path a user chose.
constexpr size_t kLongestPath = 8192;

}  // namespace

FileDialog::Result ZenityFileDialog::Open(const std::string& title, const std::string& filterName,
                                          const std::string& pattern, std::string& path) {
  return Run(false, title, filterName, pattern, path);
}

FileDialog::Result ZenityFileDialog::Save(const std::string& title, const std::string& filterName,
                                          const std::string& pattern, std::string& path) {
  return Run(true, title, filterName, pattern, path);
}

FileDialog::Result ZenityFileDialog::Run(bool save, const std::string& title, const std::string& filterName,
                                         const std::string& pattern, std::string& path) {
  m_error.clear();
  std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + title,
                                   "--file-filter=" + filterName + " | " + pattern};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) {
    m_error = "no file dialog can be shown (no pipe)";
    return Result::kUnavailable;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "zenity", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    m_error = "no file dialog program is installed: install zenity (sudo apt install zenity)";
    return Result::kUnavailable;
  }
  std::string chosen;
  char buffer[1024];
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (chosen.size() < kLongestPath) chosen.append(buffer, static_cast<size_t>(n));
  }
  close(output[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) {
    m_error = "the file dialog ended unexpectedly";
    return Result::kUnavailable;
  }
  if (WEXITSTATUS(status) == kCancelled) return Result::kCancelled;
  if (WEXITSTATUS(status) != 0) {
    m_error = "the file dialog could not be shown (is a desktop session running?)";
    return Result::kUnavailable;
  }
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  if (chosen.empty() || chosen.size() >= kLongestPath) return Result::kCancelled;
  path = chosen;
  return Result::kChosen;
}

}  // namespace platform
