/*
 * Runs zenity's file selection as a child process watched by a ChildWatch, and turns how that
 * process ended into a FileDialog result. Ask builds the arguments and hands the watch a callback.
 * Answer maps the exit status and captured output to chosen, cancelled or unavailable. The
 * synchronous Open and Save go through Wait, which blocks its caller on a promise until the
 * callback fires. OpenAsync and SaveAsync return at once and answer through `done`.
 */
#include "platform/linux/ZenityFileDialog.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace platform {

namespace {

// zenity's exit statuses: 0 chosen, 1 cancelled or closed.
constexpr int kCancelled = 1;
// A path longer than this is not a path a user chose.
constexpr size_t kLongestPath = 8192;

// What a dialog that ended as `ending` answers.
void Answer(const ChildWatch::Ending& ending, const FileDialog::Done& done) {
  using Result = FileDialog::Result;
  // A cancelled watch and zenity's exit status 1 both count as the user cancelling, with no error
  // text.
  if (ending.cancelled || ending.exitStatus == kCancelled) return done(Result::kCancelled, {}, {});
  if (ending.exitStatus < 0) return done(Result::kUnavailable, {}, "the file dialog ended unexpectedly");
  if (ending.exitStatus != 0) {
    return done(Result::kUnavailable, {}, "the file dialog could not be shown (is a desktop session running?)");
  }
  // Trailing line ends are trimmed: "/tmp/a.txt\n" becomes "/tmp/a.txt".
  std::string chosen = ending.output;
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  // Empty or overlong output is reported as a cancel, not as an error.
  if (chosen.empty() || chosen.size() >= kLongestPath) return done(Result::kCancelled, {}, {});
  done(Result::kChosen, std::move(chosen), {});
}

}  // namespace

FileDialog::Result ZenityFileDialog::Open(const std::string& title, const std::string& filterName,
                                          const std::string& pattern, std::string& path) {
  return Wait(false, title, filterName, pattern, path);
}

FileDialog::Result ZenityFileDialog::Save(const std::string& title, const std::string& filterName,
                                          const std::string& pattern, std::string& path) {
  return Wait(true, title, filterName, pattern, path);
}

void ZenityFileDialog::OpenAsync(const std::string& title, const std::string& filterName,
                                 const std::string& pattern, Done done) {
  Ask(false, title, filterName, pattern, std::move(done));
}

void ZenityFileDialog::SaveAsync(const std::string& title, const std::string& filterName,
                                 const std::string& pattern, Done done) {
  Ask(true, title, filterName, pattern, std::move(done));
}

FileDialog::Result ZenityFileDialog::Wait(bool save, const std::string& title, const std::string& filterName,
                                          const std::string& pattern, std::string& path) {
  struct Answered {
    Result result;
    std::string path;
    std::string error;
  };
  std::promise<Answered> answer;
  std::future<Answered> answered = answer.get_future();
  // The promise is captured by reference; this holds because Wait does not return before get() has
  // seen set_value. When Ask fails it answers inline, so the future is already ready.
  Ask(save, title, filterName, pattern, [&answer](Result result, std::string chosen, std::string error) {
    answer.set_value({result, std::move(chosen), std::move(error)});
  });
  Answered got = answered.get();
  // Overwritten on every call; a success carries an empty error, so this clears it.
  m_error = std::move(got.error);
  // The caller's path is changed only when a file was chosen.
  if (got.result == Result::kChosen) path = std::move(got.path);
  return got.result;
}

void ZenityFileDialog::Ask(bool save, const std::string& title, const std::string& filterName,
                           const std::string& pattern, Done done) {
  // Each argument is its own string, so nothing in the title or filter is interpreted. The filter
  // reads "name | pattern", e.g. "Profiles | *.json".
  std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + title,
                                   "--file-filter=" + filterName + " | " + pattern};
  if (save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  // `done` stays here until the watch took it, for the answer when it could not.
  auto shared = std::make_shared<Done>(std::move(done));
  int error = 0;
  // Start fills `error` with an errno value on failure; ENOENT means the program was not found,
  // which leads to the install hint below.
  if (m_dialogs.Start(args, ChildWatch::Output::kCaptured,
                      [shared](ChildWatch::Ending ending) { Answer(ending, *shared); }, error)) {
    // The watch now owns the answer and calls Answer when zenity ends.
    return;
  }
  (*shared)(Result::kUnavailable, {},
            error == ENOENT ? "no file dialog program is installed: install zenity (sudo apt install zenity)"
                            : std::string("no file dialog can be shown (") + std::strerror(error) + ")");
}

}  // namespace platform
