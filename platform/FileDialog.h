#pragma once

#include <functional>
#include <string>

namespace platform {

// The desktop's dialogs for choosing a file to open or a place to save one.
class FileDialog {
 public:
  enum class Result { kChosen, kCancelled, kUnavailable };
  // The answer of an asynchronous dialog: `path` is the chosen path when
  // kChosen, `error` why the dialog is unavailable (in words a user can act
  // on) when kUnavailable; both are empty otherwise.
  using Done = std::function<void(Result result, std::string path, std::string error)>;

  // Closes every dialog still showing; their `done` is called with
  // kCancelled before the destructor returns.
  virtual ~FileDialog() = default;
  // Asks for an existing file to open; `filterName` names the filter
  // (e.g. "Profile (*.xml)") and `pattern` is its pattern ("*.xml").
  // Waits until the user answered.
  virtual Result Open(const std::string& title, const std::string& filterName, const std::string& pattern,
                      std::string& path) = 0;
  // Asks where to save; a path that exists may be chosen (the dialog asks
  // the user to confirm replacing it). Waits until the user answered.
  virtual Result Save(const std::string& title, const std::string& filterName, const std::string& pattern,
                      std::string& path) = 0;
  // Why the last Open or Save found the dialog unavailable, in words a user
  // can act on.
  virtual std::string LastError() const = 0;

  // Open and Save without waiting: the dialog shows, the call returns, and
  // `done` is called exactly once with the answer. It is called on any
  // thread (the caller moves the answer to its own), possibly before the
  // call returns (when the dialog cannot be shown at all, or by a simulated
  // dialog), never while this object holds a lock, so `done` may ask again.
  // `done` must not wait for the thread that destroys this object. Several
  // dialogs may show at once.
  virtual void OpenAsync(const std::string& title, const std::string& filterName, const std::string& pattern,
                         Done done) = 0;
  virtual void SaveAsync(const std::string& title, const std::string& filterName, const std::string& pattern,
                         Done done) = 0;
};

}  // namespace platform
