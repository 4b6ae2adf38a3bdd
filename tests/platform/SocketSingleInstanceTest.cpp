/*
 * Tests the socket-based single-instance claim in a temporary runtime folder. The first object to
 * Acquire a product name in a folder gets kFirst and listens; later ones get kAlreadyRunning and
 * can call ActivateRunning to make the listener run the handler set with SetActivateHandler, on
 * the listener's own thread. ActivationProbe lets the test wait for those calls. Later tests check
 * that the claim ends with its owner, that names cannot leave the folder, and that clearing the
 * handler waits for a call already running.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/SocketSingleInstance.h"
#include "support/TempDir.h"

using platform::SingleInstance;
using platform::SocketSingleInstance;

namespace {

// Counts activation requests and lets the test wait for one.
struct ActivationProbe {
  // lock guards count and pairs with changed, which every handler call notifies.
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;

  std::function<void()> Handler() {
    return [this] {
      std::lock_guard<std::mutex> guard(lock);
      ++count;
      changed.notify_all();
    };
  }
  int Count() {
    std::lock_guard<std::mutex> guard(lock);
    return count;
  }
  // Returns false if count has not reached expected within ten seconds, so a lost request fails
  // the test instead of hanging it.
  bool WaitFor(int expected) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(10), [&] { return count >= expected; });
  }
};

}  // namespace

TEST(SocketSingleInstance, ASecondStartFindsTheFirstAndAsksItToComeToTheFront) {
  TempDir runtime;
  ActivationProbe probe;  // outlives the listener that calls it
  SocketSingleInstance first(runtime.Path());
  ASSERT_EQ(first.Acquire("Clavio"), SingleInstance::Claim::kFirst);
  // The handler is set after Acquire; requests that arrive before it are accepted and dropped, as
  // a later test shows.
  first.SetActivateHandler(probe.Handler());

  SocketSingleInstance second(runtime.Path());
  EXPECT_EQ(second.Acquire("Clavio"), SingleInstance::Claim::kAlreadyRunning);
  EXPECT_TRUE(second.ActivateRunning("Clavio"));
  EXPECT_TRUE(probe.WaitFor(1));

  SocketSingleInstance otherProduct(runtime.Path());
  // The claim is per product name, so a different name in the same folder is first.
  EXPECT_EQ(otherProduct.Acquire("Other Product"), SingleInstance::Claim::kFirst);
}

TEST(SocketSingleInstance, TheClaimEndsWithTheFirstInstance) {
  TempDir runtime;
  ActivationProbe probe;
  auto first = std::make_unique<SocketSingleInstance>(runtime.Path());
  ASSERT_EQ(first->Acquire("Clavio"), SingleInstance::Claim::kFirst);
  // Destroying the first instance gives up its claim.
  first.reset();

  SocketSingleInstance next(runtime.Path());
  EXPECT_EQ(next.Acquire("Clavio"), SingleInstance::Claim::kFirst) << "lock and stale socket are taken over";
  next.SetActivateHandler(probe.Handler());
  SocketSingleInstance later(runtime.Path());
  EXPECT_TRUE(later.ActivateRunning("Clavio"));
  EXPECT_TRUE(probe.WaitFor(1));
}

TEST(SocketSingleInstance, RequestsWithoutAHandlerAreHarmlessAndNoneReachAnEmptyFolder) {
  TempDir runtime;
  ActivationProbe probe;
  SocketSingleInstance first(runtime.Path());
  ASSERT_EQ(first.Acquire("Clavio"), SingleInstance::Claim::kFirst);
  SocketSingleInstance second(runtime.Path());
  EXPECT_TRUE(second.ActivateRunning("Clavio")) << "delivered, though nobody shows a window yet";

  first.SetActivateHandler(probe.Handler());
  EXPECT_TRUE(second.ActivateRunning("Clavio"));
  EXPECT_TRUE(probe.WaitFor(1));

  TempDir empty;
  SocketSingleInstance lonely(empty.Path());
  // With no instance listening in the folder, ActivateRunning reports failure.
  EXPECT_FALSE(lonely.ActivateRunning("Clavio"));
}

TEST(SocketSingleInstance, LongAndHostileProductNamesStayInsideTheRuntimeFolder) {
  TempDir runtime;
  // A 300-character name checks that a long name still lets the second instance find and activate
  // the first.
  const std::string longName(300, 'n');
  ActivationProbe probe;
  SocketSingleInstance first(runtime.Path());
  ASSERT_EQ(first.Acquire(longName), SingleInstance::Claim::kFirst);
  first.SetActivateHandler(probe.Handler());
  SocketSingleInstance second(runtime.Path());
  EXPECT_EQ(second.Acquire(longName), SingleInstance::Claim::kAlreadyRunning);
  EXPECT_TRUE(second.ActivateRunning(longName));
  EXPECT_TRUE(probe.WaitFor(1));

  SocketSingleInstance hostile(runtime.Path());
  // The slash in the name becomes an underscore, so the lock file lands inside the runtime folder
  // as .._escape.lock rather than one level up.
  EXPECT_EQ(hostile.Acquire("../escape"), SingleInstance::Claim::kFirst);
  EXPECT_EQ(access(runtime.File(".._escape.lock").c_str(), F_OK), 0);
}

TEST(SocketSingleInstance, AnUnusableRuntimeFolderStillLetsTheProgramRun) {
  SocketSingleInstance instance("/nonexistent/folder/for/clavio");
  // A folder that cannot be used yields kUnavailable instead of a claim, so the caller can still
  // run.
  EXPECT_EQ(instance.Acquire("Clavio"), SingleInstance::Claim::kUnavailable);
}

// The owner clears the handler and then destroys what the handler touches:
// clearing it must wait for a call already running. The handler is held on
// a latch that only a late fallback (or the clearing having returned)
// opens, so the order of the two ends says whether the clearing waited.
TEST(SocketSingleInstance, ClearingTheHandlerWaitsForACallAlreadyRunning) {
  TempDir runtime;
  SocketSingleInstance first(runtime.Path());
  ASSERT_EQ(first.Acquire("Clavio"), SingleInstance::Claim::kFirst);

  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  std::vector<std::string> ends;
  auto release = [&] {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
    changed.notify_all();
  };
  // The handler signals entered and then blocks on released; waiting on the condition gives up
  // lock, so the test and the fallback thread can take it in the meantime.
  first.SetActivateHandler([&] {
    std::unique_lock<std::mutex> guard(lock);
    entered = true;
    changed.notify_all();
    changed.wait(guard, [&] { return released; });
    ends.push_back("handler finished");
  });
  SocketSingleInstance second(runtime.Path());
  ASSERT_TRUE(second.ActivateRunning("Clavio"));
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered; }));
  }

  // Opens the latch if the clearing waits as it should; a clearing that
  // does not wait has returned long before.
  std::thread fallback([&] {
    std::unique_lock<std::mutex> guard(lock);
    if (!changed.wait_for(guard, std::chrono::milliseconds(300), [&] { return released; })) {
      released = true;
      changed.notify_all();
    }
  });
  // If this waits for the running handler, only the fallback opens the latch after 300 ms and the
  // handler ends first; if it does not wait, clearing returned is recorded first.
  first.SetActivateHandler(nullptr);
  {
    std::lock_guard<std::mutex> guard(lock);
    ends.push_back("clearing returned");
  }
  // Opens the latch in case the clearing returned early, so the handler still ends and the test
  // does not hang.
  release();
  fallback.join();
  EXPECT_EQ(ends, (std::vector<std::string>{"handler finished", "clearing returned"}));

  // Requests after the clearing reach nobody.
  EXPECT_TRUE(second.ActivateRunning("Clavio"));
}

// A handler may replace or clear itself (a one-shot handler) without
// waiting for its own end.
TEST(SocketSingleInstance, AHandlerMayClearItself) {
  TempDir runtime;
  ActivationProbe probe;
  SocketSingleInstance first(runtime.Path());
  ASSERT_EQ(first.Acquire("Clavio"), SingleInstance::Claim::kFirst);
  const std::function<void()> count = probe.Handler();
  // SetActivateHandler is called from inside the running handler, so it must return without
  // waiting for that call to end; count is a local outside the handler and is called after the
  // clearing.
  first.SetActivateHandler([&] {
    first.SetActivateHandler(nullptr);
    count();
  });
  SocketSingleInstance second(runtime.Path());
  EXPECT_TRUE(second.ActivateRunning("Clavio"));
  EXPECT_TRUE(probe.WaitFor(1));

  // A fresh handler shows that the listener still serves requests.
  first.SetActivateHandler(probe.Handler());
  EXPECT_TRUE(second.ActivateRunning("Clavio"));
  EXPECT_TRUE(probe.WaitFor(2)) << "the listener still answers after a handler cleared itself";
}
