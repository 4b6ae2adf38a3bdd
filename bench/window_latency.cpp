// How fast the window's thread answers work another thread hands it while
// the slow things happen: nothing (idle), a file dialog open, a download
// running, and a tray watcher that has hung and is asked whether a host
// shows the icon. The window runs for real: made on a window thread of the
// benchmark's own and running its message loop there, off-screen, with a
// session whose worker has its own thread and a simulated keyboard plugged
// in.
//
// Each run hands the window 200 pieces of work, 5 ms apart, each noting when
// it ran; the latency is from the hand-over to the run. Reported per
// scenario in milliseconds: mean (also the manual iteration time), p99 and
// max over the 200, and ready_ms, from asking for the window to its first
// answer. Run with --benchmark_repetitions=N for a spread.
//
// A set-up that fails, or a slow thing that is not actually happening while
// the work is handed over, stops the benchmark with its reason.

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BuiltProgram.h"
#include "MControl.h"
#include "MSkinCache.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyPage.h"
#include "main_window/KeyboardDlg.h"
#include "main_window/UserPrompts.h"
#include "platform/Clock.h"
#include "platform/linux/SdBusTrayIcon.h"
#include "platform/linux/ZenityFileDialog.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimFileDialog.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimKeyboard.h"
#include "platform/sim/SimKeyboardRecorder.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSingleInstance.h"
#include "platform/sim/SimVirtualDevice.h"
#include "session/Session.h"
#include "storage/DataStore.h"
#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/update/LocalHttpServer.h"
#include "update/UpdateChannel.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kPosts = 200;
constexpr auto kGap = 5ms;
// Long enough for every slow thing here to give up on its own (the fake
// file dialog after 30 s, sd-bus's call timeout after 25 s), so a blocked
// window shows as a figure rather than as lost work.
constexpr auto kDrainLimit = 60s;
// The window's export button on the key page (KeyPage.cpp).
constexpr UINT kIdExportProfile = 64;

// No session bus for the window unless a scenario gives it a private one,
// and a runtime folder of its own.
const TempDir& RuntimeFolder() {
  static const TempDir folder;
  return folder;
}
const bool kBenchEnvironment = [] {
  setenv("XDG_RUNTIME_DIR", RuntimeFolder().Path().c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  return kBenchOffscreen;
}();

// No modal window waits for a person in a benchmark.
class NoPrompts : public UserPrompts {
 public:
  int Message(HWND, const std::string&, const std::string&, int) override { return 2; }
  void Menu(HWND, CPoint, UINT, const std::vector<MenuEntry>&) override {}
  int CustomKey(HWND, int, int, int) override { return 2; }
  void WaitForDevice(MWindow&) override {}
  void CloseSettings(HWND) override {}
};

// VelaUI's windows belong to the thread that made the first one, for the
// life of the process; in the program that is its main thread. Here it is
// this one thread, which runs the windows of every scenario, one at a time.
class WindowThread {
 public:
  static WindowThread& Get() {
    static WindowThread thread;
    return thread;
  }
  ~WindowThread() {
    {
      std::lock_guard lock(m_lock);
      m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }

  // Runs `job` on the window thread after the jobs before it.
  std::future<void> Run(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
      std::lock_guard lock(m_lock);
      m_jobs.push_back(std::move(task));
    }
    m_wake.notify_all();
    return done;
  }

 private:
  WindowThread() : m_thread([this] { Loop(); }) {}

  void Loop() {
    pthread_setname_np(pthread_self(), "Window");
    std::unique_lock lock(m_lock);
    while (true) {
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_jobs.empty()) return;
      std::packaged_task<void()> job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::packaged_task<void()>> m_jobs;
  bool m_stopping = false;
  std::thread m_thread;  // last: the loop uses the members above
};

// The window on the window thread, running its message loop as the
// program does, with a session on the simulated devices. What a scenario
// changes is set before Start.
class WindowRig {
 public:
  WindowRig() = default;
  ~WindowRig() { Stop(); }
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  platform::FileDialog* files = &m_simulatedFiles;
  platform::TrayIcon* tray = nullptr;
  UpdateChannel* updates = nullptr;
  SessionObserver* observer = nullptr;  // hears the session from its start

  // Empty when the window runs and answers, with the keyboard connected;
  // otherwise why not.
  std::string Start() {
    const std::string program = BuiltProgramFolder("main_bkg.png");
    if (program.empty() || !fs::exists(fs::path(program) / "config.xml")) {
      return "no built program folder with data and skin (build the whole tree first)";
    }
    SetProgramFolder(program);
    MSkinCache::SetModuleFolder(program);
    if (!EnsureDirectory(m_data.Path() + "/db")) return "no data folder";
    SetDataFolder(m_data.Path());
    SetLanguageId(1033);
    SetSettingsStore(&m_settings);
    m_link.SetBackend(&m_keyboard, nullptr);

    const auto begin = Clock::now();
    m_done = WindowThread::Get().Run([this] { Run(); });
    {
      std::unique_lock lock(m_lock);
      if (!m_changed.wait_for(lock, 30s, [this] { return m_phase != Phase::kStarting; })) {
        return "the window did not open within 30 s";
      }
      if (m_phase != Phase::kRunning) return "the main window cannot be created";
    }
    // The first answer: the loop runs.
    if (!Ask([] { return true; }, 30s)) return "the window's loop did not answer within 30 s";
    readyMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    const auto connected = Clock::now() + 10s;
    while (Ask([this] { return m_session->IsDeviceConnected(); }, 5s) != std::optional<bool>(true)) {
      if (Clock::now() > connected) return "the simulated keyboard did not connect";
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }

  // Hands `work` to the window's thread; false once its loop has ended.
  bool Post(std::function<void()> work) {
    std::lock_guard lock(m_lock);
    if (m_phase != Phase::kRunning) return false;
    m_window->RunOnWindowThread(std::move(work));
    return true;
  }

  // Runs `question` on the window's thread and waits at most `limit` for
  // its answer; none when it did not run in time. The question may run
  // after this returned, so it reaches only the rig.
  template <typename Question>
  auto Ask(Question question, Clock::duration limit) -> std::optional<decltype(question())> {
    using Answer = decltype(question());
    struct Shared {
      std::mutex lock;
      std::condition_variable answered;
      std::optional<Answer> answer;
    };
    auto shared = std::make_shared<Shared>();
    const bool posted = Post([shared, question] {
      Answer answer = question();
      std::lock_guard lock(shared->lock);
      shared->answer = std::move(answer);
      shared->answered.notify_all();
    });
    if (!posted) return std::nullopt;
    std::unique_lock lock(shared->lock);
    shared->answered.wait_for(lock, limit, [&] { return shared->answer.has_value(); });
    return shared->answer;
  }

  KeyboardDlg& Window() { return *m_window; }

  // Ends the window's loop and waits until the window is gone: after
  // whatever the window is doing now, however long that takes.
  void Stop() {
    if (!m_done.valid()) return;
    {
      std::unique_lock lock(m_lock);
      m_changed.wait(lock, [this] { return m_phase != Phase::kStarting; });
      if (m_phase == Phase::kRunning) m_window->PostMessageW(kMsgEndNow, kEndNowCode, 0);
    }
    m_done.get();
    GetDataStore().CloseStore();
    m_link.SetBackend(nullptr, nullptr);
    SetSettingsStore(nullptr);
  }

  double readyMs = 0;

 private:
  enum class Phase { kStarting, kRunning, kFailed, kEnded };

  void Run() {
    SessionServices core{m_link,     m_hotplug, m_shell, m_filter, m_device, m_setup,
                         m_recorder, platform::SystemClock(), true};
    core.updates = updates;
    Session session(core);
    if (observer) session.Subscribe(observer);
    MainWindowServices services{session, m_instance, m_shell, *files, &m_prompts};
    services.tray = tray;
    services.offerAccessSetup = false;
    KeyboardDlg window(services);
    const bool opened = window.Open();
    if (opened) PlugKeyboard(session);
    SetPhase(opened ? Phase::kRunning : Phase::kFailed, &window, &session);
    if (opened) window.ShowModal(SW_SHOW);
    SetPhase(opened ? Phase::kEnded : Phase::kFailed, nullptr, nullptr);
    window.Shutdown();
    window.DestroyWindow();
    if (observer) session.Unsubscribe(observer);
  }

  void SetPhase(Phase phase, KeyboardDlg* window, Session* session) {
    std::lock_guard lock(m_lock);
    m_phase = phase;
    m_window = window;
    m_session = session;
    m_changed.notify_all();
  }

  // A keyboard of the first model on a cable, plugged in as the system
  // would tell it.
  void PlugKeyboard(const Session& session) {
    for (const auto& mode : session.Config().Modes()) {
      if (mode.connectionMode != 0) continue;
      const auto vendor = static_cast<uint16_t>(mode.vendorId);
      const auto product = static_cast<uint16_t>(mode.productId);
      m_keyboard.Plug(vendor, product);
      for (const auto& info : m_keyboard.InterfacesOf(vendor, product)) {
        m_hotplug.Deliver(platform::HotplugMonitor::Event::kArrival, platform::CanonicalInterfaceIdentity(info));
      }
      return;
    }
  }

  TempDir m_data;
  platform::sim::SimSettingsStore m_settings;
  platform::sim::SimKeyboard m_keyboard{platform::SystemClock()};
  platform::sim::SimHotplugMonitor m_hotplug;
  platform::sim::SimSingleInstance m_instance{platform::sim::SimSingleInstance::NewRegistry()};
  platform::sim::SimShell m_shell;
  platform::sim::SimKeyFilter m_filter;
  platform::sim::SimVirtualDevice m_device;
  platform::sim::SimAccessSetup m_setup;
  platform::sim::SimKeyboardRecorder m_recorder;
  platform::sim::SimFileDialog m_simulatedFiles;
  NoPrompts m_prompts;
  DeviceLink m_link;

  std::mutex m_lock;  // the phase, and the window and session pointers while it runs
  std::condition_variable m_changed;
  Phase m_phase = Phase::kStarting;
  KeyboardDlg* m_window = nullptr;
  Session* m_session = nullptr;
  std::future<void> m_done;  // the window thread's run of this window
};

struct Figures {
  std::string error;
  double meanMs = 0, p99Ms = 0, maxMs = 0;
};

// What a scenario does around the measurement; each says why not when it
// failed, and is empty when there is nothing to do.
struct Scenario {
  // Sets the slow thing going.
  std::function<std::string()> begin;
  // Right after the last hand-over: whether the slow thing is still going
  // on (a window blocked by it answers only after it ended).
  std::function<std::string()> during;
  // Once every hand-over ran: whether the window did what was asked.
  std::function<std::string()> after;
};

std::string Check(const std::function<std::string()>& step) { return step ? step() : std::string(); }

// Hands the window kPosts pieces of work kGap apart, without waiting for
// one before the next (a blocked window then shows in every post behind the
// block), and waits for all of them to run.
Figures MeasurePosts(WindowRig& rig, const Scenario& scenario) {
  struct Runs {
    std::vector<int64_t> at = std::vector<int64_t>(kPosts);  // steady clock ticks; window thread writes
    std::atomic<int> count{0};
  };
  auto runs = std::make_shared<Runs>();
  std::vector<Clock::time_point> posted(kPosts);
  Figures figures;
  auto next = Clock::now();
  for (int i = 0; i < kPosts; ++i) {
    std::this_thread::sleep_until(next);
    next += kGap;
    posted[i] = Clock::now();
    const bool handed = rig.Post([runs, i] {
      runs->at[i] = Clock::now().time_since_epoch().count();
      runs->count.fetch_add(1, std::memory_order_release);
    });
    if (!handed) {
      figures.error = "the window's loop ended during the measurement";
      return figures;
    }
  }
  if (figures.error = Check(scenario.during); !figures.error.empty()) return figures;
  const auto drained = Clock::now() + kDrainLimit;
  while (runs->count.load(std::memory_order_acquire) < kPosts && Clock::now() < drained) {
    std::this_thread::sleep_for(1ms);
  }
  const int ran = runs->count.load(std::memory_order_acquire);
  if (ran < kPosts) {
    figures.error = std::to_string(kPosts - ran) + " of " + std::to_string(kPosts) +
                    " posts had not run 60 s after the last one";
    return figures;
  }
  if (figures.error = Check(scenario.after); !figures.error.empty()) return figures;
  std::vector<double> latencies;
  for (int i = 0; i < kPosts; ++i) {
    const Clock::time_point ranAt{Clock::duration(runs->at[i])};
    latencies.push_back(std::chrono::duration<double, std::milli>(ranAt - posted[i]).count());
  }
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double latency : latencies) sum += latency;
  figures.meanMs = sum / kPosts;
  // Nearest rank.
  figures.p99Ms = latencies[(kPosts * 99 + 99) / 100 - 1];
  figures.maxMs = latencies.back();
  return figures;
}

// One scenario on a rig that has started.
void Measure(benchmark::State& state, WindowRig& rig, const Scenario& scenario) {
  for (auto _ : state) {
    if (const std::string error = Check(scenario.begin); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    const Figures figures = MeasurePosts(rig, scenario);
    if (!figures.error.empty()) {
      state.SkipWithError(figures.error.c_str());
      return;
    }
    state.SetIterationTime(figures.meanMs / 1000.0);
    state.counters["mean_ms"] = figures.meanMs;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["max_ms"] = figures.maxMs;
    state.counters["ready_ms"] = rig.readyMs;
  }
}

bool WaitFor(const std::function<bool()>& done, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

void BM_Idle(benchmark::State& state) {
  WindowRig rig;
  if (const std::string error = rig.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  Measure(state, rig, {});
}

// zenity's file dialog open for export: a stand-in zenity on PATH that
// shows nothing, notes its pid, and waits until the benchmark answers
// (cancelling) or 30 s pass.
class FakeZenity {
 public:
  FakeZenity() : m_path("PATH", (m_dir.Path() + ":" + CurrentPath()).c_str()) {
    const std::string pid = PidFile(), answered = AnswerFile();
    // The pid file appears whole: it is written beside and moved in.
    std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\n";
    script += "echo $$ > '" + pid + ".new' && mv '" + pid + ".new' '" + pid + "'\n";
    script += "i=0\nwhile [ ! -e '" + answered + "' ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done\n";
    script += "exit 1\n";
    chmod(m_dir.Write("zenity", script).c_str(), 0700);
  }
  ~FakeZenity() { Close(); }
  FakeZenity(const FakeZenity&) = delete;
  FakeZenity& operator=(const FakeZenity&) = delete;

  bool Started() const { return fs::exists(PidFile()); }
  bool Running() const {
    const pid_t pid = Pid();
    return pid > 0 && kill(pid, 0) == 0;
  }
  // Answers the dialog; when it has not ended two seconds later, ends it.
  void Close() {
    if (!Started() || m_closed) return;
    m_closed = true;
    m_dir.Write("answered", "");
    const pid_t pid = Pid();
    if (pid <= 0) return;
    if (!WaitFor([pid] { return kill(pid, 0) != 0; }, 2s)) kill(pid, SIGKILL);
  }

 private:
  static std::string CurrentPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/bin:/bin";
  }
  std::string PidFile() const { return m_dir.File("pid"); }
  pid_t Pid() const { return static_cast<pid_t>(std::atol(m_dir.Read("pid").c_str())); }
  std::string AnswerFile() const { return m_dir.File("answered"); }

  TempDir m_dir;
  ScopedEnv m_path;
  bool m_closed = false;
};

void BM_FileDialogOpen(benchmark::State& state) {
  FakeZenity zenity;
  platform::ZenityFileDialog files;
  {
    WindowRig rig;
    rig.files = &files;
    if (const std::string error = rig.Start(); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    // The export writes the selected profile: there must be one.
    if (rig.Ask([&rig] { return rig.Window().Keys().CurrentProfile(); }, 5s).value_or(0) <= 0) {
      state.SkipWithError("no profile is selected on the key page");
      return;
    }
    const auto clickExport = [&] {
      const bool posted =
          rig.Post([&rig] { rig.Window().OnMessage(kIdExportProfile, kNotifyClicked, 0, 0); });
      if (!posted) return std::string("the window's loop ended");
      return WaitFor([&] { return zenity.Started(); }, 10s) ? std::string()
                                                             : std::string("the export click started no zenity");
    };
    const auto stillOpen = [&] {
      return zenity.Running() ? std::string() : std::string("the file dialog closed before the measurement ended");
    };
    Measure(state, rig, {.begin = clickExport, .during = stillOpen, .after = {}});
    // Answered before the window goes, as a user would.
    zenity.Close();
  }
}

// Whether the software download ended, however it ended.
class DownloadWatch : public SessionObserver {
 public:
  void UpdateProgress(bool software, int percent) override {
    if (software && percent < 0) ended = true;
  }
  std::atomic<bool> ended{false};
};

// An update downloading from a local server that sends one byte every few
// milliseconds: it would take minutes, far longer than the measurement.
void BM_DownloadRunning(benchmark::State& state) {
  using namespace update_test;
  // Up to date at the start, so nothing downloads until asked.
  const std::string package = "/Keyboard-Software-1.0.3.zip";
  Route slow = Body(std::string(64 * 1024, 'z'));
  slow.byteDelay = 1ms;
  LocalHttpServer server{{{"/version", Body("1.0.3\n")}, {package, slow}}};
  if (server.Port() == 0) {
    state.SkipWithError("the local HTTP server did not start");
    return;
  }
  // The firmware check asks this server too (and finds nothing), never the
  // configured one.
  UpdateChannel channel(server.Url("/"), server.Url("/firmware/"));
  DownloadWatch watch;
  WindowRig rig;
  rig.updates = &channel;
  rig.observer = &watch;
  if (const std::string error = rig.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto download = [&] {
    // As the settings page's update button asks, on the window's thread.
    if (!rig.Post([&rig] { rig.Window().GetSession().AskForUpdate(true); })) return std::string("the window ended");
    return WaitFor([&] { return server.Requests(package) > 0; }, 10s) ? std::string()
                                                                      : std::string("the download did not start");
  };
  const auto stillRunning = [&] {
    return watch.ended ? std::string("the download ended during the measurement") : std::string();
  };
  Measure(state, rig, {.begin = download, .during = stillRunning, .after = {}});
}

// A session bus of the benchmark's own.
class PrivateBus {
 public:
  bool Start() {
    m_daemon = test_process::Child({"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + Address(),
                                    "--print-address=1"},
                                   {}, m_dir.File("dbus.log"));
    return m_daemon.Started() &&
           WaitFor([&] { return !m_daemon.Running() || !m_dir.Read("dbus.log").empty(); }, 10s) &&
           m_daemon.Running();
  }
  std::string Address() const { return "unix:path=" + m_dir.File("bus"); }

 private:
  TempDir m_dir;
  test_process::Child m_daemon;
};

// A tray watcher that has hung: it owns the watcher's name and never reads
// its connection, so every call to it waits until the caller gives up.
class HangingWatcher {
 public:
  explicit HangingWatcher(const std::string& address) {
    if (sd_bus_new(&m_bus) < 0) return;
    if (sd_bus_set_address(m_bus, address.c_str()) < 0 || sd_bus_set_bus_client(m_bus, 1) < 0 ||
        sd_bus_start(m_bus) < 0 || sd_bus_request_name(m_bus, "org.kde.StatusNotifierWatcher", 0) < 0) {
      m_bus = sd_bus_flush_close_unref(m_bus);
    }
  }
  ~HangingWatcher() {
    if (m_bus) sd_bus_flush_close_unref(m_bus);
  }
  HangingWatcher(const HangingWatcher&) = delete;
  HangingWatcher& operator=(const HangingWatcher&) = delete;
  bool Running() const { return m_bus != nullptr; }

 private:
  sd_bus* m_bus = nullptr;
};

// The real tray icon, with how often and how long the window asked it
// whether a host shows the icon: the call the close button makes.
class TimedTray : public platform::TrayIcon {
 public:
  explicit TimedTray(platform::TrayIcon& tray) : m_tray(tray) {}
  bool Show(const Image& icon, const std::string& tooltip, const std::vector<MenuEntry>& menu,
            Handlers handlers) override {
    return m_tray.Show(icon, tooltip, menu, std::move(handlers));
  }
  void SetMenu(const std::vector<MenuEntry>& menu) override { m_tray.SetMenu(menu); }
  void Remove() override { m_tray.Remove(); }
  bool HostPresent() override {
    const auto begin = Clock::now();
    const bool present = m_tray.HostPresent();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    std::lock_guard lock(m_lock);
    ++m_asked;
    m_longestMs = std::max(m_longestMs, ms);
    return present;
  }
  std::string LastError() const override { return m_tray.LastError(); }

  int Asked() const {
    std::lock_guard lock(m_lock);
    return m_asked;
  }
  double LongestMs() const {
    std::lock_guard lock(m_lock);
    return m_longestMs;
  }

 private:
  platform::TrayIcon& m_tray;
  mutable std::mutex m_lock;
  int m_asked = 0;
  double m_longestMs = 0;
};

void BM_TrayWatcherHangs(benchmark::State& state) {
  PrivateBus bus;
  if (!bus.Start()) {
    state.SkipWithError("the private dbus-daemon did not start");
    return;
  }
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
  HangingWatcher watcher(bus.Address());
  if (!watcher.Running()) {
    state.SkipWithError("the hanging watcher did not take its name");
    return;
  }
  platform::SdBusTrayIcon tray(bus.Address());
  TimedTray timed(tray);
  {
    WindowRig rig;
    rig.tray = &timed;
    if (const std::string error = rig.Start(); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!WaitFor([&] { return !tray.BusName().empty(); }, 5s)) {
      const std::string error = "the tray icon is not on the private bus: " + tray.LastError();
      state.SkipWithError(error.c_str());
      return;
    }
    // The close button hides the window to the tray rather than asking
    // what it should do, once the window has made the settings' key.
    if (rig.Ask([] {
          WriteSetting("exit_mode", "1");
          return ReadSetting("exit_mode");
        }, 5s) != std::optional<int>(1)) {
      state.SkipWithError("the close button's setting cannot be stored");
      return;
    }
    // The close button, which asks the tray whether a host shows the icon.
    int askedBefore = 0;
    const auto clickClose = [&] {
      askedBefore = timed.Asked();
      return rig.Post([&rig] { rig.Window().OnMessage(kIdClose, kNotifyClicked, 0, 0); })
                 ? std::string()
                 : std::string("the window ended");
    };
    const auto asked = [&] {
      return timed.Asked() > askedBefore ? std::string() : std::string("the close button did not ask the tray");
    };
    Measure(state, rig, {.begin = clickClose, .during = {}, .after = asked});
    state.counters["host_present_ms"] = timed.LongestMs();
  }
}

BENCHMARK(BM_Idle)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileDialogOpen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadRunning)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrayWatcherHangs)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
