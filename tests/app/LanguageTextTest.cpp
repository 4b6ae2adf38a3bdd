/*
 * Tests LanguageText, which looks up numbered texts of a section in language/<id>.lan under the
 * program folder for the language chosen by SetLanguageId. It covers the INI rules it follows,
 * UTF-8 and UTF-16 files, reading a file once and again when it changes, lookups from several
 * threads, cutting long texts and repairing bad bytes. The last test covers DecideLanguageId,
 * which picks the startup language from the stored LCID value or the user's language and stores
 * its choice.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "base/Utf8.h"
#include "app/ProductName.h"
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
    // Every test starts in English with its own empty language folder.
    SetProgramFolder(m_dir.Path());
    SetLanguageId(1033);
  }
  std::string WriteLanguage(int id, const std::string& bytes) {
    return m_dir.Write("language/" + std::to_string(id) + ".lan", bytes);
  }
  // A language file as installed: last written an hour ago.
  void WriteOldLanguage(int id, const std::string& bytes) {
    const std::string path = WriteLanguage(id, bytes);
    // Access and modification times are both set to an hour before now.
    timespec times[2] {};
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  TempDir m_dir;
};

// Each UTF-16 unit goes low byte first, after an optional FF FE mark; u'A' becomes 41 00.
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
                "8='half\r\n"
                "[ KB.Dialog ]\r\n"
                "2=second section of the name\r\n"
                "9=second section of the name\r\n");
  // Names and values are trimmed, one pair of quotes is stripped, ; and # are kept inside values,
  // the first duplicate wins, a value splits at its first =, lines without = are ignored, a lone
  // quote is kept, section names match without case or padding, and only the first section of a
  // name is read, so 9 is empty.
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {2, "Profiles"}, {3, "  quoted  "}, {4, "Save; then close # not a comment"}, {5, "first"},
      {6, "a=b"},      {7, ""},           {8, "'half"},                              {9, ""},
  };
  const std::string text = m_dir.Read("language/1033.lan");
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageText("KB.DIALOG", c.number), c.text) << c.number;
    // Texts kept from one reading of the file are the ones a lookup in the
    // file itself finds.
    std::string found;
    // FindIniValue over the whole file is the reference the kept texts must agree with.
    FindIniValue(text, "kb.dialog", std::to_string(c.number), found);
    EXPECT_EQ(LanguageText("kb.dialog", c.number), found) << c.number;
  }
  EXPECT_EQ(LanguageText("Missing", 2), "");
  EXPECT_EQ(LanguageText("Other", 2), "wrong section");
}

TEST_F(LanguageFiles, Utf16AndUtf8FilesGiveTheSameTexts) {
  WriteLanguage(2052, "\xEF\xBB\xBF[KB.DIALOG]\n2=配置文件 😀\n");
  // The same text as UTF-8 with a byte-order mark and LF lines, and as UTF-16LE with its mark and
  // CRLF lines, where the emoji is a surrogate pair.
  WriteLanguage(1046, Utf16Le(u"[KB.DIALOG]\r\n2=配置文件 😀\r\n", true));
  SetLanguageId(2052);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "配置文件 😀");
  SetLanguageId(1046);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "配置文件 😀");
}

TEST_F(LanguageFiles, TextsAreReadOncePerLanguageAndFollowTheLanguage) {
  WriteOldLanguage(1033, "[KB.DIALOG]\n2=Profiles\n3=Macros\n");
  WriteOldLanguage(1046, "[KB.DIALOG]\n2=Perfis\n3=Macros PT\n");
  const struct {
    int language;
    const char* texts[2];  // numbers 2 and 3
  } steps[] = {{1033, {"Profiles", "Macros"}}, {1046, {"Perfis", "Macros PT"}}, {1033, {"Profiles", "Macros"}}};
  for (const auto& step : steps) {
    SetLanguageId(step.language);
    // Each step must read its file once for 50 rounds of three lookups, one of a missing key;
    // going back to 1033 reads it again, so leaving a language drops its texts.
    const size_t before = LanguageFileReads();
    for (int round = 0; round < 50; ++round) {
      EXPECT_EQ(LanguageText("KB.DIALOG", 2), step.texts[0]) << step.language;
      EXPECT_EQ(LanguageText("KB.DIALOG", 3), step.texts[1]) << step.language;
      EXPECT_EQ(LanguageText("KB.DIALOG", 4), "") << step.language;
    }
    EXPECT_EQ(LanguageFileReads(), before + 1) << "language " << step.language << " read once for 150 texts";
  }
}

TEST_F(LanguageFiles, AChangedFileTakesEffectAtOnce) {
  const std::string path = WriteLanguage(1033, "[KB.DIALOG]\n2=Before\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Before");
  // Written again at once with the same size: its times may not have
  // moved since the first reading.
  WriteLanguage(1033, "[KB.DIALOG]\n2=Behind\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Behind");
  WriteLanguage(1033, "[KB.DIALOG]\n2=Longer now\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Longer now");
  // Replaced by another file, as an update unpacks it.
  const std::string other = m_dir.Write("other.lan", "[KB.DIALOG]\n2=Replaced\n");
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Replaced");
  // A removed file gives empty texts, and a file that reappears, even one dated an hour back, is
  // read again.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "");
  WriteOldLanguage(1033, "[KB.DIALOG]\n2=Back\n");
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "Back");
}

TEST_F(LanguageFiles, ThreadsLookUpTextsWhileTheLanguageChanges) {
  WriteOldLanguage(1033, "[KB.DIALOG]\n2=Profiles\n");
  WriteOldLanguage(1046, "[KB.DIALOG]\n2=Perfis\n");
  std::vector<std::thread> readers;
  std::vector<int> unexpected(4, 0);
  for (int& count : unexpected) {
    readers.emplace_back([&count] {
      for (int i = 0; i < 2000; ++i) {
        const std::string text = LanguageText("KB.DIALOG", 2);
        // Counts any text that is neither language's, such as an empty one.
        count += text != "Profiles" && text != "Perfis";
      }
    });
  }
  // The main thread flips the language 200 times while four readers make 2000 lookups each.
  for (int i = 0; i < 200; ++i) SetLanguageId(i % 2 ? 1046 : 1033);
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(unexpected, std::vector<int>(4, 0));
}

TEST_F(LanguageFiles, LongTextsAreCutTo259CharactersNeverInsideOne) {
  std::string longText;
  // 300 two-byte characters, 600 bytes; the result keeps 259 of them, 518 bytes, ending on a whole
  // character.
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
  // The stray C3 becomes U+FFFD, encoded EF BF BD, and the ( after it is kept.
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "bad \xEF\xBF\xBD( byte");
  WriteLanguage(1033, Utf16Le(u"[KB.DIALOG]\r\n2=\xD800 lone\r\n", true) + "\x41");
  // A lone high surrogate also becomes U+FFFD, and an odd trailing byte does not stop the file
  // from being read.
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "\xEF\xBF\xBD lone");
  WriteLanguage(1033, "[KB.DIALOG");  // truncated header
  EXPECT_EQ(LanguageText("KB.DIALOG", 2), "");
}

// The stored LCID wins when it is a number, even when its file is gone (1041 runs English but
// stays stored); otherwise the user language runs when it has a file, else 1033, and the chosen id
// is stored.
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
  // The shipped language folder, which here has files for 1033, 1046 and 2052 but not 1041.
  SetProgramFolder(CLAVIO_SOURCE_DATA_DIR);
  for (const auto& c : cases) {
    platform::sim::SimSettingsStore store;
    if (c.stored) {
      store.CreateKey(ProductName());
      store.WriteValue(ProductName(), "LCID", c.stored);
    }
    SetSettingsStore(&store);
    EXPECT_EQ(DecideLanguageId(c.userLanguage), c.expectedId) << c.userLanguage;
    EXPECT_EQ(GetLanguageId(), c.expectedId);
    EXPECT_EQ(store.Value(ProductName(), "LCID"), c.expectedStored) << c.userLanguage;
    // Detaches the store before it leaves scope at the end of the iteration.
    SetSettingsStore(nullptr);
  }
}
