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

#include "MSkinCache.h"
#include "Manager.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "device/DeviceLink.h"
#include "main_window/KeyboardDlg.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimClock.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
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
    window = std::make_unique<KeyboardDlg>(MainWindowServices{link, hotplug, instance, shell, filter, device, setup, clock, false});
    if (!window->Open()) return "the main window cannot be created";
    if (window->Config().Modes().empty()) return "no keyboard model in the configuration";
    const auto& mode = window->Config().Modes().front();
    keyboard.Plug(static_cast<uint16_t>(mode.vendorId), static_cast<uint16_t>(mode.productId));
    window->Settle();
    if (!window->IsDeviceConnected()) return "the simulated keyboard did not connect";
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
  DeviceLink link;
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

}  // namespace
