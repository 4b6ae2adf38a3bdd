#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/HeldAnswers.h"
#include "platform/FileDialog.h"

namespace platform::sim {

// Answers with the path the test gives (empty: cancelled), or as a machine
// without a dialog program would; remembers what it was asked.
//
// The asynchronous calls answer at once, on the caller's thread. After
// HoldAnswers(true) they answer only when the test calls Release (from any
// thread), with what `answer` and `unavailable` say then: a dialog stays
// "open" for as long as the test likes. Dialogs still held when the object
// goes are answered kCancelled.
class SimFileDialog : public FileDialog {
 public:
  ~SimFileDialog() override {
    for (Done& done : m_held.Take()) done(Result::kCancelled, {}, {});
  }

  Result Open(const std::string& title, const std::string&, const std::string&, std::string& path) override {
    return Answer(title, path);
  }
  Result Save(const std::string& title, const std::string&, const std::string&, std::string& path) override {
    return Answer(title, path);
  }
  std::string LastError() const override { return unavailable ? "no file dialog program is installed" : ""; }
  void OpenAsync(const std::string& title, const std::string&, const std::string&, Done done) override {
    AnswerLater(title, std::move(done));
  }
  void SaveAsync(const std::string& title, const std::string&, const std::string&, Done done) override {
    AnswerLater(title, std::move(done));
  }

  void HoldAnswers(bool hold) { m_held.Hold(hold); }
  // How many dialogs wait for Release.
  size_t Held() const { return m_held.Count(); }
  // Answers every held dialog, in the order they were asked, on this thread.
  void Release() {
    for (Done& done : m_held.Take()) Reply(done);
  }

  std::string answer;
  bool unavailable = false;
  std::vector<std::string> asked;

 private:
  Result Answer(const std::string& title, std::string& path) {
    asked.push_back(title);
    return Answer(path);
  }
  Result Answer(std::string& path) const {
    if (unavailable) return Result::kUnavailable;
    if (answer.empty()) return Result::kCancelled;
    path = answer;
    return Result::kChosen;
  }
  void AnswerLater(const std::string& title, Done done) {
    asked.push_back(title);
    if (!m_held.Keep(done)) Reply(done);
  }
  void Reply(const Done& done) const {
    std::string path;
    const Result result = Answer(path);
    done(result, std::move(path), result == Result::kUnavailable ? LastError() : "");
  }

  HeldAnswers<Done> m_held;
};

}  // namespace platform::sim
