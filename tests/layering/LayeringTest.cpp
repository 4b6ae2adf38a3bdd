// The folders of the program and of VelaUI form layers: a folder includes
// only itself and the folders its row below names. The top-level
// CMakeLists.txt links each folder's library to the same folders, so a
// reach upwards fails here by name and fails to link there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders in layer order, each with the folders below it that it may include.
// "program" holds the entry point: the one folder that chooses the platform
// implementations. The session core sits under every front end and sees no
// UI library. Tests, benchmarks, fuzz targets and tools are not product
// code and may include anything.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
  static const std::set<std::string> kShell = {"base", "platform", "xml", "storage", "device", "keyboard_model"};
  static const std::set<std::string> kFeature = [] {
    std::set<std::string> s = kShell;
    s.insert("app");
    return s;
  }();
  static const std::set<std::string> kSession = [] {
    std::set<std::string> s = kFeature;
    s.insert({"keys", "macros", "lighting", "profiles", "update"});
    return s;
  }();
  static const std::set<std::string> kFrontEnd = [] {
    std::set<std::string> s = kSession;
    s.insert({"session", "velaui/include"});
    return s;
  }();
  static const std::set<std::string> kEntry = [] {
    std::set<std::string> s = kFrontEnd;
    s.insert({"main_window", "platform/linux", "platform/sim"});
    return s;
  }();
  static const std::map<std::string, std::set<std::string>> table = {
      {"base", {}},
      {"platform", {"base"}},
      {"platform/linux", {"base", "platform"}},
      {"platform/sim", {"base", "platform"}},
      {"xml", {"base"}},
      {"storage", {"base"}},
      {"keyboard_model", {"base", "platform", "xml"}},
      {"device", {"base", "platform", "keyboard_model"}},
      {"app", kShell},
      {"keys", kFeature},
      {"macros", kFeature},
      {"lighting", kFeature},
      {"profiles", kFeature},
      {"update", kFeature},
      {"session", kSession},
      {"main_window", kFrontEnd},
      {"program", kEntry},
      {"velaui/include", {}},
      {"velaui/backend", {"base", "velaui/include"}},
      {"velaui/framework", {"base", "velaui/include", "velaui/backend"}},
      {"velaui/controls", {"base", "velaui/include", "velaui/framework"}},
  };
  return table;
}

// The row of the table a product file belongs to; empty when the file is not
// product code.
std::string LayerOf(const std::string& relativePath) {
  std::string best;
  for (const auto& [folder, allowed] : AllowedIncludes()) {
    (void)allowed;
    const std::string prefix = folder + "/";
    if (relativePath.compare(0, prefix.size(), prefix) == 0 && folder.size() > best.size() &&
        relativePath.find('/', prefix.size()) == std::string::npos) {
      best = folder;
    }
  }
  return best;
}

// Where a quoted include resolves, as the compiler looks for it: next to the
// including file, then in the include folders of the build.
std::string Resolve(const fs::path& root, const std::string& fromFile, const std::string& include) {
  const fs::path candidates[] = {
      root / fs::path(fromFile).parent_path() / include,
      root / "velaui/include" / include,
      root / "velaui" / include,
      root / include,
  };
  for (const fs::path& candidate : candidates) {
    if (fs::exists(candidate)) return fs::relative(fs::weakly_canonical(candidate), root).string();
  }
  return {};
}

// Why `include` may not appear in `fromFile` (paths relative to the source
// root), or empty when it may.
std::string Violation(const fs::path& root, const std::string& fromFile, const std::string& include) {
  const std::string from = LayerOf(fromFile);
  if (from.empty()) return {};
  const std::string target = Resolve(root, fromFile, include);
  if (target.empty()) return fromFile + ": \"" + include + "\" names no file of the source tree";
  const std::string to = LayerOf(target);
  if (to.empty()) return fromFile + ": \"" + include + "\" is not product code";
  if (to == from) return {};
  if (AllowedIncludes().at(from).count(to)) return {};
  return fromFile + " (" + from + ") may not include " + target + " (" + to + ")";
}

std::vector<std::string> QuotedIncludes(const fs::path& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> includes;
  std::ifstream in(file);
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, kInclude)) includes.push_back(match[1]);
  }
  return includes;
}

fs::path SourceRoot() { return fs::path(CLAVIO_SOURCE_DATA_DIR).parent_path(); }

}  // namespace

TEST(Layering, TheTableAllowsDownwardsAndRefusesUpwardsAndSideways) {
  const fs::path root = SourceRoot();
  const struct {
    const char* from;
    const char* include;
    bool allowed;
  } cases[] = {
      {"device/DeviceLink.cpp", "platform/HidBackend.h", true},
      {"device/DeviceLink.cpp", "keyboard_model/LightPositions.h", true},
      {"device/DeviceLink.cpp", "app/Configuration.h", false},
      {"device/DeviceLink.cpp", "storage/Records.h", false},
      {"device/DeviceLink.cpp", "Manager.h", false},  // a VelaUI header
      {"storage/DataStore.cpp", "app/ProgramFolders.h", false},
      {"keyboard_model/KeyboardLayout.cpp", "xml/XmlDocument.h", true},
      {"platform/linux/HidapiBackend.cpp", "platform/HidBackend.h", true},
      {"platform/linux/HidapiBackend.cpp", "platform/sim/SimKeyboard.h", false},
      {"app/Startup.cpp", "platform/linux/HidapiBackend.h", false},
      {"program/main.cpp", "platform/linux/HidapiBackend.h", true},
      {"program/main.cpp", "main_window/KeyboardDlg.h", true},
      {"app/Configuration.cpp", "Manager.h", false},  // the shell services see no UI library
      {"session/Session.cpp", "keys/KeyRemapper.h", true},
      {"session/Session.cpp", "MControl.h", false},
      {"session/Session.cpp", "main_window/KeyboardDlg.h", false},
      {"lighting/LiveFrame.cpp", "session/Session.h", false},
      {"main_window/KeyPage.cpp", "session/PageInterfaces.h", true},
      {"velaui/controls/MEdit.cpp", "backend/WindowSystem.h", false},
      {"velaui/framework/MControl.cpp", "MControl.h", true},
      {"velaui/backend/MDC.cpp", "framework/MCairo.h", false},
      {"base/Utf8.cpp", "velaui/include/MTypes.h", false},
      {"xml/XmlDocument.cpp", "no/such/header.h", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Violation(root, c.from, c.include).empty(), c.allowed) << c.from << " → " << c.include;
  }
}

TEST(Layering, EveryIncludeOfTheProductFollowsTheTable) {
  const fs::path root = SourceRoot();
  std::vector<std::string> violations;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    const std::string relative = fs::relative(entry.path(), root).string();
    if (LayerOf(relative).empty()) continue;
    ++files;
    for (const std::string& include : QuotedIncludes(entry.path())) {
      std::string why = Violation(root, relative, include);
      if (!why.empty()) violations.push_back(std::move(why));
    }
  }
  EXPECT_GT(files, 100u) << "the walk found the source tree at " << root;
  std::sort(violations.begin(), violations.end());
  std::string report;
  for (const std::string& v : violations) report += "\n  " + v;
  EXPECT_TRUE(violations.empty()) << violations.size() << " includes break the layers:" << report;
}
