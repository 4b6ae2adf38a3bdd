// The cost of the multi-packet commands against the simulated keyboard with
// the real clock: the protocol itself needs 1 ms before each packet (6 for a
// colour frame, 8 for the custom light table), so the interesting figure is
// how far above that minimum a command lands, and how much processor time
// streaming colour frames at the device worker's 16 ms pace takes.

#include <benchmark/benchmark.h>
#include <time.h>

#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/OutputReportProtocol.h"
#include "platform/Clock.h"
#include "platform/sim/SimKeyboard.h"

namespace {

struct Rig {
  Rig() : keyboard(platform::SystemClock()) {
    link.SetBackend(&keyboard, &platform::SystemClock());
    link.AddCatalogueEntry(0xC1A0, 0x0100, "", 100, 0, "");
    keyboard.Plug(0xC1A0, 0x0100);
    link.Enumerate();
    link.SetOpen(true);
    for (int code = 4; code < 114; ++code) {
      positions[code] = code - 4;
      colours.push_back({code, static_cast<uint32_t>(code * 0x010203)});
      lights.push_back({code, static_cast<uint32_t>(code * 0x030201)});
    }
  }
  platform::sim::SimKeyboard keyboard;
  DeviceLink link;
  LightIndexMap positions;
  std::vector<KeyColour> colours;
  std::vector<KeyColour> lights;
};

double CpuSeconds() {
  timespec t {};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

void BM_SendColourFrame(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    OutputReportProtocol::SendColourFrame(rig.link, rig.colours, rig.positions);
    rig.keyboard.ClearFrames();
  }
  state.counters["protocol_minimum_ms"] = 6;
}
BENCHMARK(BM_SendColourFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendCustomLightTable(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    OutputReportProtocol::SendCustomLightTable(rig.link, rig.lights, rig.positions);
    rig.keyboard.ClearFrames();
  }
  state.counters["protocol_minimum_ms"] = 8;
}
BENCHMARK(BM_SendCustomLightTable)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of live colours at the worker's pace: a frame, then wait for
// the next 16 ms step. Reports the share of one core spent.
void BM_StreamAtWorkerPace(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    int64_t next = platform::SystemClock().NowMicroseconds();
    for (int step = 0; step < 62; ++step) {
      OutputReportProtocol::SendColourFrame(rig.link, rig.colours, rig.positions);
      rig.keyboard.ClearFrames();
      next += 16000;
      const int64_t wait = next - platform::SystemClock().NowMicroseconds();
      if (wait > 0) platform::SystemClock().PauseMilliseconds(static_cast<int>(wait / 1000));
    }
    state.counters["cpu_share_percent"] = (CpuSeconds() - cpuStart) * 100.0;
  }
}
BENCHMARK(BM_StreamAtWorkerPace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
