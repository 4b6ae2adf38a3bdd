/*
 * Tests ChildWatch, whose Start returns at once and later calls a Done callback with the child's
 * Ending: exit status or signal, captured output, and whether the watch cancelled it. The children
 * are shell scripts written by FakePrograms. Each Done puts its ending, with the calling thread's
 * id, into an Inbox that the test waits on, so the tests can count the reports and see which
 * thread made each one. Destroying a watch ends its running child and answers before the
 * destructor returns.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/ChildWatch.h"
#include "support/FakePrograms.h"
#include "support/Inbox.h"

using platform::ChildWatch;

namespace {

// The thread id lets tests check that Done is not called on the test's own thread.
struct Ended {
  ChildWatch::Ending ending;
  std::thread::id thread;
};

class ChildWatchTest : public ::testing::Test {
 protected:
  // Starts the stand-in `name` with its output captured; its ending goes to
  // m_ended.
  bool Start(ChildWatch& watch, const std::string& name) {
    int error = 0;
    // The error code is not looked at here; only the result tells the caller whether the child
    // started.
    return watch.Start({name}, ChildWatch::Output::kCaptured, Collect(), error);
  }
  ChildWatch::Done Collect() {
    return [this](ChildWatch::Ending ending) { m_ended.Put({std::move(ending), std::this_thread::get_id()}); };
  }

  FakePrograms m_programs;
  Inbox<Ended> m_ended;
};

TEST_F(ChildWatchTest, EachEndingIsReportedOnceOnAThreadOfItsOwn) {
  struct Case {
    const char* body;
    int exitStatus;
    int signal;
    std::string output;
  };
  // A child killed by a signal reports exitStatus -1 with the signal set, and one that exits
  // reports signal 0. Output is kept byte for byte, so a missing final newline stays missing.
  const Case cases[] = {
      {"printf 'one\\ntwo'", 0, 0, "one\ntwo"},
      {"echo out; exit 3", 3, 0, "out\n"},
      {"echo partial; kill -KILL $$", -1, SIGKILL, "partial\n"},
      {"kill -TERM $$", -1, SIGTERM, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Inbox<Ended> ended;
    {
      ChildWatch watch;
      m_programs.Add("child", c.body);
      int error = 0;
      ASSERT_TRUE(watch.Start({"child"}, ChildWatch::Output::kCaptured,
                              [&](ChildWatch::Ending e) { ended.Put({std::move(e), std::this_thread::get_id()}); },
                              error));
      // WaitFor(1) waits until one ending has arrived.
      ASSERT_TRUE(ended.WaitFor(1));
    }
    const auto items = ended.Items();
    ASSERT_EQ(items.size(), 1u) << "exactly once";
    EXPECT_EQ(items[0].ending.exitStatus, c.exitStatus);
    EXPECT_EQ(items[0].ending.signal, c.signal);
    EXPECT_EQ(items[0].ending.output, c.output);
    EXPECT_FALSE(items[0].ending.cancelled);
    EXPECT_NE(items[0].thread, std::this_thread::get_id());
  }
}

TEST_F(ChildWatchTest, AProgramThatCannotStartIsSaidAndNeverAnswered) {
  {
    ChildWatch watch;
    int error = 0;
    EXPECT_FALSE(watch.Start({"no-such-program"}, ChildWatch::Output::kCaptured, Collect(), error));
    // A missing program gives ENOENT, and an empty argument list gives EINVAL.
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(watch.Start({}, ChildWatch::Output::kInherited, Collect(), error));
    EXPECT_EQ(error, EINVAL);
  }
  // The watch has gone, so nothing can come later.
  EXPECT_TRUE(m_ended.Items().empty());
}

TEST_F(ChildWatchTest, StartReturnsWhileTheChildRuns) {
  // The child blocks on reading this named pipe until the test writes to it.
  m_programs.AddPipe("line");
  m_programs.Add("child", "read line < \"" + m_programs.File("line") + "\"; echo \"$line\"");
  ChildWatch watch;
  ASSERT_TRUE(Start(watch, "child"));
  // The child waits for this line, so it runs after Start returned.
  EXPECT_TRUE(m_ended.Items().empty());
  m_programs.WritePipe("line", "hello\n");
  ASSERT_TRUE(m_ended.WaitFor(1));
  EXPECT_EQ(m_ended.Items()[0].ending.output, "hello\n");
}

// The child's own end counts, not the end of its output: a grandchild that
// keeps the output open does not hold the answer.
TEST_F(ChildWatchTest, TheEndIsSeenWhileAGrandchildKeepsTheOutputOpen) {
  // The backgrounded sleep inherits the captured output and keeps it open after the child exits.
  m_programs.Add("child", "sleep 1000 & echo $! > \"" + m_programs.File("grandchild") + "\"; echo answer");
  ChildWatch watch;
  ASSERT_TRUE(Start(watch, "child"));
  ASSERT_TRUE(m_ended.WaitFor(1));
  // The grandchild is killed once the answer has come, so it does not outlive the test.
  kill(std::stoi(m_programs.Read("grandchild")), SIGKILL);
  EXPECT_EQ(m_ended.Items()[0].ending.exitStatus, 0);
  EXPECT_EQ(m_ended.Items()[0].ending.output, "answer\n");
}

TEST_F(ChildWatchTest, DestroyingTheWatchEndsARunningChildAnswersAndLeavesNoZombie) {
  struct Case {
    const char* what;
    const char* prelude;
    int signal;
  };
  const Case cases[] = {
      {"ends on SIGTERM", "", SIGTERM},
      // Ignored signals survive exec, so the sleep ignores SIGTERM too.
      {"ignores SIGTERM", "trap '' TERM; ", SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Inbox<Ended> ended;
    m_programs.AddPipe("pid");
    m_programs.Add("child", std::string(c.prelude) + "echo $$ > \"" + m_programs.File("pid") + "\"; exec sleep 1000");
    auto watch = std::make_unique<ChildWatch>();
    int error = 0;
    ASSERT_TRUE(watch->Start({"child"}, ChildWatch::Output::kCaptured,
                             [&](ChildWatch::Ending e) { ended.Put({std::move(e), std::this_thread::get_id()}); },
                             error));
    // ReadPipe blocks until the child has written its pid, so the watch is destroyed only once the
    // child is running.
    const pid_t pid = std::stoi(m_programs.ReadPipe("pid"));
    watch.reset();
    // Answered before the destructor returned: no waiting here.
    const auto items = ended.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].ending.cancelled);
    EXPECT_EQ(items[0].ending.signal, c.signal);
    // No zombie means the watch reaped the child before its destructor returned.
    EXPECT_TRUE(ProcessGone(pid));
  }
}

TEST_F(ChildWatchTest, ADoneMayStartTheNextChild) {
  m_programs.Add("first", "echo first");
  m_programs.Add("second", "echo second");
  ChildWatch watch;
  int error = 0;
  ASSERT_TRUE(watch.Start({"first"}, ChildWatch::Output::kCaptured,
                          [&](ChildWatch::Ending ending) {
                            m_ended.Put({std::move(ending), std::this_thread::get_id()});
                            int nextError = 0;
                            // Start is called again on the same watch from inside its own Done,
                            // and the second ending goes to m_ended through Collect.
                            EXPECT_TRUE(watch.Start({"second"}, ChildWatch::Output::kCaptured, Collect(), nextError));
                          },
                          error));
  // Both endings arrive in start order, the first from the first callback and the second from
  // Collect.
  ASSERT_TRUE(m_ended.WaitFor(2));
  const auto items = m_ended.Items();
  EXPECT_EQ(items[0].ending.output, "first\n");
  EXPECT_EQ(items[1].ending.output, "second\n");
}

}  // namespace
