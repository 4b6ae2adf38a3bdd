/*
 * Checks that the simulated keyboard recorder delivers keys to its callback only while recording,
 * that is, between a successful Start and Stop. Start grabs the keyboard and can be made to fail
 * with a settable error, and Stop must wait for a callback already running on another thread.
 */
#include "platform/sim/SimKeyboardRecorder.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using platform::RecordedKey;
using platform::sim::SimKeyboardRecorder;

TEST(SimKeyboardRecorder, RecordsOnlyBetweenStartAndStop) {
  SimKeyboardRecorder recorder;
  std::vector<RecordedKey> keys;
  EXPECT_FALSE(recorder.Press(KEY_A, true, 100)) << "not recording yet";
  ASSERT_TRUE(recorder.Start([&](const RecordedKey& key) { keys.push_back(key); }));
  EXPECT_TRUE(recorder.IsRecording());
  EXPECT_TRUE(recorder.IsGrabbed());
  // A Start while already recording reports success but keeps the first callback; this one fails
  // the test if it is ever called.
  EXPECT_TRUE(recorder.Start([](const RecordedKey&) { FAIL() << "a second Start replaced the callback"; }));
  // The recorded key keeps the code, the fourth argument, the pressed flag and the third argument,
  // in that order, as the expected list below shows.
  EXPECT_TRUE(recorder.Press(KEY_A, true, 200, 0x70004));
  EXPECT_TRUE(recorder.Press(KEY_A, false, 300, 0x70004));
  recorder.Stop();
  EXPECT_FALSE(recorder.IsGrabbed());
  EXPECT_FALSE(recorder.Press(KEY_B, true, 400));
  // A second Stop is harmless.
  recorder.Stop();
  EXPECT_EQ(keys, (std::vector<RecordedKey>{{KEY_A, 0x70004, true, 200}, {KEY_A, 0x70004, false, 300}}));
}

TEST(SimKeyboardRecorder, AFailingStartGrabsNothingAndSaysWhy) {
  SimKeyboardRecorder recorder;
  recorder.SetStartError("no permission to read the keyboard");
  EXPECT_FALSE(recorder.Start([](const RecordedKey&) {}));
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_FALSE(recorder.IsGrabbed());
  EXPECT_EQ(recorder.LastError(), "no permission to read the keyboard");
  recorder.SetStartError("");
  EXPECT_TRUE(recorder.Start([](const RecordedKey&) {}));
  EXPECT_EQ(recorder.LastError(), "");
}

// Stop from another thread waits for the key being delivered, and none is
// delivered after it returns.
TEST(SimKeyboardRecorder, StopWaitsForTheKeyBeingDelivered) {
  SimKeyboardRecorder recorder;
  std::promise<void> entered, release;
  std::atomic<bool> inCallback = false;
  std::atomic<int> calls = 0;
  // The first call blocks inside the callback until release is set, so Stop is called while a key
  // is mid-delivery; inCallback is cleared only as the callback ends.
  ASSERT_TRUE(recorder.Start([&](const RecordedKey&) {
    inCallback = true;
    if (++calls == 1) {
      entered.set_value();
      release.get_future().wait();
    }
    inCallback = false;
  }));
  std::thread presser([&] { recorder.Press(KEY_A, true, 1); });
  entered.get_future().wait();
  std::thread stopper([&] {
    recorder.Stop();
    EXPECT_FALSE(inCallback) << "Stop returned while a key was being delivered";
  });
  release.set_value();
  stopper.join();
  presser.join();
  // After Stop no key is delivered, so calls stays at 1.
  EXPECT_FALSE(recorder.Press(KEY_B, true, 2));
  EXPECT_EQ(calls, 1);
}

}  // namespace
