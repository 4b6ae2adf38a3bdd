/*
 * Checks how ZenityFileDialog turns runs of a zenity program into answers. Each case puts a shell
 * script named zenity on PATH through FakePrograms, calls both the blocking Open and SaveAsync,
 * which answers through a callback, and compares result, path and error. Other tests read back the
 * arguments the script was given and check that OpenAsync returns before the script ends and
 * answers on another thread. They also check that destroying the dialog while zenity still runs
 * answers kCancelled before the destructor returns, and that ProcessGone then finds the process
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/ZenityFileDialog.h"
#include "support/FakePrograms.h"
#include "support/Inbox.h"

using platform::FileDialog;
using platform::ZenityFileDialog;
using Result = FileDialog::Result;

namespace {

struct Answer {
  Result result;
  std::string path;
  std::string error;
  std::thread::id thread;
};

// Returns a callback that puts each answer, with the id of the thread it ran on, into the inbox;
// the inbox is captured by reference, so it must outlive every call of the callback.
FileDialog::Done Collect(Inbox<Answer>& inbox) {
  return [&inbox](Result result, std::string path, std::string error) {
    inbox.Put({result, std::move(path), std::move(error), std::this_thread::get_id()});
  };
}

// zenity stands in as a script on an otherwise empty PATH.
class ZenityFileDialogTest : public ::testing::Test {
 protected:
  FakePrograms m_programs;
};

TEST_F(ZenityFileDialogTest, WhatZenityDoesIsTheAnswerWaitedForOrNot) {
  struct Case {
    const char* what;
    const char* zenity;  // null: no zenity on PATH
    Result result;
    std::string path;
    std::string errorPart;  // empty: no error
  };
  const Case cases[] = {
      {"a path chosen", "echo /home/user/gaming.xml", Result::kChosen, "/home/user/gaming.xml", ""},
      {"a path with a space and CRLF", "printf '/tmp/my profile.xml\\r\\n'", Result::kChosen,
       "/tmp/my profile.xml", ""},
      {"cancelled or closed", "exit 1", Result::kCancelled, "", ""},
      {"ended well without a path", "exit 0", Result::kCancelled, "", ""},
      {"a path too long to be chosen", "head -c 9000 /dev/zero | tr '\\0' a", Result::kCancelled, "", ""},
      {"no dialog shown (status 5)", "exit 5", Result::kUnavailable, "", "could not be shown"},
      {"crashed", "kill -SEGV $$", Result::kUnavailable, "", "ended unexpectedly"},
      {"no zenity installed", nullptr, Result::kUnavailable, "", "install zenity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh FakePrograms per case, so no earlier case's script is left on PATH.
    FakePrograms programs;
    if (c.zenity) programs.Add("zenity", c.zenity);
    ZenityFileDialog dialog;

    // Seeded so the check below shows that Open writes the path only when the result is kChosen.
    std::string path = "untouched";
    EXPECT_EQ(dialog.Open("Import", "Profile (*.xml)", "*.xml", path), c.result);
    EXPECT_EQ(path, c.result == Result::kChosen ? c.path : "untouched");
    if (c.errorPart.empty()) {
      EXPECT_EQ(dialog.LastError(), "");
    } else {
      EXPECT_NE(dialog.LastError().find(c.errorPart), std::string::npos) << dialog.LastError();
    }

    Inbox<Answer> answers;
    dialog.SaveAsync("Export", "Profile (*.xml)", "*.xml", Collect(answers));
    // SaveAsync answers through the callback, so the test waits for the first answer before
    // reading it.
    ASSERT_TRUE(answers.WaitFor(1));
    const Answer answer = answers.Items().at(0);
    EXPECT_EQ(answer.result, c.result);
    // Unlike Open, the asynchronous answer always carries a path, and each case that is not
    // kChosen expects it empty.
    EXPECT_EQ(answer.path, c.path);
    if (c.errorPart.empty()) {
      EXPECT_EQ(answer.error, "");
    } else {
      EXPECT_NE(answer.error.find(c.errorPart), std::string::npos) << answer.error;
    }
  }
}

TEST_F(ZenityFileDialogTest, TheDialogIsAskedWithItsTitleFilterAndSaveOptions) {
  // The script writes each argument on its own line into a file and exits 1, so every call ends as
  // cancelled after recording how zenity was invoked.
  m_programs.Add("zenity", "printf '%s\\n' \"$@\" > \"" + m_programs.File("arguments") + "\"; exit 1");
  ZenityFileDialog dialog;
  std::string path;
  dialog.Open("Import profile", "Profile (*.xml)", "*.xml", path);
  EXPECT_EQ(m_programs.Read("arguments"),
            "--file-selection\n--title=Import profile\n--file-filter=Profile (*.xml) | *.xml\n");

  Inbox<Answer> answers;
  dialog.SaveAsync("Export profile", "Profile (*.xml)", "*.xml", Collect(answers));
  ASSERT_TRUE(answers.WaitFor(1));
  EXPECT_EQ(m_programs.Read("arguments"),
            "--file-selection\n--title=Export profile\n--file-filter=Profile (*.xml) | *.xml\n--save\n"
            "--confirm-overwrite\n");
}

// The window's thread asks and goes on; the answer comes on another thread
// once the user chose. The stand-in waits for the "user" on a pipe that the
// test writes only after the call returned.
TEST_F(ZenityFileDialogTest, AnAsynchronousDialogReturnsWhileItShows) {
  m_programs.AddPipe("user");
  // The script blocks reading the pipe until the test writes to it, so OpenAsync returning first
  // shows that it does not wait for zenity.
  m_programs.Add("zenity", "read chosen < \"" + m_programs.File("user") + "\"; echo \"$chosen\"");
  ZenityFileDialog dialog;
  Inbox<std::string> events;
  Inbox<Answer> answers;
  dialog.OpenAsync("Import", "Profile (*.xml)", "*.xml", [&](Result result, std::string path, std::string error) {
    events.Put("answered " + path);
    answers.Put({result, path, std::move(error), std::this_thread::get_id()});
  });
  events.Put("call returned");
  m_programs.WritePipe("user", "/home/user/chosen.xml\n");  // returns once zenity reads: it still shows
  ASSERT_TRUE(answers.WaitFor(1));
  EXPECT_EQ(events.Items(), (std::vector<std::string>{"call returned", "answered /home/user/chosen.xml"}));
  EXPECT_EQ(answers.Items()[0].result, Result::kChosen);
  EXPECT_NE(answers.Items()[0].thread, std::this_thread::get_id());
}

TEST_F(ZenityFileDialogTest, DestroyingTheDialogClosesZenityAnswersCancelledAndLeavesNoZombie) {
  m_programs.AddPipe("pid");
  m_programs.Add("zenity", "echo $$ > \"" + m_programs.File("pid") + "\"; exec sleep 1000");
  auto dialog = std::make_unique<ZenityFileDialog>();
  Inbox<Answer> answers;
  dialog->OpenAsync("Import", "Profile (*.xml)", "*.xml", Collect(answers));
  // Reading the pipe waits until the script has started and written its process id.
  const pid_t zenity = std::stoi(m_programs.ReadPipe("pid"));
  EXPECT_TRUE(answers.Items().empty()) << "still showing";

  dialog.reset();
  // Answered before the destructor returned: no waiting here.
  ASSERT_EQ(answers.Items().size(), 1u);
  EXPECT_EQ(answers.Items()[0].result, Result::kCancelled);
  EXPECT_TRUE(ProcessGone(zenity));
}

}  // namespace
