// The main window in demo mode on the simulated keyboard, with the skin the
// build renders beside the program: start-up to the first painted window, a
// full repaint of each page, a hover change on the tab bar, and the
// resident memory after start-up. A set-up that fails stops the benchmark
// with its reason.

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "MSkinCache.h"
#include "Manager.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "CDeviceCtrl.h"
#include "DListBox.h"
#include "MSlider.h"
#include "MTabLayout.h"
#include "lighting/LiveColourSource.h"
#include "lighting/ScreenColours.h"
#include "platform/linux/X11ScreenCapture.h"
#include "support/PrivatePulseServer.h"
#include "support/PrivateXServer.h"
#include "platform/linux/PulseLoopback.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyboardDlg.h"
#include "session/DeviceWorker.h"
#include "session/Session.h"
#include "main_window/UserPrompts.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimFileDialog.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimKeyboardRecorder.h"
#include "platform/sim/SimKeyboard.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimSingleInstance.h"
#include "platform/sim/SimVirtualDevice.h"
#include "storage/DataStore.h"

namespace {

namespace fs = std::filesystem;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") return status >> value ? value : 0;
    status.ignore(256, '\n');
  }
  return 0;
}

// No modal window waits for a person in a benchmark.
class NoPrompts : public UserPrompts {
 public:
  int Message(HWND, const std::string&, const std::string&, int) override { return 2; }
  void Menu(HWND, CPoint, UINT, const std::vector<MenuEntry>&) override {}
  int CustomKey(HWND, int, int, int) override { return 2; }
  void WaitForDevice(MWindow&) override {}
  void CloseSettings(HWND) override {}
};

struct Demo {
  std::string Start() {
    const std::string program = BuiltProgramFolder("main_bkg.png");
    if (program.empty() || !fs::exists(fs::path(program) / "config.xml")) {
      return "no built program folder with data and skin (build the whole tree first)";
    }
    SetProgramFolder(program);
    MSkinCache::SetModuleFolder(program);
    data = fs::temp_directory_path() / ("clavio-bench-" + std::to_string(getpid()));
    if (!EnsureDirectory(data.string() + "/db")) return "no data folder";
    SetDataFolder(data.string());
    SetLanguageId(1033);
    link.SetBackend(&keyboard, &clock);
    SessionServices core{link, hotplug, shell, filter, device, setup, recorder, clock, false};
    core.sound = sound;
    session = std::make_unique<Session>(core);
    MainWindowServices services{*session, instance, shell, files, &prompts};
    services.offerAccessSetup = false;
    window = std::make_unique<KeyboardDlg>(services);
    if (!window->Open()) return "the main window cannot be created";
    if (session->Config().Modes().empty()) return "no keyboard model in the configuration";
    const auto& mode = session->Config().Modes().front();
    keyboard.Plug(static_cast<uint16_t>(mode.vendorId), static_cast<uint16_t>(mode.productId));
    window->Settle();
    if (!session->IsDeviceConnected()) return "the simulated keyboard did not connect";
    if (!Paint()) return "the first paint failed";
    return {};
  }
  bool Paint() {
    window->InvalidateRect(nullptr, false);
    return window->GetPaintManager().OnPaint();
  }
  ~Demo() {
    if (window) {
      window->Shutdown();
      window->DestroyWindow();
    }
    GetDataStore().CloseStore();
    link.SetBackend(nullptr, nullptr);
    std::error_code error;
    if (!data.empty()) fs::remove_all(data, error);
  }
  fs::path data;
  platform::sim::SimClock clock;
  platform::sim::SimKeyboard keyboard{clock};
  platform::sim::SimHotplugMonitor hotplug;
  platform::sim::SimSingleInstance instance{platform::sim::SimSingleInstance::NewRegistry()};
  platform::sim::SimShell shell;
  platform::sim::SimKeyFilter filter;
  platform::sim::SimVirtualDevice device;
  platform::sim::SimAccessSetup setup;
  platform::sim::SimKeyboardRecorder recorder;
  platform::sim::SimFileDialog files;
  NoPrompts prompts;
  platform::AudioLoopback* sound = nullptr;  // set before Start for the music effect
  DeviceLink link;
  std::unique_ptr<Session> session;
  std::unique_ptr<KeyboardDlg> window;
};

// From nothing to the first painted window with the keyboard connected; the
// first iteration also pays for the fonts and skin pictures the process
// loads once.
void BM_StartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    Demo demo;
    const std::string error = demo.Start();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    state.counters["rss_MiB"] = static_cast<double>(ResidentKiB()) / 1024.0;
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RepaintPage(benchmark::State& state) {
  Demo demo;
  const std::string error = demo.Start();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  demo.window->SelectTab(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!demo.Paint()) {
      state.SkipWithError("a paint failed");
      return;
    }
  }
}
BENCHMARK(BM_RepaintPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The pointer moving between two tabs: the tab bar repaints its hover.
void BM_HoverChange(benchmark::State& state) {
  Demo demo;
  const std::string error = demo.Start();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  int tab = 0;
  for (auto _ : state) {
    const int y = 60 + 81 * (1 + tab) + 40;
    demo.window->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(40, y));
    demo.window->GetPaintManager().OnPaint();
    tab ^= 1;
  }
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMicrosecond);

// Processor seconds of this process's threads named `name` so far (the
// scheduler's count, in nanoseconds, finer than the tick-based one).
double ThreadCpuSeconds(const std::string& name) {
  double total = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string threadName;
    std::getline(comm, threadName);
    if (threadName != name) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    double runNanoseconds = 0;
    if (schedstat >> runNanoseconds) total += runNanoseconds / 1e9;
  }
  return total;
}

double CpuSeconds() {
  timespec t {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// One step of a brightness drag on the lighting page: the pointer moves the
// thumb (the slider repaints), and the release stores the value and queues
// the send. Processor time per step; the queued send goes out between steps.
void BM_LightSliderStep(benchmark::State& state) {
  Demo demo;
  const std::string error = demo.Start();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  demo.window->SelectTab(3);
  demo.window->Settle();
  auto* page = static_cast<MTabLayout*>(demo.window->GetControl(kIdLightPage));
  auto* slider = static_cast<MSlider*>(page->GetControl(75));
  const CRect rect = slider->GetRect();
  const int y = rect.CenterPoint().y;
  demo.Paint();
  const int before = slider->GetProgress();
  demo.window->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(rect.left + 2, y));
  demo.window->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.left + 2, y));
  demo.window->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(rect.left + 2, y));
  if (slider->GetProgress() == before && demo.session->Worker().QueuedCommands().empty()) {
    state.SkipWithError("a click on the slider changes nothing");
    return;
  }
  demo.window->Settle();
  double cpu = 0;
  int step = 0;
  for (auto _ : state) {
    const int x = rect.left + 10 + (step++ % 4) * (rect.Width() - 20) / 3;
    const double begin = CpuSeconds();
    demo.window->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    demo.window->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    demo.window->SendMessageW(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 1, y));
    demo.window->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(x + 1, y));
    demo.window->GetPaintManager().OnPaint();
    cpu += CpuSeconds() - begin;
    state.PauseTiming();
    demo.window->Settle();
    state.ResumeTiming();
  }
  state.counters["cpu_us_per_step"] = cpu * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LightSliderStep)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Live colours while the lighting page shows a live effect on a keyboard
// that takes colour frames: every 16 ms the worker walks the key grid, sends
// the frame and the window paints the picture. Shares of one core for the
// whole process (the worker, and the visualiser's and the capture's threads
// where they run), once with the window painting every frame and once
// without, over 120 steps each.
void RunLiveEffect(benchmark::State& state, Demo& demo, int effect) {
  // The keyboard of the model that takes frames joins, and is picked.
  demo.keyboard.Plug(0xC1A0, 0x0100);
  demo.session->Worker().PushCommand(kArrivalCommand);
  demo.window->Settle();
  auto* devices = static_cast<CDeviceCtrl*>(
      static_cast<MTabLayout*>(demo.window->GetControl(kIdHomePage))->GetControl(kIdDeviceList));
  devices->SetDeviceState(100, CDeviceCtrl::kFlagged);
  demo.window->OnMessage(kIdDeviceList, 1, 0, 0);
  demo.window->Settle();
  demo.window->SelectTab(3);
  auto* page = static_cast<MTabLayout*>(demo.window->GetControl(kIdLightPage));
  auto* list = static_cast<DListBox*>(page->GetControl(71));
  list->SetCurSel(list->FindItemData(effect));
  demo.window->OnMessage(71, kNotifyClicked, 0, 0);
  demo.window->Settle();
  if (!demo.session->WantsLiveColours()) {
    state.SkipWithError("the effect does not stream here");
    return;
  }
  // Until the first lit frame goes out (a sound server delivers its first
  // sound after a moment).
  const auto warmUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (demo.keyboard.GetState(0xC1A0, 0x0100).colourFramesCompleted == 0) {
    if (std::chrono::steady_clock::now() > warmUp) {
      state.SkipWithError("no lit frame reached the keyboard");
      return;
    }
    demo.session->Worker().Step();
    demo.window->RunQueuedWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(DeviceWorker::kStepMs));
  }
  for (auto _ : state) {
    for (bool paint : {true, false}) {
      const auto wallBegin = std::chrono::steady_clock::now();
      const double cpuBegin = CpuSeconds();
      const double captureBegin = ThreadCpuSeconds("Capture"), visualiserBegin = ThreadCpuSeconds("Visualizer");
      double workerCpu = 0, windowCpu = 0;
      auto next = wallBegin;
      for (int step = 0; step < 120; ++step) {
        next += std::chrono::milliseconds(DeviceWorker::kStepMs);
        const double stepBegin = CpuSeconds();
        demo.session->Worker().Step();
        workerCpu += CpuSeconds() - stepBegin;
        const double workBegin = CpuSeconds();
        demo.window->RunQueuedWork();
        windowCpu += CpuSeconds() - workBegin;
        if (paint) demo.window->GetPaintManager().OnPaint();
        demo.keyboard.ClearFrames();
        std::this_thread::sleep_until(next);
      }
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBegin).count();
      const double share = (CpuSeconds() - cpuBegin) / wall * 100.0;
      if (paint) {
        state.counters["worker_core_percent"] = workerCpu / wall * 100.0;
        state.counters["core_percent"] = share;
      } else {
        state.counters["core_percent_no_paint"] = share;
        state.counters["window_work_core_percent"] = windowCpu / wall * 100.0;
        state.counters["capture_core_percent"] = (ThreadCpuSeconds("Capture") - captureBegin) / wall * 100.0;
        state.counters["visualiser_core_percent"] =
            (ThreadCpuSeconds("Visualizer") - visualiserBegin) / wall * 100.0;
      }
    }
  }
}

// The page machinery alone, with a source that only counts frames.
class Rainbow : public LiveColourSource {
 public:
  void BeginFrame(int, int) override { ++m_frame; }
  uint32_t CellColour(int row, int column) override {
    return static_cast<uint32_t>(((row * 40 + column * 8 + m_frame) & 0xFF) | 0x8000);
  }

 private:
  int m_frame = 0;
};

void BM_LiveStreaming(benchmark::State& state) {
  Demo demo;
  if (const std::string error = demo.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  Rainbow music;
  demo.session->SetLiveColourSources(&music, nullptr);
  RunLiveEffect(state, demo, 10);
  demo.session->SetLiveColourSources(nullptr, nullptr);
}
BENCHMARK(BM_LiveStreaming)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The screen effect reading a 1920 × 1080 Xvfb screen at the pace frames go
// out.
void BM_ScreenLighting(benchmark::State& state) {
  PrivateXServer server;
  if (server.Display().empty()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  PaintScreen(server.Display(), 0, 0, 960, 1080, 0xFF8000);
  PaintScreen(server.Display(), 960, 0, 960, 1080, 0x0080FF);
  platform::X11ScreenCapture capture;
  ScreenColours colours(capture);
  Demo demo;
  if (const std::string error = demo.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  demo.session->SetLiveColourSources(nullptr, &colours);
  RunLiveEffect(state, demo, 11);
  demo.session->SetLiveColourSources(nullptr, nullptr);
}
BENCHMARK(BM_ScreenLighting)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The music effect hearing a private sound server that plays three tones:
// capture, analysis, the picture of bars and the frames sent.
void BM_MusicLighting(benchmark::State& state) {
  using namespace pulse_test;
  if (!PrivatePulseServer::Installed()) {
    state.SkipWithError("pulseaudio is not installed");
    return;
  }
  TempDir dir;
  setenv("PULSE_COOKIE", (dir.Path() + "/cookie").c_str(), 1);
  PrivatePulseServer server(dir.Path());
  if (!server.Start()) {
    state.SkipWithError("the private sound server did not start");
    return;
  }
  Child music = server.Play(dir.Write("music.wav", ToneWav(220, 30, 0.002)), "test_sink");
  platform::PulseLoopback sound(server.Address());
  Demo demo;
  demo.sound = &sound;
  if (const std::string error = demo.Start(); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunLiveEffect(state, demo, 10);
  state.counters["capture_running"] = sound.Source().empty() ? 0 : 1;
}
BENCHMARK(BM_MusicLighting)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One pass of the screen effect: the 1920 × 1080 screen read through shared
// memory and shrunk to the key grid.
void BM_ScreenCaptureAndShrink(benchmark::State& state) {
  PrivateXServer server;
  if (server.Display().empty()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  platform::X11ScreenCapture capture;
  ScreenColours colours(capture);
  for (auto _ : state) {
    colours.BeginFrame(6, 21);
    benchmark::DoNotOptimize(colours.CellColour(5, 20));
  }
  if (!colours.Problem().empty()) state.SkipWithError(colours.Problem().c_str());
}
BENCHMARK(BM_ScreenCaptureAndShrink)->Unit(benchmark::kMillisecond);

}  // namespace
