/*
 * Runs PkexecAccessSetup against fake pkexec scripts, and checks the two ways of running it: Run,
 * which returns the result and leaves the message in LastError, and RunAsync, which answers once
 * through a Done callback. The tests cover a missing helper, each kind of pkexec exit status, and
 * destroying the setup while pkexec is still running.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/linux/PkexecAccessSetup.h"
#include "support/FakePrograms.h"
#include "support/Inbox.h"

using platform::PkexecAccessSetup;

namespace {

using Answer = std::pair<bool, std::string>;

// The callback holds the inbox by reference, so the inbox must outlive any answer still to come.
// Each answer is stored as the (ranToEnd, error) pair.
platform::AccessSetup::Done Collect(Inbox<Answer>& inbox) {
  return [&inbox](bool ranToEnd, std::string error) { inbox.Put({ranToEnd, std::move(error)}); };
}

// A helper that is not there is reported before anything asks for a
// password.
TEST(PkexecAccessSetup, AMissingHelperIsSaidAndNothingRuns) {
  FakePrograms programs;
  // The fake pkexec creates the file "ran" if it is ever started, so the empty read at the end
  // shows it never was.
  programs.Add("pkexec", "touch \"" + programs.File("ran") + "\"");
  platform::PkexecAccessSetup setup("/nonexistent/clavio-setup");
  EXPECT_FALSE(setup.Run());
  EXPECT_NE(setup.LastError().find("/nonexistent/clavio-setup"), std::string::npos);

  Inbox<Answer> answers;
  setup.RunAsync(Collect(answers));
  ASSERT_EQ(answers.Items().size(), 1u) << "answered before the call returned";
  EXPECT_FALSE(answers.Items()[0].first);
  EXPECT_NE(answers.Items()[0].second.find("/nonexistent/clavio-setup"), std::string::npos);
  EXPECT_EQ(programs.Read("ran"), "");
}

// pkexec stands in as a script that notes the program it was asked to run.
TEST(PkexecAccessSetup, WhatPkexecEndsWithIsTheAnswerWaitedForOrNot) {
  struct Case {
    const char* what;
    const char* pkexec;  // null: no pkexec on PATH
    bool ranToEnd;
    std::string errorPart;
  };
  // Exit statuses 126 and 127 both count as the password not being given, and any other non-zero
  // status is reported with its number. An empty errorPart matches any text through find, so the
  // emptiness check is what requires a run that worked to leave no error.
  const Case cases[] = {
      {"the helper ran", "exit 0", true, ""},
      {"consent refused", "exit 126", false, "password was not given"},
      {"consent dialog dismissed", "exit 127", false, "password was not given"},
      {"the helper failed", "exit 3", false, "status 3"},
      {"no pkexec installed", nullptr, false, "pkexec is not installed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePrograms programs;
    const std::string helper = programs.Add("clavio-setup", "exit 0");
    if (c.pkexec) programs.Add("pkexec", "echo \"$@\" >> \"" + programs.File("asked") + "\"; " + c.pkexec);
    PkexecAccessSetup setup(helper);

    EXPECT_EQ(setup.Run(), c.ranToEnd);
    EXPECT_EQ(setup.LastError().empty(), c.errorPart.empty()) << setup.LastError();
    EXPECT_NE(setup.LastError().find(c.errorPart), std::string::npos) << setup.LastError();

    Inbox<Answer> answers;
    setup.RunAsync(Collect(answers));
    ASSERT_TRUE(answers.WaitFor(1));
    EXPECT_EQ(answers.Items()[0].first, c.ranToEnd);
    EXPECT_NE(answers.Items()[0].second.find(c.errorPart), std::string::npos) << answers.Items()[0].second;
    // The script appends its arguments as one line per call, so two lines holding the helper path
    // show that Run and RunAsync each started pkexec once, with the helper as what it was asked to
    // run.
    EXPECT_EQ(programs.Read("asked"), c.pkexec ? helper + "\n" + helper + "\n" : "");
  }
}

TEST(PkexecAccessSetup, DestroyingTheSetupWhileConsentIsAskedEndsPkexecAndAnswers) {
  FakePrograms programs;
  const std::string helper = programs.Add("clavio-setup", "exit 0");
  programs.AddPipe("pid");
  // Because exec replaces the shell with sleep in the same process, the pid written by $$ is the
  // process the destructor has to end.
  programs.Add("pkexec", "echo $$ > \"" + programs.File("pid") + "\"; exec sleep 1000");
  auto setup = std::make_unique<PkexecAccessSetup>(helper);
  Inbox<Answer> answers;
  setup->RunAsync(Collect(answers));
  // The pid is read back before reset, so the fake pkexec has already started when the setup is
  // destroyed.
  const pid_t pkexec = std::stoi(programs.ReadPipe("pid"));

  setup.reset();
  ASSERT_EQ(answers.Items().size(), 1u) << "answered before the destructor returned";
  EXPECT_FALSE(answers.Items()[0].first);
  EXPECT_TRUE(ProcessGone(pkexec));
}

}  // namespace
