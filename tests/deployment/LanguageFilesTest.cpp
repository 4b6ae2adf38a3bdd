#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DeploymentManifest.h"
#include "base/Utf8.h"
#include "app/IniFile.h"
#include "xml/XmlDocument.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

const int kLanguages[] = {1033, 2052, 1046};

std::string LanguageFile(int id) {
  return std::string(CLAVIO_SOURCE_DATA_DIR) + "/language/" + std::to_string(id) + ".lan";
}

std::vector<TextListEntry> TextList() {
  std::vector<TextListEntry> texts;
  std::string error;
  EXPECT_TRUE(ReadTextManifest(CLAVIO_TEXT_LIST, texts, error)) << error;
  return texts;
}

// The numbered lines of a language file, number → value as written, checking
// the file's form on the way: a byte-order mark, CR LF line ends, the one
// section, each number once.
std::map<int, std::string> NumberedLines(int id) {
  const std::string bytes = ReadWholeFile(LanguageFile(id));
  EXPECT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF"), 0) << "UTF-8 with a byte-order mark";
  std::map<int, std::string> lines;
  std::set<std::string> sections;
  size_t at = 3;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    EXPECT_NE(end, std::string::npos) << "the last line ends with CR LF";
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line end: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      sections.insert(line);
      continue;
    }
    const size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos) << "decimal key: " << line;
    EXPECT_TRUE(lines.emplace(std::stoi(key), line.substr(equals + 1)).second) << "defined twice: " << key;
  }
  EXPECT_EQ(sections, std::set<std::string>{"[KB.DIALOG]"});
  return lines;
}

}  // namespace

// A number one language lacks shows as an empty control in that language,
// and a number nobody looks up is a text nobody maintains.
TEST(LanguageFiles, EachDefinesExactlyTheListedNumbers) {
  std::set<int> listed;
  for (const TextListEntry& text : TextList()) listed.insert(text.number);
  ASSERT_FALSE(listed.empty());
  for (int id : kLanguages) {
    SCOPED_TRACE(LanguageFile(id));
    std::set<int> defined;
    for (const auto& [number, value] : NumberedLines(id)) defined.insert(number);
    std::vector<int> missing, extra;
    for (int n : listed) {
      if (!defined.count(n)) missing.push_back(n);
    }
    for (int n : defined) {
      if (!listed.count(n)) extra.push_back(n);
    }
    EXPECT_EQ(missing, std::vector<int>{}) << "listed but not defined";
    EXPECT_EQ(extra, std::vector<int>{}) << "defined but not listed";
  }
}

// Read as the program reads it, each text must come back whole (the reader
// trims blanks, drops one pair of quotes and stops at 259 characters) and
// must fit the room its control leaves.
TEST(LanguageFiles, EveryTextReadsBackWholeAndFitsItsControl) {
  const std::vector<TextListEntry> texts = TextList();
  for (int id : kLanguages) {
    SCOPED_TRACE(LanguageFile(id));
    const std::map<int, std::string> written = NumberedLines(id);
    std::string decoded;
    ASSERT_TRUE(ReadIniText(LanguageFile(id), decoded));
    for (const TextListEntry& text : texts) {
      std::string value;
      if (!FindIniValue(decoded, "KB.DIALOG", std::to_string(text.number), value)) continue;  // reported above
      SCOPED_TRACE("text " + std::to_string(text.number) + " (" + text.usedBy + "): " + value);
      EXPECT_FALSE(value.empty());
      EXPECT_EQ(value, written.at(text.number)) << "the reader changes this text";
      EXPECT_LE(Utf8Length(value), 259u);
      EXPECT_LE(TextColumns(value), text.room) << "too wide for its control";
    }
  }
}

// New profiles and macros are named from texts 65 and 331, and names stored
// in one language are shown in another by recognising exactly these words.
TEST(LanguageFiles, NameWordsAreTheOnesTheDisplayRulesRecognise) {
  const std::map<int, std::pair<std::string, std::string>> words = {
      {1033, {"Profile", "Macro"}}, {2052, {"配置方案", "宏"}}, {1046, {"Perfil", "Macro"}}};
  for (const auto& [id, expected] : words) {
    const std::map<int, std::string> lines = NumberedLines(id);
    EXPECT_EQ(lines.at(65), expected.first) << id;
    EXPECT_EQ(lines.at(331), expected.second) << id;
  }
}

// The model files name their light effects by text number; a number the
// list lacks would show an effect without a name.
TEST(LanguageFiles, EveryLightEffectOfTheModelFilesIsListed) {
  std::set<int> listed;
  for (const TextListEntry& text : TextList()) listed.insert(text.number);
  int effects = 0;
  for (const auto& entry : fs::directory_iterator(std::string(CLAVIO_SOURCE_DATA_DIR) + "/layouts")) {
    if (entry.path().extension() != ".xml") continue;
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(entry.path().string(), nullptr, nullptr) && doc.ParseDocument());
    ASSERT_TRUE(doc.FindElement("device.info") && doc.EnterElement());
    if (!doc.FindElement("light") || !doc.EnterElement()) continue;
    while (doc.FindElement("info")) {
      ++effects;
      const std::string name = doc.GetAttribute("name");
      EXPECT_TRUE(listed.count(std::atoi(name.c_str()))) << entry.path().filename() << ": effect name " << name;
    }
  }
  EXPECT_GT(effects, 0);
}
