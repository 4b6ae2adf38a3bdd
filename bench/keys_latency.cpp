// The time a remapped key adds: from the moment its event can be read from
// the key filter to the virtual device's write of the key it stands for,
// through the code the program runs (the filter client's monitor thread,
// the remapper, the report writer), with the real clock. The simulated
// filter and device stand in for the kernel, so the figure is the program's
// own share. The second benchmark is what the monitor costs while no key is
// pressed: its read blocks, so it should cost nothing.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "keyboard_model/KeyFunction.h"
#include "keys/KeyFilterClient.h"
#include "keys/KeyRemapper.h"
#include "keys/VHidev.h"
#include "platform/Clock.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimShell.h"
#include "platform/sim/SimVirtualDevice.h"

namespace {

constexpr int kRemappedKey = 30;
constexpr auto kPause = std::chrono::microseconds(100);

struct Rig {
  Rig() {
    KeyAssignment row;
    row.key_code = kRemappedKey;
    row.macro_type = kFunctionKey;
    row.macro_value = 0x05;
    opened = remapper.Open();
    remapper.ApplyKeyTable({row}, {});
    // The monitor is up once it waits in its first read.
    ready = opened && client.IsMonitorRunning() && filter.WaitUntilDrained();
  }

  platform::sim::SimKeyFilter filter;
  platform::sim::SimVirtualDevice device;
  platform::sim::SimShell shell;
  KeyFilterClient client{filter, platform::SystemClock()};
  VHidev vhidev{device};
  KeyRemapper remapper{client, vhidev, shell, platform::SystemClock()};
  bool opened = false;
  bool ready = false;
};

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

double Percentile(std::vector<int64_t> samples, double share) {
  const size_t at = std::min(samples.size() - 1, static_cast<size_t>(share * static_cast<double>(samples.size())));
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(at), samples.end());
  return static_cast<double>(samples[at]);
}

// One event at a time, alternately press and release, each after a pause in
// which the monitor settles in its read, as a typing hand's keys meet it.
// Without the pause the figure is the scheduler's hand-over between two
// threads that block on each other back to back (about 40 µs at the median
// on a two-core virtual machine, for a bare condition variable too), which
// no keyboard produces.
void BM_RemappedKeyLatency(benchmark::State& state) {
  Rig rig;
  if (!rig.ready) {
    state.SkipWithError("the key table could not be loaded or the monitor did not start");
    return;
  }
  std::atomic<int64_t> writtenAt{0};
  rig.device.SetObserver([&](const platform::sim::SimInput&) {
    writtenAt.store(NowNs());
    writtenAt.notify_one();
  });
  constexpr int kEvents = 100000;
  std::vector<int64_t> samples;
  samples.reserve(kEvents);
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < kEvents; ++i) {
      std::this_thread::sleep_for(kPause);
      writtenAt.store(0);
      const int64_t readable = NowNs();
      rig.filter.PressKey(kRemappedKey, i % 2 == 0);
      writtenAt.wait(0);
      samples.push_back(writtenAt.load() - readable);
      // Keep the recordings from growing into the measurement.
      if (i % 1000 == 999) {
        rig.filter.ClearRequests();
        rig.device.ClearRecords();
      }
    }
  }
  rig.device.SetObserver(nullptr);
  state.counters["p50_us"] = Percentile(samples, 0.50) / 1000.0;
  state.counters["p99_us"] = Percentile(samples, 0.99) / 1000.0;
  state.counters["max_us"] = static_cast<double>(*std::max_element(samples.begin(), samples.end())) / 1000.0;
  state.counters["events"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_RemappedKeyLatency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A second with a table loaded and the monitor waiting for a key.
void BM_IdleMonitorCpu(benchmark::State& state) {
  Rig rig;
  if (!rig.ready) {
    state.SkipWithError("the key table could not be loaded or the monitor did not start");
    return;
  }
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    state.counters["cpu_ms_per_s"] = (CpuSeconds() - cpuStart) * 1000.0 / wallSeconds;
  }
  if (!rig.client.IsMonitorRunning()) state.SkipWithError("the monitor ended while idle");
}
BENCHMARK(BM_IdleMonitorCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
