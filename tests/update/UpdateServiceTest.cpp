// The update policy on its own thread, against a channel of the test's own:
// what each check's answer leads to, how a download ends and who is told,
// one download where two were asked for, and stopping a request that hangs.
//
// The channel's calls and the service's events go into one story, in the
// order the service's thread lived them; each test compares the whole story.

#include "update/UpdateService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Far beyond what any step here takes, even under load.
constexpr auto kDeadline = 20s;

std::string Name(UpdateKind kind) { return kind == UpdateKind::kSoftware ? "software" : "firmware"; }

class Story {
 public:
  void Add(std::string line) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(std::move(line));
    m_changed.notify_all();
  }
  // Waits until the story has `count` lines; false when it did not get
  // them by the deadline.
  bool WaitForLines(size_t count) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, kDeadline, [&] { return m_lines.size() >= count; });
  }
  Lines Told() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
  }

 private:
  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  Lines m_lines;
};

UpdateEvents TellTo(Story& story) {
  return {
      .offered = [&story](UpdateKind kind) { story.Add("offered " + Name(kind)); },
      .progress = [&story](UpdateKind kind, int percent) {
        story.Add("progress " + Name(kind) + " " + std::to_string(percent));
      },
      .failed = [&story](UpdateKind kind, const std::string& reason) {
        story.Add("failed " + Name(kind) + ": " + reason);
      },
      .installerStarted = [&story] { story.Add("installer started"); },
  };
}

// The server and the installer as the test wants them. Set its fields
// before the request that uses them.
class FakeChannel : public UpdateChannel {
 public:
  enum class Hold { kNothing, kVersion, kDownload };

  explicit FakeChannel(Story& story) : m_story(story) {}

  std::string OfferedVersion(UpdateKind kind, const std::string& configured, const std::atomic<bool>& run) override {
    m_story.Add("version " + Name(kind) + " @" + configured);
    if (hold == Hold::kVersion && !HoldOn(run)) return {};
    return kind == UpdateKind::kSoftware ? offeredSoftware : offeredFirmware;
  }

  PackageResult FetchPackage(UpdateKind kind, const std::string& configured, const std::string& version,
                             const std::string& dataFolder, const FetchProgress& progress,
                             const std::atomic<bool>& run) override {
    m_story.Add("fetch " + Name(kind) + " " + version + " @" + configured);
    for (const int percent : progresses) progress(percent);
    if (hold == Hold::kDownload && !HoldOn(run)) return {false, {}, "cancelled"};
    if (!packageReady) return {false, {}, "the package is broken"};
    return {true, dataFolder + "/temp/" + NamesOf(kind, version).program, {}};
  }

  bool Start(const std::string& program, const std::string& dataFolder, std::string& error) override {
    (void)dataFolder;
    m_story.Add("start " + program);
    if (!starts) error = "it would not start";
    return starts;
  }

  // Whether a held call waits now.
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, kDeadline, [&] { return m_holding; });
  }
  bool IsHeld() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_holding;
  }
  // Lets held calls go on, now and from now on.
  void Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = true;
    m_changed.notify_all();
  }

  std::string offeredSoftware;
  std::string offeredFirmware;
  std::vector<int> progresses;  // what every download reports before it ends
  bool packageReady = false;
  bool starts = false;
  Hold hold = Hold::kNothing;

 private:
  // Waits for Release, or for the run flag to clear as a transfer notices
  // it between two blocks (hence the short waits). False when cancelled.
  bool HoldOn(const std::atomic<bool>& run) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_holding = true;
    m_changed.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!m_released && run && std::chrono::steady_clock::now() < deadline) m_changed.wait_for(lock, 1ms);
    m_holding = false;
    if (m_released) return true;
    if (!run) {
      m_story.Add("run cleared");
      return false;
    }
    // Ends the test's wait rather than hanging it when nothing cancels.
    m_story.Add("held until the deadline");
    return true;
  }

  Story& m_story;
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_holding = false;
  bool m_released = false;
};

struct Rig {
  Story story;
  FakeChannel channel{story};
  std::unique_ptr<UpdateService> service = std::make_unique<UpdateService>(channel, "/data", TellTo(story));
};

Lines Joined(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(UpdateServiceTest, ACheck_InstallsOrOffersOnlyANewerVersion_AndKeepsTheVersionForTheUsersDownload) {
  struct Case {
    const char* what;
    UpdateKind kind;
    const char* offered;
    Lines check;  // the check (software 1.0.3 at http://s/, keyboard 0x105 at http://f/)
    Lines ask;    // then the user's download from http://ask/
  };
  const Case cases[] = {
      {"newer software: installed at once, offered when that failed",
       UpdateKind::kSoftware,
       "1.0.4",
       {"version software @http://s/", "fetch software 1.0.4 @http://s/", "progress software -1", "offered software"},
       {"fetch software 1.0.4 @http://ask/", "progress software -1", "failed software: the package is broken"}},
      {"same software",
       UpdateKind::kSoftware,
       "1.0.3",
       {"version software @http://s/"},
       {"fetch software 1.0.3 @http://ask/", "progress software -1", "failed software: the package is broken"}},
      {"older software",
       UpdateKind::kSoftware,
       "1.0.2",
       {"version software @http://s/"},
       {"fetch software 1.0.2 @http://ask/", "progress software -1", "failed software: the package is broken"}},
      {"no software offered",
       UpdateKind::kSoftware,
       "",
       {"version software @http://s/"},
       {"failed software: the update server offered no version"}},
      {"newer firmware: offered, and the tool fetched",
       UpdateKind::kFirmwareTool,
       "106",
       {"version firmware @http://f/", "offered firmware", "fetch firmware 106 @http://f/", "progress firmware -1"},
       {"fetch firmware 106 @http://ask/", "progress firmware -1", "failed firmware: the package is broken"}},
      {"same firmware",
       UpdateKind::kFirmwareTool,
       "105",
       {"version firmware @http://f/"},
       {"fetch firmware 105 @http://ask/", "progress firmware -1", "failed firmware: the package is broken"}},
      {"older firmware",
       UpdateKind::kFirmwareTool,
       "104",
       {"version firmware @http://f/"},
       {"fetch firmware 104 @http://ask/", "progress firmware -1", "failed firmware: the package is broken"}},
      {"no firmware offered",
       UpdateKind::kFirmwareTool,
       "",
       {"version firmware @http://f/"},
       {"failed firmware: the update server offered no version"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    if (c.kind == UpdateKind::kSoftware) {
      rig.channel.offeredSoftware = c.offered;
      rig.service->CheckSoftware("1.0.3", "http://s/");
    } else {
      rig.channel.offeredFirmware = c.offered;
      rig.service->CheckFirmware(0x105, "http://f/");
    }
    // Asked once the check is over, so it cannot join the check's own
    // download.
    EXPECT_TRUE(rig.story.WaitForLines(c.check.size()));
    rig.service->Download(c.kind, "http://ask/");
    const Lines expected = Joined(c.check, c.ask);
    EXPECT_TRUE(rig.story.WaitForLines(expected.size()));
    rig.service->Stop();
    EXPECT_EQ(rig.story.Told(), expected);
  }
}

TEST(UpdateServiceTest, ADownloadReportsItsProgressThenEnds_TellingAFailureOnlyWhenTheUserAskedForIt) {
  const Lines fetched = {"version software @http://s/", "fetch software 1.0.4 @http://s/", "progress software 10",
                         "progress software 60", "progress software 100"};
  const std::string start = "start /data/temp/Keyboard-Software-1.0.4";
  struct Case {
    const char* what;
    bool asked;  // else the check at start installs it on its own
    bool packageReady;
    bool starts;
    Lines end;
  };
  const Case cases[] = {
      {"asked, broken package", true, false, false, {"progress software -1", "failed software: the package is broken"}},
      {"asked, would not start", true, true, false, {start, "progress software -1", "failed software: it would not start"}},
      {"asked, started", true, true, true, {start, "progress software -1", "installer started"}},
      {"at start, broken package", false, false, false, {"progress software -1", "offered software"}},
      {"at start, would not start", false, true, false, {start, "progress software -1", "offered software"}},
      {"at start, started", false, true, true, {start, "progress software -1", "installer started"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.channel.offeredSoftware = "1.0.4";
    rig.channel.progresses = {10, 10, 60, 100};  // a repeat is told once
    rig.channel.packageReady = c.packageReady;
    rig.channel.starts = c.starts;
    if (c.asked) {
      rig.service->CheckSoftware("1.0.4", "http://s/");
      rig.service->Download(UpdateKind::kSoftware, "http://s/");
    } else {
      rig.service->CheckSoftware("1.0.3", "http://s/");
    }
    const Lines expected = Joined(fetched, c.end);
    EXPECT_TRUE(rig.story.WaitForLines(expected.size()));
    rig.service->Stop();
    EXPECT_EQ(rig.story.Told(), expected);
  }
}

TEST(UpdateServiceTest, AKeyboardFoundTwice_DownloadsTheFirmwareToolOnce) {
  Rig rig;
  rig.channel.offeredFirmware = "106";
  rig.channel.hold = FakeChannel::Hold::kVersion;
  // Both checks are queued before the first has its answer.
  rig.service->CheckFirmware(0x105, "http://f/");
  rig.service->CheckFirmware(0x105, "http://f/");
  ASSERT_TRUE(rig.channel.WaitUntilHeld());
  rig.channel.Release();
  const Lines checks = {"version firmware @http://f/",    "offered firmware", "version firmware @http://f/",
                        "offered firmware",               "fetch firmware 106 @http://f/",
                        "progress firmware -1"};
  ASSERT_TRUE(rig.story.WaitForLines(checks.size()));
  // Asked after the download ended, it makes one of its own: a second
  // automatic download would come before it.
  rig.service->Download(UpdateKind::kFirmwareTool, "http://ask/");
  const Lines expected =
      Joined(checks, {"fetch firmware 106 @http://ask/", "progress firmware -1", "failed firmware: the package is broken"});
  EXPECT_TRUE(rig.story.WaitForLines(expected.size()));
  rig.service->Stop();
  EXPECT_EQ(rig.story.Told(), expected);
}

TEST(UpdateServiceTest, TheUsersDownload_JoinsTheFirmwareDownloadQueuedOrRunning_AndIsToldItsEnd) {
  struct Case {
    const char* what;
    FakeChannel::Hold askedDuring;
    Lines expected;
  };
  const Case cases[] = {
      {"asked during the check: the check finds it queued",
       FakeChannel::Hold::kVersion,
       {"version firmware @http://f/", "offered firmware", "fetch firmware 106 @http://ask/", "progress firmware -1",
        "failed firmware: the package is broken"}},
      {"asked during the check's download",
       FakeChannel::Hold::kDownload,
       {"version firmware @http://f/", "offered firmware", "fetch firmware 106 @http://f/", "progress firmware -1",
        "failed firmware: the package is broken"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.channel.offeredFirmware = "106";
    rig.channel.hold = c.askedDuring;
    rig.service->CheckFirmware(0x105, "http://f/");
    ASSERT_TRUE(rig.channel.WaitUntilHeld());
    rig.service->Download(UpdateKind::kFirmwareTool, "http://ask/");
    rig.channel.Release();
    ASSERT_TRUE(rig.story.WaitForLines(c.expected.size()));
    // Queued last, it shows whether a second download was queued before it.
    rig.service->CheckSoftware("1.0.3", "http://later/");
    const Lines expected = Joined(c.expected, {"version software @http://later/"});
    EXPECT_TRUE(rig.story.WaitForLines(expected.size()));
    rig.service->Stop();
    EXPECT_EQ(rig.story.Told(), expected);
  }
}

TEST(UpdateServiceTest, StoppingDuringAHangingRequest_CancelsItThroughTheRunFlag_AndDropsTheQueuedOnes) {
  struct Case {
    const char* what;
    FakeChannel::Hold hangs;
    bool byDestructor;
    Lines expected;
  };
  const Lines download = {"version software @http://s/", "fetch software 1.0.4 @http://s/", "run cleared",
                          "progress software -1"};
  const Case cases[] = {
      {"version request, Stop", FakeChannel::Hold::kVersion, false, {"version software @http://s/", "run cleared"}},
      {"version request, destructor", FakeChannel::Hold::kVersion, true, {"version software @http://s/", "run cleared"}},
      // The user asked for it, yet is not told: the program is ending.
      {"asked download, Stop", FakeChannel::Hold::kDownload, false, download},
      {"asked download, destructor", FakeChannel::Hold::kDownload, true, download},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.channel.offeredSoftware = "1.0.4";
    rig.channel.offeredFirmware = "106";
    rig.channel.hold = c.hangs;
    rig.service->CheckSoftware("1.0.4", "http://s/");
    if (c.hangs == FakeChannel::Hold::kDownload) rig.service->Download(UpdateKind::kSoftware, "http://s/");
    ASSERT_TRUE(rig.channel.WaitUntilHeld());
    // None of these waits for the hanging request.
    rig.service->CheckFirmware(0x105, "http://f/");
    rig.service->Download(UpdateKind::kFirmwareTool, "http://f/");
    rig.service->CheckSoftware("1.0.3", "http://s/");
    EXPECT_TRUE(rig.channel.IsHeld());
    if (c.byDestructor) {
      rig.service.reset();
    } else {
      rig.service->Stop();
      rig.service->Stop();
    }
    EXPECT_EQ(rig.story.Told(), c.expected);
  }
}

TEST(UpdateServiceTest, StopCalledFromItsOwnEvent_DoesNotWaitForItself) {
  Story story;
  FakeChannel channel(story);
  UpdateService* self = nullptr;
  UpdateEvents events = TellTo(story);
  events.installerStarted = [&story, &self] {
    self->Stop();
    story.Add("stopped from the event");
  };
  channel.offeredSoftware = "1.0.4";
  channel.packageReady = true;
  channel.starts = true;
  UpdateService service(channel, "/data", events);
  self = &service;
  service.CheckSoftware("1.0.3", "http://s/");
  const Lines expected = {"version software @http://s/", "fetch software 1.0.4 @http://s/",
                          "start /data/temp/Keyboard-Software-1.0.4", "progress software -1",
                          "stopped from the event"};
  EXPECT_TRUE(story.WaitForLines(expected.size()));
  service.Stop();
  EXPECT_EQ(story.Told(), expected);
}

}  // namespace
