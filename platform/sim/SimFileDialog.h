#pragma once

#include <string>
#include <vector>

#include "platform/FileDialog.h"

namespace platform::sim {

// Answers with the path the test gives (empty: cancelled), or as a machine
// without a dialog program would; remembers what it was asked.
class SimFileDialog : public FileDialog {
 public:
  Result Open(const std::string& title, const std::string&, const std::string&, std::string& path) override {
    return Answer(title, path);
  }
  Result Save(const std::string& title, const std::string&, const std::string&, std::string& path) override {
    return Answer(title, path);
  }
  std::string LastError() const override { return unavailable ? "no file dialog program is installed" : ""; }

  std::string answer;
  bool unavailable = false;
  std::vector<std::string> asked;

 private:
  Result Answer(const std::string& title, std::string& path) {
    asked.push_back(title);
    if (unavailable) return Result::kUnavailable;
    if (answer.empty()) return Result::kCancelled;
    path = answer;
    return Result::kChosen;
  }
};

}  // namespace platform::sim
