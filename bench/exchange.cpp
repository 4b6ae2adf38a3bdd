// Cost of importing a large profile file: 256 keys, 50 of which play macros
// of 1 000 lines each (50 000 lines, about 3.5 MB of XML). Measured: the
// whole import into a fresh database (read, parse, check, one transaction),
// the reading and checking alone, and the export of the imported profile.
// peak_rss_growth_kB is the growth of the process's peak resident memory
// over one call (the peak is reset before it through /proc/self/clear_refs).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ProgramFolders.h"
#include "profiles/ProfileExchange.h"
#include "storage/DataStore.h"

namespace {

// BM_ImportLargeProfile also checks that the import returns exactly this many new macro ids, so
// changing this value changes both the file and that check.
constexpr int kMacros = 50;
constexpr int kLinesPerMacro = 1000;

ProfileFile LargeProfile() {
  ProfileFile file;
  file.shownName = "Large";
  // Key codes 1–255 on layer 0 and one more on layer 1: 256 items.
  for (int i = 0; i < 256; ++i) {
    KeyAssignment key;
    // Items 0–254 take codes 1–255 on layer 0. The 256th item takes code 4 on layer 1, so its
    // layer and code pair differs from layer 0's code 4.
    key.fn_layer = i < 255 ? 0 : 1;
    key.key_code = i < 255 ? i + 1 : 4;
    key.layout_desc = "Key " + std::to_string(i);
    const bool plays = i < kMacros;
    // The first kMacros keys use type 3 with values 100 to 149, which are the ids of the macros
    // built below. The other keys use type 2 with values from 4 to 203.
    key.macro_type = plays ? 3 : 2;
    key.macro_value = plays ? 100 + i : 4 + i % 200;
    key.macro_desc = plays ? "Macro " + std::to_string(i) : "B";
    file.keys.push_back(key);
  }
  for (int m = 0; m < kMacros; ++m) {
    ProfileFileMacro macro;
    // Id 100 + m equals the macro_value of key m above, so each playing key refers to its own
    // macro.
    macro.macro = {100 + m, "Macro " + std::to_string(m), 0, 1, 1, 0};
    for (int l = 0; l < kLinesPerMacro; ++l) {
      MacroRecord line;
      line.record_index = l;
      line.type = l % 2 ? 3 : 2;
      line.value = 0x41 + (l / 2) % 26;
      line.delay_time = 12;
      line.desc = std::string(1, static_cast<char>('A' + (l / 2) % 26));
      macro.records.push_back(line);
    }
    file.macros.push_back(macro);
  }
  return file;
}

// Reads a "Field:   value kB" line; strtol skips the spaces after the field name. Returns -1 when
// no line starts with the field.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
  }
  return -1;
}

// Resets the peak so that VmHWM afterwards is the peak of what follows.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  // Writing 5 resets VmHWM to the current resident size. If the write fails, good() is false and
  // the callers leave the peak figure untouched.
  out << "5";
  out.close();
  return out.good();
}

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "clavio-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. On failure m_folder stays empty, so Ok() is false and
    // the destructor removes nothing.
    if (mkdtemp(pattern.data())) m_folder = pattern + "/";
    m_ok = !m_folder.empty() && EnsureDirectory(m_folder + "db");
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ec);
  }
  bool Ok() const { return m_ok; }
  const std::string& Path() const { return m_folder; }

 private:
  std::string m_folder;
  bool m_ok = false;
};

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return out.good();
}

void BM_ImportLargeProfile(benchmark::State& state) {
  BenchFolder folder;
  const std::string path = folder.Path() + "large.xml";
  if (!folder.Ok() || !WriteText(path, ProfileFileText(LargeProfile()))) {
    return state.SkipWithError("cannot write the profile file");
  }
  long peakGrowth = 0;
  int round = 0;
  for (auto _ : state) {
    // Opening a fresh store and resetting the peak stay outside the timed span, so each round
    // times ImportProfile alone.
    state.PauseTiming();
    DataStore store;
    // round++ gives each iteration a new store name, so no import lands in a database that an
    // earlier round filled.
    const bool opened = store.OpenStore(folder.Path(), "Bench" + std::to_string(round++));
    const bool peakReset = ResetPeak();
    const long before = StatusKb("VmRSS:");
    state.ResumeTiming();
    const ProfileImport imported = ImportProfile(store, path);
    state.PauseTiming();
    // A failed open, a failed import or a macro count other than kMacros ends the benchmark
    // instead of recording a partial import.
    if (!opened || !imported.result.ok || imported.newMacroIds.size() != kMacros) {
      return state.SkipWithError(("import failed: " + imported.result.error).c_str());
    }
    if (peakReset) peakGrowth = std::max(peakGrowth, StatusKb("VmHWM:") - before);
    store.CloseStore();
    state.ResumeTiming();
  }
  state.counters["peak_rss_growth_kB"] = static_cast<double>(peakGrowth);
  // Integer division: a file of 3 600 000 bytes shows as 3515.
  state.counters["file_kB"] = static_cast<double>(std::filesystem::file_size(path) / 1024);
}
BENCHMARK(BM_ImportLargeProfile)->Unit(benchmark::kMillisecond);

void BM_ParseLargeProfile(benchmark::State& state) {
  const std::string text = ProfileFileText(LargeProfile());
  long peakGrowth = 0;
  for (auto _ : state) {
    const bool peakReset = ResetPeak();
    const long before = StatusKb("VmRSS:");
    ProfileFile file;
    std::string error;
    if (!ParseProfileFile(text, file, error)) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(file);
    if (peakReset) peakGrowth = std::max(peakGrowth, StatusKb("VmHWM:") - before);
  }
  state.counters["peak_rss_growth_kB"] = static_cast<double>(peakGrowth);
}
BENCHMARK(BM_ParseLargeProfile)->Unit(benchmark::kMillisecond);

void BM_ExportLargeProfile(benchmark::State& state) {
  BenchFolder folder;
  DataStore store;
  const std::string in = folder.Path() + "large.xml";
  const std::string out = folder.Path() + "out.xml";
  if (!folder.Ok() || !WriteText(in, ProfileFileText(LargeProfile())) || !store.OpenStore(folder.Path(), "Bench")) {
    return state.SkipWithError("cannot prepare the database");
  }
  // The import runs once and is not timed. Each iteration then exports the same profile over
  // out.xml.
  const ProfileImport imported = ImportProfile(store, in);
  if (!imported.result.ok) return state.SkipWithError(imported.result.error.c_str());
  for (auto _ : state) {
    const ExchangeResult result = ExportProfile(store, imported.profileId, "Large", out);
    if (!result.ok) return state.SkipWithError(result.error.c_str());
  }
}
BENCHMARK(BM_ExportLargeProfile)->Unit(benchmark::kMillisecond);

}  // namespace
