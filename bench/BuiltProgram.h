#pragma once

// What the UI benchmarks share: off-screen windows, and the build folder
// that holds the program's data and the skin the build renders.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Manager.h"

// Off-screen windows: no display needed.
inline const bool kBenchOffscreen = [] { return setenv("SDL_VIDEODRIVER", "offscreen", 1) == 0; }();

// The build renders the skin into skins/<theme>/ beside the program, at the
// top of the build folder; the benchmarks run from bench/ below it. The
// first folder from this program's own up that holds `skinPicture`; empty
// when none does.
inline std::string BuiltProgramFolder(const std::string& skinPicture) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  for (int up = 0; up < 3 && !error && !folder.empty(); ++up, folder = folder.parent_path()) {
    if (fs::exists(folder / "skins" / Manager::GetTheme() / skinPicture, error)) return folder.string();
  }
  return {};
}
