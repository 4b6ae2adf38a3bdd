/*
 * Checks the simulated file dialog and access setup against their asynchronous contract: by
 * default each callback runs before the call returns, with the same result the synchronous call
 * gives. HoldAnswers(true) instead queues callbacks until Release, which answers them with
 * whatever state has been set by then. Destroying the object answers anything still queued, as
 * cancelled or as not run to the end. Answers are gathered into vectors that outlive the objects,
 * so the count and order of callbacks can be checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimFileDialog.h"

using platform::FileDialog;
using platform::sim::SimAccessSetup;
using platform::sim::SimFileDialog;
using Result = FileDialog::Result;

namespace {

struct Answer {
  Result result;
  std::string path;
  std::string error;
};

// Returns a callback that appends each answer to the given vector, held by reference, so the
// vector must outlive every pending answer, including those given when a held object is destroyed.
FileDialog::Done Collect(std::vector<Answer>& answers) {
  return [&answers](Result result, std::string path, std::string error) {
    answers.push_back({result, std::move(path), std::move(error)});
  };
}

// By default the simulated dialog answers at once what the synchronous
// calls answer.
TEST(SimFileDialog, AsynchronousCallsAnswerAtOnceLikeTheSynchronousOnes) {
  struct Case {
    std::string answer;
    bool unavailable;
    Result result;
  };
  // An empty answer means the user cancelled; unavailable wins even when a path is set, so the
  // third case yields kUnavailable with an empty path.
  for (const Case& c : {Case{"/tmp/a.xml", false, Result::kChosen}, Case{"", false, Result::kCancelled},
                        Case{"/tmp/a.xml", true, Result::kUnavailable}}) {
    SCOPED_TRACE(c.answer + (c.unavailable ? " unavailable" : ""));
    SimFileDialog dialog;
    dialog.answer = c.answer;
    dialog.unavailable = c.unavailable;
    std::string path;
    EXPECT_EQ(dialog.Open("Import", "", "", path), c.result);

    std::vector<Answer> answers;
    dialog.OpenAsync("Import", "", "", Collect(answers));
    dialog.SaveAsync("Export", "", "", Collect(answers));
    ASSERT_EQ(answers.size(), 2u) << "answered before the calls returned";
    for (const Answer& answer : answers) {
      EXPECT_EQ(answer.result, c.result);
      EXPECT_EQ(answer.path, c.result == Result::kChosen ? c.answer : "");
      EXPECT_EQ(answer.error, dialog.LastError());
    }
    // asked records every title in call order, synchronous calls included, so the first Import
    // comes from Open.
    EXPECT_EQ(dialog.asked, (std::vector<std::string>{"Import", "Import", "Export"}));
  }
}

// A test keeps a dialog "open" as long as it likes and answers it from
// another thread, with what the dialog is given by then.
TEST(SimFileDialog, HeldAnswersComeOnRelease) {
  auto dialog = std::make_unique<SimFileDialog>();
  dialog->HoldAnswers(true);
  std::vector<Answer> answers;
  dialog->OpenAsync("Import", "", "", Collect(answers));
  dialog->OpenAsync("Import again", "", "", Collect(answers));
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(dialog->Held(), 2u);

  dialog->answer = "/tmp/chosen.xml";
  std::thread([&] { dialog->Release(); }).join();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].result, Result::kChosen);
  EXPECT_EQ(answers[0].path, "/tmp/chosen.xml");
  EXPECT_EQ(dialog->Held(), 0u);

  // One still held when the dialog goes is answered cancelled.
  dialog->SaveAsync("Export", "", "", Collect(answers));
  dialog.reset();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].result, Result::kCancelled);
}

TEST(SimAccessSetup, RunsAtOnceOrWhenReleased) {
  int effects = 0;
  // The effect succeeds only on its first run: effects goes from 0 to 1 and returns true, and
  // every later run returns false, so the held second run below reports failure.
  auto setup = std::make_unique<SimAccessSetup>([&] { return ++effects == 1; });
  std::vector<std::pair<bool, std::string>> answers;
  auto collect = [&](bool ranToEnd, std::string error) { answers.emplace_back(ranToEnd, std::move(error)); };

  setup->RunAsync(collect);
  ASSERT_EQ(answers.size(), 1u) << "answered before the call returned";
  EXPECT_EQ(answers[0], std::make_pair(true, std::string()));

  setup->HoldAnswers(true);
  setup->RunAsync(collect);
  EXPECT_EQ(setup->Held(), 1u);
  EXPECT_EQ(effects, 1) << "nothing happens while the consent dialog is open";
  setup->Release();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].first);
  EXPECT_EQ(answers[1].second, setup->LastError());

  setup->RunAsync(collect);
  // Hold is still on, so this third run is queued; destroying the setup answers it as not run to
  // the end without calling the effect, which leaves effects at 2.
  setup.reset();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_FALSE(answers[2].first);
  EXPECT_EQ(effects, 2) << "a setup stopped before consent had no effect";
}

}  // namespace
