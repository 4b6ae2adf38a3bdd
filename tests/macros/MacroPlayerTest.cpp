/*
 * Checks how MacroPlayer plays a stored macro through a MacroOutput: a recording output logs each
 * step with the clock's millisecond, and a simulated clock makes those times exact. Play starts
 * with a ReleaseAll and ends every repetition with one, each line waits its stored delay but at
 * least 5 ms, and virtual-key codes go out as keyboard or consumer usages. Stop, StopTicket and
 * Close end or prevent runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "macros/MacroPlayer.h"
#include "platform/Clock.h"
#include "platform/sim/SimClock.h"
#include "storage/StoreTestSupport.h"

namespace {

// Virtual-key codes beside the usages the player sends for them.
constexpr int kVkA = 0x41;
constexpr int kVkVolumeUp = 0xAF;
constexpr int kUsageA = 0x04;
constexpr int kConsumerVolumeUp = 0xE9;

// What the player did, each step with the clock's time in milliseconds.
class RecordingOutput : public MacroOutput {
 public:
  explicit RecordingOutput(platform::Clock& clock) : m_clock(clock) {}
  bool Open() override { return opens; }
  void KeyboardUsage(int usage, bool pressed) override {
    Add("key " + std::to_string(usage) + (pressed ? " down" : " up"));
  }
  void ConsumerUsage(int usage, bool pressed) override {
    // A consumer release is logged as usage 0, matching "media 0" in the expected steps.
    Add("media " + std::to_string(pressed ? usage : 0));
  }
  void ReleaseAll() override { Add("release all"); }
  std::vector<std::string> Steps() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_steps;
  }

  bool opens = true;

 private:
  void Add(const std::string& step) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_steps.push_back(std::to_string(m_clock.NowMicroseconds() / 1000) + " " + step);
  }
  platform::Clock& m_clock;
  std::mutex m_lock;
  std::vector<std::string> m_steps;
};

class MacroPlayerTest : public StoreTest {
 protected:
  // Stores a macro named m with delay_type 1 and its lines numbered from 0 in the given order,
  // returning the new macro's id.
  int AddMacro(int playTimes, const std::vector<MacroRecord>& lines) {
    Macro macro;
    macro.name = "m";
    macro.play_times = playTimes;
    macro.delay_type = 1;
    const int id = m_store.AddMacroFull(macro);
    for (size_t i = 0; i < lines.size(); ++i) {
      MacroRecord line = lines[i];
      line.macro_id = id;
      line.record_index = static_cast<int>(i);
      m_store.AddMacroRecord(line);
    }
    return id;
  }
  static MacroRecord Line(int type, int vk, int delay) {
    MacroRecord line;
    line.type = type;
    line.value = vk;
    line.delay_time = delay;
    return line;
  }

  // Declared before the output and the player that take it by reference, since members are built
  // in declaration order.
  platform::sim::SimClock m_clock;
  RecordingOutput m_output{m_clock};
  MacroPlayer m_player{m_output, m_clock};
};

TEST_F(MacroPlayerTest, EveryRepetition_StartsAndEndsWithNothingHeld_AndLinesWaitAtLeast5ms) {
  // Delay 0 is raised to 5 ms: each repetition presses at t, releases at t + 5 and ends with a
  // ReleaseAll at t + 10, where the next one presses; three repetitions end at 30.
  const int id = AddMacro(3, {Line(2, kVkA, 0), Line(3, kVkA, 0)});
  EXPECT_TRUE(m_player.PlayMacro(m_store, id));
  EXPECT_EQ(m_output.Steps(), (std::vector<std::string>{"0 release all",
                                                        "0 key 4 down", "5 key 4 up", "10 release all",
                                                        "10 key 4 down", "15 key 4 up", "20 release all",
                                                        "20 key 4 down", "25 key 4 up", "30 release all"}));
}

TEST_F(MacroPlayerTest, StoredDelaysAndMediaKeys) {
  // The volume release comes 300 ms after the press; the stored delay of 2 becomes 5 (305), and
  // the release of A, never pressed, is still sent.
  const int id = AddMacro(1, {Line(2, kVkVolumeUp, 300), Line(3, kVkVolumeUp, 2), Line(3, kVkA, 0)});
  EXPECT_TRUE(m_player.PlayMacro(m_store, id));
  EXPECT_EQ(m_output.Steps(),
            (std::vector<std::string>{"0 release all", "0 media " + std::to_string(kConsumerVolumeUp), "300 media 0",
                                      "305 key " + std::to_string(kUsageA) + " up", "310 release all"}));
}

TEST_F(MacroPlayerTest, NothingPlays_WithoutTheDeviceOrTheMacro) {
  const int id = AddMacro(1, {Line(2, kVkA, 0)});
  // A missing id fails after the opening ReleaseAll; a device that does not open fails before
  // anything is sent.
  EXPECT_FALSE(m_player.PlayMacro(m_store, id + 1));
  EXPECT_EQ(m_output.Steps(), std::vector<std::string>{"0 release all"});
  m_output.opens = false;
  EXPECT_FALSE(m_player.PlayMacro(m_store, id));
  EXPECT_EQ(m_output.Steps().size(), 1u);
}

// A long macro stopped from another thread ends at once with nothing held.
TEST_F(MacroPlayerTest, AStoppedRun_ReleasesWhatItHeld) {
  // The system clock makes the 60 s delay a real wait for Stop to cut short.
  platform::Clock& clock = platform::SystemClock();
  RecordingOutput output(clock);
  MacroPlayer player(output, clock);
  const int id = AddMacro(1, {Line(2, kVkA, 60000), Line(3, kVkA, 0)});
  // Starts true so the check below sees the run's own false; join makes the thread's write visible
  // here.
  bool finished = true;
  std::thread run([&] { finished = player.PlayMacro(m_store, id); });
  while (output.Steps().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  player.Stop();
  run.join();
  EXPECT_FALSE(finished);
  const auto steps = output.Steps();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NE(steps[1].find("key 4 down"), std::string::npos);
  EXPECT_NE(steps[2].find("release all"), std::string::npos);

  // The next run plays normally.
  const int quick = AddMacro(1, {Line(2, kVkA, 0), Line(3, kVkA, 0)});
  EXPECT_TRUE(player.PlayMacro(m_store, quick));
}

}  // namespace

// A run taken from a queue just before the queue was dropped and stopped
// never starts; a closed player plays nothing more.
TEST_F(MacroPlayerTest, ARunWhoseTicketAStopOutdated_OrAClosedPlayer_PlaysNothing) {
  const int id = AddMacro(1, {Line(2, kVkA, 0), Line(3, kVkA, 0)});
  // A ticket taken before Stop is outdated by it: that run plays nothing, not even a ReleaseAll,
  // while a fresh ticket plays.
  const unsigned taken = m_player.StopTicket();
  m_player.Stop();
  EXPECT_FALSE(m_player.PlayMacro(m_store, id, taken));
  EXPECT_TRUE(m_output.Steps().empty());
  EXPECT_TRUE(m_player.PlayMacro(m_store, id, m_player.StopTicket()));
  const size_t played = m_output.Steps().size();
  m_player.Close();
  EXPECT_FALSE(m_player.PlayMacro(m_store, id));
  EXPECT_EQ(m_output.Steps().size(), played);
}
