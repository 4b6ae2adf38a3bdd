#include <gtest/gtest.h>

#include "base/Utf8.h"
#include "Manager.h"
#include "app/IniFile.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "platform/sim/SimSettingsStore.h"
#include "support/TempDir.h"

namespace {

// The language folder of a program installed in a temporary folder.
class LanguageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(m_dir.Path());
    SetLanguageId(1033);
  }
  void WriteLanguage(int id, const std::string& bytes) { m_dir.Write("language/" + std::to_string(id) + ".lan", bytes); }

  TempDir m_dir;
};

std::string Utf16Le(const std::u16string& text, bool mark) {
  std::string bytes = mark ? "\xFF\xFE" : "";
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

}  // namespace

TEST_F(LanguageFiles, TextsFollowThePrivateProfileRules) {
  WriteLanguage(1033,
                "; comment line\r\n"
                "[Other]\r\n"
                "2=wrong section\r\n"
                "[kb.dialog]\r\n"
                "  2 =  Profiles  \r\n"
                "3=\"  quoted  \"\r\n"
                "4=Save; then close # not a comment\r\n"
                "5=first\r\n"
                "5=second\r\n"
                "6=a=b\r\n"
                "7=\r\n"
                "no equals sign here\r\n"
                "8='half\r\n");
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {2, "Profiles"}, {3, "  quoted  "}, {4, "Save; then close # not a comment"}, {5, "first"},
      {6, "a=b"},      {7, ""},           {8, "'half"},                              {9, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageText("KB.DIALOG", c.number), c.text) << c.number;
  EXPECT_EQ(LanguageText("Missing", 2), "");
}

TEST_F(LanguageFiles, Utf16AndUtf8FilesGiveTheSameTexts) {
  WriteLanguage(2052, "\xEF\xBB\xBF[KB.DIALOG]\n2=配置文件 😀\n");
  WriteLanguage(1046, Utf16Le(u"[KB.DIALOG]\r\n2=配置文件 😀\r\n", true));
  SetLanguageId(2052);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "配置文件 😀");
  SetLanguageId(1046);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "配置文件 😀");
}

TEST_F(LanguageFiles, TheFileIsReadAgainOnEveryLookup) {
  WriteLanguage(1033, "[KB.DIALOG]\n2=Before\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Before");
  WriteLanguage(1033, "[KB.DIALOG]\n2=After\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "After");
}

TEST_F(LanguageFiles, LongTextsAreCutTo259CharactersNeverInsideOne) {
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += "é";
  WriteLanguage(1033, "[KB.DIALOG]\n2=" + longText + "\n");
  const std::string text = LanguageText("KB.DIALOG", 2);
  EXPECT_EQ(Utf8Length(text), 259u);
  EXPECT_TRUE(Utf8IsValid(text));
}

TEST_F(LanguageFiles, MissingOrGarbageFilesGiveEmptyTextsAndValidUtf8) {
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "") << "no language file";
  static const char kGarbage[] = "[KB.DIALOG]\n2=bad \xC3\x28 byte\n\0\0\xFF\n3";
  WriteLanguage(1033, std::string(kGarbage, sizeof kGarbage - 1));
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "bad \xEF\xBF\xBD( byte");
  WriteLanguage(1033, Utf16Le(u"[KB.DIALOG]\r\n2=\xD800 lone\r\n", true) + "\x41");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "\xEF\xBF\xBD lone");
  WriteLanguage(1033, "[KB.DIALOG");  // truncated header
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "");
}

TEST(StartupLanguage, TheStoredIdWinsElseTheUserLanguageRunsAndIsStoredWithEnglishForLanguagesWithoutAFile) {
  const struct {
    const char* stored;  // null: no key yet
    int userLanguage;
    int expectedId;
    const char* expectedStored;
  } cases[] = {
      {nullptr, 1033, 1033, "1033"},  // the second run speaks the language of the first
      {nullptr, 1046, 1046, "1046"},
      {nullptr, 2052, 2052, "2052"},
      {nullptr, 1041, 1033, "1033"},  // no Japanese file: English, not empty texts
      {"1033", 1046, 1033, "1033"},
      {"not a number", 2052, 2052, "2052"},
      {"1041", 2052, 1033, "1041"},   // a stored language whose file is gone
  };
  SetProgramFolder(CLAVIO_SOURCE_DATA_DIR);
  for (const auto& c : cases) {
    platform::sim::SimSettingsStore store;
    if (c.stored) {
      store.CreateKey(Manager::GetDeviceName());
      store.WriteValue(Manager::GetDeviceName(), "LCID", c.stored);
    }
    SetSettingsStore(&store);
    EXPECT_EQ(DecideLanguageId(c.userLanguage), c.expectedId) << c.userLanguage;
    EXPECT_EQ(GetLanguageId(), c.expectedId);
    EXPECT_EQ(store.Value(Manager::GetDeviceName(), "LCID"), c.expectedStored) << c.userLanguage;
    SetSettingsStore(nullptr);
  }
}
