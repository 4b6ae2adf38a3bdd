// The keyboard recorder on the real kernel, against the keyboard behind
// /dev/uhid: what it records, that nobody else gets the keys meanwhile, and
// that the keyboard is given back however recording ends.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard_model/LinuxKeyTable.h"
#include "platform/linux/EvdevKeyFilter.h"
#include "platform/linux/EvdevKeyboardRecorder.h"
#include "tests/vm/InputNodes.h"
#include "tests/vm/UhidKeyboard.h"

namespace {

using platform::EvdevKeyboardRecorder;
using platform::RecordedKey;
using Lines = std::vector<std::string>;

constexpr uint16_t kVendor = 0xC1A0, kProduct = 0x0201, kOtherProduct = 0x0999;
constexpr uint8_t kUsageA = 0x04, kUsageB = 0x05, kUsageC = 0x06, kUsageF12 = 0x45;
constexpr auto kKeyTimeout = std::chrono::seconds(5);

// "KEY_A 1 458756": the key, pressed (1) or released (0), its scan code.
std::string Line(const RecordedKey& key) {
  return EventLine(EV_KEY, key.linuxCode, key.pressed ? 1 : 0) + " " + std::to_string(key.scanCode);
}

Lines WithoutRepeats(Lines lines) {
  std::erase_if(lines, [](const std::string& line) { return line.ends_with(" 2"); });
  return lines;
}

// What the recorder reports, kept for the test's thread.
class Recorded {
 public:
  std::function<void(const RecordedKey&)> Callback() {
    return [this](const RecordedKey& key) {
      std::lock_guard<std::mutex> guard(m_lock);
      m_keys.push_back(key);
      m_changed.notify_all();
    };
  }
  // Waits until `line` has been recorded; all recorded so far.
  std::vector<RecordedKey> WaitFor(const std::string& line,
                                   std::chrono::milliseconds timeout = kKeyTimeout) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait_for(lock, timeout, [&] {
      for (const RecordedKey& key : m_keys) {
        if (Line(key) == line) return true;
      }
      return false;
    });
    return m_keys;
  }
  Lines All() const {
    std::lock_guard<std::mutex> guard(m_lock);
    Lines lines;
    for (const RecordedKey& key : m_keys) lines.push_back(Line(key));
    return lines;
  }

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<RecordedKey> m_keys;
};

// Whether another descriptor holds the node's grab: ours then fails with
// EBUSY. (Tried only where the recorder tries no grab of its own.)
bool GrabbedElsewhere(const std::string& devNode) {
  const int fd = open(devNode.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = ioctl(fd, EVIOCGRAB, 1) != 0 && errno == EBUSY;
  if (!busy) ioctl(fd, EVIOCGRAB, 0);
  close(fd);
  return busy;
}

int64_t MonotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

// Runs `body` in a child process and returns what it wrote to the pipe it
// is given; the child ends with `body`.
std::string InChild(const std::function<void(int out)>& body) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    body(out[1]);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, got);
  close(out[0]);
  waitpid(child, nullptr, 0);
  return text;
}

class KernelRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_keyboard.Plug()) << m_keyboard.Error();
    m_boot = WaitForNode(KeyboardNode(kVendor, kProduct, 0));
    ASSERT_FALSE(m_boot.devNode.empty()) << "no event node of the boot keyboard";
    // Start finds the keyboards by udev's tags, which come after the node.
    ASSERT_EQ(std::system("udevadm settle --timeout=10"), 0);
  }

  void Tap(UhidKeyboard& keyboard, uint8_t usage) {
    ASSERT_TRUE(keyboard.SendKeys(0, {usage}));
    ASSERT_TRUE(keyboard.SendKeys(0, {}));
  }

  // Taps F12 until the recorder gets it: for grabs that come in the
  // background (a keyboard plugged in, a held key released).
  bool TapUntilRecorded(UhidKeyboard& keyboard, Recorded& recorded) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      Tap(keyboard, kUsageF12);
      for (const RecordedKey& key : recorded.WaitFor("KEY_F12 0 458821", std::chrono::milliseconds(250))) {
        if (key.linuxCode == KEY_F12 && !key.pressed) return true;
      }
    }
    return false;
  }

  UhidKeyboard m_keyboard{kVendor, kProduct};
  InputNode m_boot;
};

TEST_F(KernelRecorder, RecordsEveryKeyWhileOtherReadersGetNoneAndGivesTheKeyboardBackAtStop) {
  EventReader reader(m_boot.devNode);
  Recorded recorded;
  EvdevKeyboardRecorder recorder;
  const int64_t before = MonotonicMicroseconds();
  ASSERT_TRUE(recorder.Start(recorded.Callback())) << recorder.LastError();
  EXPECT_TRUE(recorder.IsRecording());
  EXPECT_TRUE(GrabbedElsewhere(m_boot.devNode));

  Tap(m_keyboard, kUsageA);
  ASSERT_TRUE(m_keyboard.SendKeys(0, {kUsageB}));
  ASSERT_TRUE(m_keyboard.SendKeys(0, {kUsageB, kUsageC}));
  ASSERT_TRUE(m_keyboard.SendKeys(0, {}));
  const std::vector<RecordedKey> keys = recorded.WaitFor("KEY_C 0 458758");
  EXPECT_EQ(recorded.All(), (Lines{"KEY_A 1 458756", "KEY_A 0 458756", "KEY_B 1 458757", "KEY_C 1 458758",
                                   "KEY_B 0 458757", "KEY_C 0 458758"}));
  ASSERT_FALSE(keys.empty());
  // On the monotonic clock, as the keyboard sent them.
  EXPECT_GE(keys.front().timeMicroseconds, before);
  EXPECT_LE(keys.back().timeMicroseconds, MonotonicMicroseconds());
  for (size_t i = 1; i < keys.size(); ++i) EXPECT_LE(keys[i - 1].timeMicroseconds, keys[i].timeMicroseconds);
  EXPECT_LT(keys.front().timeMicroseconds, keys.back().timeMicroseconds);
  // The kernel hands an event to every reader before the recorder reads
  // it: a plain reader would hold these by now had the node not been grabbed.
  EXPECT_EQ(reader.Pending(), Lines{});

  recorder.Stop();
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_FALSE(GrabbedElsewhere(m_boot.devNode));
  Tap(m_keyboard, kUsageC);
  EXPECT_EQ(reader.ReadUntil("KEY_C 0"), (Lines{"MSC_SCAN 458758", "KEY_C 1", "MSC_SCAN 458758", "KEY_C 0"}));
  EXPECT_EQ(recorded.All().size(), 6u) << "nothing recorded after Stop";
  recorder.Stop();
}

// A key held when recording stops was pressed for the recorder only; the
// others get its release, and nothing goes on being recorded.
TEST_F(KernelRecorder, StoppingWithAKeyHeldLetsItsReleaseReachTheOthers) {
  EventReader reader(m_boot.devNode);
  Recorded recorded;
  EvdevKeyboardRecorder recorder;
  ASSERT_TRUE(recorder.Start(recorded.Callback())) << recorder.LastError();
  ASSERT_TRUE(m_keyboard.SendKeys(0, {kUsageA}));
  recorded.WaitFor("KEY_A 1 458756");
  recorder.Stop();
  EXPECT_FALSE(GrabbedElsewhere(m_boot.devNode));
  ASSERT_TRUE(m_keyboard.SendKeys(0, {}));
  EXPECT_EQ(WithoutRepeats(reader.ReadUntil("KEY_A 0")), (Lines{"MSC_SCAN 458756", "KEY_A 0"}));
  EXPECT_EQ(recorded.All(), Lines{"KEY_A 1 458756"});
}

// The others saw the press of a key held at Start, so they must see its
// release too: the node is grabbed only after it.
TEST_F(KernelRecorder, AKeyHeldAtStartIsLeftToTheOthersUntilItsRelease) {
  EventReader reader(m_boot.devNode);
  ASSERT_TRUE(m_keyboard.SendKeys(0, {kUsageA}));
  EXPECT_EQ(reader.ReadUntil("KEY_A 1"), (Lines{"MSC_SCAN 458756", "KEY_A 1"}));
  Recorded recorded;
  EvdevKeyboardRecorder recorder;
  ASSERT_TRUE(recorder.Start(recorded.Callback())) << recorder.LastError();
  EXPECT_FALSE(GrabbedElsewhere(m_boot.devNode)) << "grabbed with a key held";
  ASSERT_TRUE(m_keyboard.SendKeys(0, {}));
  EXPECT_EQ(WithoutRepeats(reader.ReadUntil("KEY_A 0")), (Lines{"MSC_SCAN 458756", "KEY_A 0"}));

  ASSERT_TRUE(TapUntilRecorded(m_keyboard, recorded));
  Tap(m_keyboard, kUsageB);
  recorded.WaitFor("KEY_B 0 458757");
  Lines lines = recorded.All();
  EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines{"KEY_B 1 458757", "KEY_B 0 458757"}));
  for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("KEY_A")) << line;
  for (const std::string& line : reader.Pending()) EXPECT_FALSE(line.starts_with("KEY_B")) << line;
}

// A keyboard plugged in while recording is taken too, and the destructor
// gives both back without a Stop.
TEST_F(KernelRecorder, TakesAKeyboardPluggedInMeanwhileAndTheDestructorGivesAllBack) {
  UhidKeyboard other(kVendor, kOtherProduct);
  Recorded recorded;
  InputNode otherBoot;
  {
    EvdevKeyboardRecorder recorder;
    ASSERT_TRUE(recorder.Start(recorded.Callback())) << recorder.LastError();
    ASSERT_TRUE(other.Plug()) << other.Error();
    otherBoot = WaitForNode(KeyboardNode(kVendor, kOtherProduct, 0));
    ASSERT_FALSE(otherBoot.devNode.empty());
    ASSERT_TRUE(TapUntilRecorded(other, recorded));
    EXPECT_TRUE(GrabbedElsewhere(otherBoot.devNode));
    EXPECT_TRUE(GrabbedElsewhere(m_boot.devNode));
  }
  EXPECT_FALSE(GrabbedElsewhere(otherBoot.devNode));
  EXPECT_FALSE(GrabbedElsewhere(m_boot.devNode));
}

// The key filter holds its keyboard's node; its copy of the keyboard is a
// keyboard like any other, so recording takes what the filter lets through
// and leaves the filter the keys it withholds.
TEST_F(KernelRecorder, WithTheKeyFilterOnItRecordsTheFiltersCopyOfTheKeyboard) {
  platform::EvdevKeyFilter filter(InputCodesOfKeyTable(), {{kVendor, kProduct}});
  ASSERT_TRUE(filter.Open()) << filter.LastError();
  std::vector<uint8_t> table(platform::kKeyTableBytes, 0);
  table[0] = kUsageB;  // the program's key code of B is its usage
  table[2] = platform::kKeyTableEntryKind;
  table[3] = platform::kKeyTableEntryFlags;
  ASSERT_TRUE(filter.Request(platform::kFilterLoadTable, table, {}));
  const InputNode clone = WaitForNode(UinputNode(m_boot.name));
  ASSERT_FALSE(clone.devNode.empty());
  ASSERT_EQ(std::system("udevadm settle --timeout=10"), 0);

  Recorded recorded;
  EvdevKeyboardRecorder recorder;
  ASSERT_TRUE(recorder.Start(recorded.Callback())) << recorder.LastError();
  EXPECT_NE(recorder.LastError().find(m_boot.devNode + " (" + m_boot.name + ") is taken by another program"),
            std::string::npos)
      << recorder.LastError();
  EXPECT_TRUE(GrabbedElsewhere(clone.devNode));
  Tap(m_keyboard, kUsageA);
  Tap(m_keyboard, kUsageB);
  Tap(m_keyboard, kUsageC);
  recorded.WaitFor("KEY_C 0 458758");
  EXPECT_EQ(recorded.All(), (Lines{"KEY_A 1 458756", "KEY_A 0 458756", "KEY_C 1 458758", "KEY_C 0 458758"}));
  recorder.Stop();
  EXPECT_FALSE(GrabbedElsewhere(clone.devNode));
}

// A program killed while recording: the kernel closes its descriptors, and
// their grabs end with them.
TEST_F(KernelRecorder, AKilledRecordingProgramLeavesNoKeyboardGrabbed) {
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  const pid_t child = fork();
  if (child == 0) {
    EvdevKeyboardRecorder recorder;
    const char started = recorder.Start([](const RecordedKey&) {}) ? 'r' : 'f';
    [[maybe_unused]] ssize_t ignored = write(ready[1], &started, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char started = 0;
  const bool isReady = read(ready[0], &started, 1) == 1 && started == 'r';
  close(ready[0]);
  if (!isReady) kill(child, SIGKILL);
  ASSERT_TRUE(isReady);
  EXPECT_TRUE(GrabbedElsewhere(m_boot.devNode));

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(GrabbedElsewhere(m_boot.devNode));
  EventReader reader(m_boot.devNode);
  Tap(m_keyboard, kUsageC);
  EXPECT_EQ(reader.ReadUntil("KEY_C 0"), (Lines{"MSC_SCAN 458758", "KEY_C 1", "MSC_SCAN 458758", "KEY_C 0"}));
}

// What Start says of a keyboard it cannot take: which node, and why.
TEST_F(KernelRecorder, StartNamesTheKeyboardsItCannotTake) {
  // Another user, without permission to read any keyboard: nothing to record.
  constexpr uid_t kNobody = 65534;
  const std::string asNobody = InChild([](int out) {
    std::string said = "cannot become nobody";
    if (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
        setresuid(kNobody, kNobody, kNobody) == 0) {
      EvdevKeyboardRecorder recorder;
      said = recorder.Start([](const RecordedKey&) {}) ? "started" : recorder.LastError();
    }
    [[maybe_unused]] ssize_t ignored = write(out, said.data(), said.size());
  });
  EXPECT_NE(asNobody.find("no permission to read " + m_boot.devNode), std::string::npos) << asNobody;
  EXPECT_NE(asNobody.find("access rule"), std::string::npos) << asNobody;

  // A node another program holds (the key filter is one) is left to it.
  const int holder = open(m_boot.devNode.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(ioctl(holder, EVIOCGRAB, 1), 0);
  EvdevKeyboardRecorder recorder;
  recorder.Start([](const RecordedKey&) {});
  EXPECT_NE(recorder.LastError().find(m_boot.devNode + " (" + m_boot.name + ") is taken by another program"),
            std::string::npos)
      << recorder.LastError();
  recorder.Stop();
  close(holder);
}

}  // namespace
