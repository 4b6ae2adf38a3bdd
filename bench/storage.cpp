// Speed of the storage operations the user waits on: storing a per-key colour
// layout, saving one key's function, and reading a profile's key functions
// (done on every profile switch). Each runs on a database file in a fresh
// temporary folder; items_per_second is operations per second.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramFolders.h"
#include "storage/DataStore.h"

namespace {

class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clavio-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) m_folder = pattern + "/";
    m_ok = !m_folder.empty() && EnsureDirectory(m_folder + "db") && m_store.OpenStore(m_folder, "Bench") &&
           m_store.AddProfile({.name = "Profile 1"}) == 1;
  }
  ~BenchStore() {
    m_store.CloseStore();
    std::error_code ec;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
  }
  bool Ok() const { return m_ok; }
  DataStore& Store() { return m_store; }

 private:
  std::string m_folder;
  DataStore m_store;
  bool m_ok = false;
};

constexpr int kKeysOnAFullKeyboard = 110;

void BM_StorePerKeyLayout(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) return state.SkipWithError("cannot create the database");
  std::vector<KeyLight> layout;
  for (int i = 0; i < kKeysOnAFullKeyboard; ++i) layout.push_back({0, 1, 128, 4 + i, 0x0000FF00 + i});
  for (auto _ : state) {
    bench.Store().DeleteKeyLights();
    if (bench.Store().AddKeyLights(layout) != kKeysOnAFullKeyboard) return state.SkipWithError("store failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StorePerKeyLayout);

void BM_SaveKeyAssignment(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) return state.SkipWithError("cannot create the database");
  KeyAssignment key{.profile = 1, .key_code = 4, .macro_type = 2, .macro_value = 0x1D, .macro_desc = "Ctrl+Z"};
  int round = 0;
  for (auto _ : state) {
    // Cycles through the keys, so most saves replace an existing row.
    key.key_code = 4 + round++ % kKeysOnAFullKeyboard;
    if (bench.Store().SaveKeyAssignment(key) == 0) return state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveKeyAssignment);

// Argument: number of remapped keys in the profile.
void BM_GetKeyAssignments(benchmark::State& state) {
  BenchStore bench;
  if (!bench.Ok()) return state.SkipWithError("cannot create the database");
  const int keys = static_cast<int>(state.range(0));
  for (int i = 0; i < keys; ++i) {
    bench.Store().SaveKeyAssignment(
        {.profile = 1, .key_code = 4 + i, .macro_type = 2, .macro_value = 0x1D, .macro_desc = "Ctrl+Z"});
  }
  // Another profile's keys are in the table too and must be skipped.
  for (int i = 0; i < keys; ++i) {
    bench.Store().SaveKeyAssignment({.profile = 2, .key_code = 4 + i, .macro_type = 1, .macro_value = 1});
  }
  std::vector<KeyAssignment> list;
  for (auto _ : state) {
    if (bench.Store().GetKeyAssignments(1, 0, list) != keys) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetKeyAssignments)->Arg(10)->Arg(kKeysOnAFullKeyboard);

}  // namespace
