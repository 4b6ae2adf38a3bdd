// How closely a played macro keeps its delays: 1 000 lines 10 ms apart on
// the real clock, each line's send time against the time its delays set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Folders.h"
#include "macros/MacroPlayer.h"
#include "platform/Clock.h"
#include "storage/DataStore.h"

namespace fs = std::filesystem;

namespace {

class TimedOutput : public MacroOutput {
 public:
  bool Open() override { return true; }
  void KeyboardUsage(int, bool) override { times.push_back(platform::SystemClock().NowMicroseconds()); }
  void ConsumerUsage(int, bool) override {}
  void ReleaseAll() override {}
  std::vector<int64_t> times;
};

double Percentile(std::vector<double> values, double share) {
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

void BM_MacroTiming(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("clavio-bench-macro-" + std::to_string(getpid()));
  EnsureDirectory((folder / "db").string());
  DataStore store;
  if (!store.OpenStore(folder.string() + "/", "bench")) {
    state.SkipWithError("no database");
    return;
  }
  constexpr int kLines = 1000;
  constexpr int kDelayMs = 10;
  Macro macro;
  macro.name = "timing";
  macro.play_times = 1;
  const int id = store.AddMacroFull(macro);
  std::vector<MacroRecord> lines;
  for (int i = 0; i < kLines; ++i) {
    MacroRecord line;
    line.macro_id = id;
    line.record_index = i;
    line.type = i % 2 == 0 ? 2 : 3;
    line.value = 0x41;
    line.delay_time = kDelayMs;
    lines.push_back(line);
  }
  store.AddMacroRecords(lines);

  TimedOutput output;
  MacroPlayer player(output, platform::SystemClock());
  for (auto _ : state) {
    output.times.clear();
    player.PlayMacro(store, id);
  }
  // The run's time line starts before the first line is read from the
  // database; the earliest line against it (a wait never ends early) stands
  // for it, and every line's lateness is measured from there.
  double base = 1e300;
  for (size_t i = 0; i < output.times.size(); ++i) {
    base = std::min(base, static_cast<double>(output.times[i]) - static_cast<double>(i) * kDelayMs * 1000.0);
  }
  std::vector<double> errors;
  for (size_t i = 0; i < output.times.size(); ++i) {
    const double ideal = base + static_cast<double>(i) * kDelayMs * 1000.0;
    errors.push_back((static_cast<double>(output.times[i]) - ideal) / 1000.0);
  }
  state.counters["lines"] = static_cast<double>(output.times.size());
  state.counters["late_ms_p50"] = Percentile(errors, 0.50);
  state.counters["late_ms_p99"] = Percentile(errors, 0.99);
  state.counters["late_ms_max"] = *std::max_element(errors.begin(), errors.end());
  store.CloseStore();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}
BENCHMARK(BM_MacroTiming)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
