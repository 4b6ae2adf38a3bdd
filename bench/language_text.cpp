// How fast a text is looked up in a language file. A lookup parses the file
// only when the language or the file changed (it checks the file's status
// each time), so this is the cost of one text on a window that applies its
// texts in bulk.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/LanguageText.h"
#include "app/ProgramFolders.h"

namespace {

// A language file shaped like the shipped ones: about 200 texts in one
// section, numbers 2 to 800, some of them long.
std::string MakeProgramFolder() {
  std::string folder = (std::filesystem::temp_directory_path() / "clavio-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  std::filesystem::create_directories(folder + "/language");
  std::ofstream out(folder + "/language/1033.lan", std::ios::binary);
  out << "\xEF\xBB\xBF[KB.DIALOG]\r\n";
  for (int n = 2; n < 800; n += 4) {
    out << n << "=Text number " << n << (n % 40 == 2 ? std::string(150, 'x') : std::string()) << "\r\n";
  }
  return folder;
}

void BM_LanguageTextLookup(benchmark::State& state) {
  static const std::string folder = MakeProgramFolder();
  SetProgramFolder(folder);
  SetLanguageId(1033);
  int number = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LanguageText("KB.DIALOG", number));
    number = number >= 798 ? 2 : number + 4;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LanguageTextLookup);

void BM_LanguageTextMissingFile(benchmark::State& state) {
  SetProgramFolder("/nonexistent/clavio");
  for (auto _ : state) benchmark::DoNotOptimize(LanguageText("KB.DIALOG", 60));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LanguageTextMissingFile);

}  // namespace
