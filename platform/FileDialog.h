#pragma once

#include <string>

namespace platform {

// The desktop's dialogs for choosing a file to open or a place to save one.
class FileDialog {
 public:
  enum class Result { kChosen, kCancelled, kUnavailable };

  virtual ~FileDialog() = default;
  // Asks for an existing file to open; `filterName` names the filter
  // (e.g. "Profile (*.xml)") and `pattern` is its pattern ("*.xml").
  virtual Result Open(const std::string& title, const std::string& filterName, const std::string& pattern,
                      std::string& path) = 0;
  // Asks where to save; a path that exists may be chosen (the dialog asks
  // the user to confirm replacing it).
  virtual Result Save(const std::string& title, const std::string& filterName, const std::string& pattern,
                      std::string& path) = 0;
  // Why the dialog is unavailable, in words a user can act on.
  virtual std::string LastError() const = 0;
};

}  // namespace platform
