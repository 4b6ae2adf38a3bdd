// The program's windows name skin pictures and language texts in their code;
// a name the skin list or a number the text list does not have shows as a
// control without its picture or an empty label, which no other test sees.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DeploymentManifest.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = fs::path(CLAVIO_SOURCE_DATA_DIR).parent_path();

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window code of the program: the main window and its pages.
std::vector<fs::path> WindowSources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kSourceRoot / "main_window")) {
    if (entry.path().extension() == ".cpp" || entry.path().extension() == ".h") files.push_back(entry.path());
  }
  return files;
}

}  // namespace

TEST(UiCodeNames, EveryPictureTheWindowsNameIsInTheSkinList) {
  std::vector<SkinListEntry> images;
  std::string error;
  ASSERT_TRUE(ReadSkinManifest(CLAVIO_SKIN_LIST, images, error)) << error;
  std::set<std::string> listed;
  for (const auto& image : images) listed.insert(SkinFilePath(image.name));

  const std::regex picture(R"re("([A-Za-z0-9_\\/]+\.(png|gif|ico))")re");
  size_t names = 0;
  for (const fs::path& file : WindowSources()) {
    const std::string text = ReadAll(file);
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it) {
      std::string name = (*it)[1];
      // A C++ literal writes one backslash as two.
      for (size_t at; (at = name.find("\\\\")) != std::string::npos;) name.replace(at, 2, "\\");
      ++names;
      EXPECT_TRUE(listed.count(SkinFilePath(name))) << file.filename() << " names " << name;
    }
  }
  EXPECT_GT(names, 20u) << "the scan found the window code";
}

TEST(UiCodeNames, EveryTextNumberTheWindowsLookUpIsInTheTextList) {
  std::vector<TextListEntry> texts;
  std::string error;
  ASSERT_TRUE(ReadTextManifest(CLAVIO_TEXT_LIST, texts, error)) << error;
  std::set<int> listed;
  for (const auto& text : texts) listed.insert(text.number);

  // DialogText(n) and the text argument of MakeControl<...>(page, "Class", id, n).
  const std::regex lookup(R"re(DialogText\((\d+)\)|MakeControl<\w+>\(\w+, "\w+", \w+, (\d+)\))re");
  size_t numbers = 0;
  for (const fs::path& file : WindowSources()) {
    const std::string text = ReadAll(file);
    for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) {
      const std::string number = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      ++numbers;
      EXPECT_TRUE(listed.count(std::stoi(number))) << file.filename() << " looks up text " << number;
    }
  }
  EXPECT_GT(numbers, 5u) << "the scan found the window code";
}
