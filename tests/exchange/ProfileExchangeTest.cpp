/*
 * Tests export and import of whole key profiles as XML: the exact bytes written, which keys and
 * macros go into a file, round trips into another store, how macro ids in the file are remapped or
 * reused on import, limits on the file's contents and size, and that a failure leaves the database
 * and the target folder as they were. ExportProfile writes the layer-0 keys of one profile and
 * then a macroinfo block for each key of macro_type 3. ImportProfile checks the file, stores
 * macros, then the profile, then its keys, and reports the new macro ids in file order.
 */
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/ExchangeTestSupport.h"
#include "profiles/ProfileExchange.h"

namespace {

// Every exported file starts with this declaration; lines end in CRLF.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Fields not set here keep their defaults, which export writes as fn_layer 0, layout_value 0 and
// an empty layout_desc.
KeyAssignment Key(int profile, int code, int type, int value, int value2, const std::string& desc) {
  KeyAssignment key;
  key.profile = profile;
  key.key_code = code;
  key.macro_type = type;
  key.macro_value = value;
  key.macro_value2 = value2;
  key.macro_desc = desc;
  return key;
}

// Builds a macro line for seeding a macro in the store.
MacroRecord Line(int macroId, int index, int type, int value, int delay, const std::string& desc) {
  MacroRecord record;
  record.macro_id = macroId;
  record.record_index = index;
  record.type = type;
  record.value = value;
  record.delay_time = delay;
  record.desc = desc;
  return record;
}

// Index-wise comparisons below rely on both stores returning a profile's keys in the same order.
std::vector<KeyAssignment> KeysOf(DataStore& store, int profile) {
  std::vector<KeyAssignment> keys;
  store.GetKeyAssignments(profile, 0, keys);
  return keys;
}

// Counts overlapping hits too, since each search resumes one byte after the last hit.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Replaces only the first occurrence; if the pattern is absent the test fails and the text comes
// back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A small valid file: one key playing macro 7, which has one line.
std::string ValidFile() {
  // Each broken-file case edits one attribute of this text, and the last check imports it
  // unchanged, so each refusal comes from its edit.
  return std::string(kDecl) +
         "<profile>\r\n<profileinfo name=\"P\"/>\r\n<keyitems>\r\n"
         "<item fn_layer=\"0\" key_code=\"4\" layout_value=\"0\" layout_desc=\"\" macro_type=\"3\" macro_value=\"7\" "
         "macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"m\"/>\r\n"
         "</keyitems>\r\n<macroinfo name=\"m\" macro_id=\"7\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n"
         "<macroitems>\r\n<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"5\"/>\r\n</macroitems>\r\n"
         "</macroinfo>\r\n</profile>\r\n";
}

class ProfileExchangeTest : public ExchangeTest {};

// The macro must get id 1 because the file carries that id as macro_id. The name passed to
// ExportProfile, not the stored one, goes into profileinfo, escaped.
TEST_F(ProfileExchangeTest, Export_WritesTheExactFile) {
  const int profile = m_store.AddProfile({0, "Stored", "", 0, 0});
  const int macro = m_store.AddMacroFull({0, "Run & \"go\"", 0, 3, 3, 50});
  ASSERT_EQ(macro, 1);
  ASSERT_TRUE(m_store.AddMacroRecords({Line(macro, 0, 2, 65, 10, "A"), Line(macro, 1, 3, 65, 0, "A")}));
  KeyAssignment shifted = Key(profile, 4, 2, 5, 2, "Shift+B");
  shifted.layout_value = 10;
  shifted.layout_desc = "A";
  ASSERT_GT(m_store.SaveKeyAssignment(shifted), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 30, 3, macro, 0, "M1")), 0);
  // Another layer and another profile stay out of the file.
  KeyAssignment layer1 = Key(profile, 5, 1, 1, 0, "");
  layer1.fn_layer = 1;
  ASSERT_GT(m_store.SaveKeyAssignment(layer1), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(m_store.AddProfile({0, "Other", "", 0, 0}), 6, 1, 1, 0, "")), 0);

  const std::string path = m_dir.File("out.xml");
  const ExchangeResult result = ExportProfile(m_store, profile, "Shown & <1>", path);
  ASSERT_TRUE(result.ok) << result.error;
  // The whole file is compared byte for byte: attribute order, escaping of & < > and quotes, and
  // CRLF after each element.
  EXPECT_EQ(ReadWholeFile(path),
            std::string(kDecl) +
                "<profile>\r\n"
                "<profileinfo name=\"Shown &amp; &lt;1&gt;\"/>\r\n"
                "<keyitems>\r\n"
                "<item fn_layer=\"0\" key_code=\"4\" layout_value=\"10\" layout_desc=\"A\" macro_type=\"2\" "
                "macro_value=\"5\" macro_value2=\"2\" macro_value3=\"0\" macro_desc=\"Shift+B\"/>\r\n"
                "<item fn_layer=\"0\" key_code=\"30\" layout_value=\"0\" layout_desc=\"\" macro_type=\"3\" "
                "macro_value=\"1\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"M1\"/>\r\n"
                "</keyitems>\r\n"
                "<macroinfo name=\"Run &amp; &quot;go&quot;\" macro_id=\"1\" times=\"3\" type=\"3\" delaytime=\"50\">\r\n"
                "<macroitems>\r\n"
                "<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"10\"/>\r\n"
                "<item desc=\"A\" type=\"3\" value=\"65\" delay_time=\"0\"/>\r\n"
                "</macroitems>\r\n"
                "</macroinfo>\r\n"
                "</profile>\r\n");
}

TEST_F(ProfileExchangeTest, Export_OfAProfileWithoutKeys_HasAnEmptyKeyList) {
  const int profile = m_store.AddProfile({0, "Empty", "", 0, 0});
  const std::string path = m_dir.File("empty.xml");
  ASSERT_TRUE(ExportProfile(m_store, profile, "Empty", path).ok);
  EXPECT_EQ(ReadWholeFile(path),
            std::string(kDecl) + "<profile>\r\n<profileinfo name=\"Empty\"/>\r\n<keyitems/>\r\n</profile>\r\n");
}

// A type 3 key whose macro does not exist still gets a macroinfo block, with zeros and an empty
// name, and the file still imports.
TEST_F(ProfileExchangeTest, Export_OfAKeyPlayingAVanishedMacro_WritesZerosAndStillImports) {
  const int profile = m_store.AddProfile({0, "P", "", 0, 0});
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 4, 3, 99, 0, "gone")), 0);
  const std::string path = m_dir.File("gone.xml");
  ASSERT_TRUE(ExportProfile(m_store, profile, "P", path).ok);
  const std::string text = ReadWholeFile(path);
  EXPECT_NE(text.find("<macroinfo name=\"\" macro_id=\"0\" times=\"0\" type=\"0\" delaytime=\"0\">\r\n"
                      "<macroitems/>\r\n</macroinfo>\r\n"),
            std::string::npos)
      << text;

  const ProfileImport imported = ImportProfile(m_other, path);
  ASSERT_TRUE(imported.result.ok) << imported.result.error;
  // The key keeps its number: no macro of the file had id 99.
  ASSERT_EQ(KeysOf(m_other, imported.profileId).size(), 1u);
  EXPECT_EQ(KeysOf(m_other, imported.profileId)[0].macro_value, 99);
}

// A closed store or an unknown profile fails before any file is created at the path.
TEST_F(ProfileExchangeTest, Export_Refuses_WhenThereIsNothingToExport) {
  DataStore closed;
  const std::string path = m_dir.File("x.xml");
  EXPECT_FALSE(ExportProfile(closed, 1, "P", path).ok);
  EXPECT_FALSE(ExportProfile(m_store, 42, "P", path).ok);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Three writes that fail: into a folder that does not exist, onto a path that is a folder, and
// over an existing file while the process may write only 64 bytes per file. Afterwards the
// existing file keeps its old text and the folder holds no other file.
TEST_F(ProfileExchangeTest, Export_ThatCannotBeWritten_LeavesNoFileBehind) {
  const int profile = m_store.AddProfile({0, "P", "", 0, 0});
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 4, 1, 1, 0, "")), 0);
  const std::string folder = m_dir.Path() + "/out";
  const std::string existing = m_dir.Write("out/keep.xml", "old");
  std::filesystem::create_directory(folder + "/dir.xml");

  for (const std::string& path : {folder + "/missing/p.xml", folder + "/dir.xml", existing}) {
    SCOPED_TRACE(path);
    ExchangeResult result;
    if (path == existing) {
      // A disk that fills up half way: writes beyond 64 bytes fail.
      rlimit old{};
      ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
      // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
      // process; the limit and the handler are restored right after the export.
      const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
      rlimit small = old;
      small.rlim_cur = 64;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
      result = ExportProfile(m_store, profile, "P", path);
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldHandler);
    } else {
      result = ExportProfile(m_store, profile, "P", path);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
  }
  EXPECT_EQ(ReadWholeFile(existing), "old");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  // Only the folder made for the case and the kept file remain; any partial output would show up
  // here.
  EXPECT_EQ(left, (std::vector<std::string>{"dir.xml", "keep.xml"}));
}

// Covers layout_value 0xFFFF, non-ASCII layout text, macro_value3, key code 255, several function
// types and two macros with extreme play counts and delays.
TEST_F(ProfileExchangeTest, RoundTrip_IntoAnotherDatabase_KeepsEveryField) {
  const int profile = m_store.AddProfile({0, "P", "", 0, 0});
  const int first = m_store.AddMacroFull({0, "first", 0, 5, 2, 0});
  const int second = m_store.AddMacroFull({0, "sec<ond>", 0, 99, 3, 3600000});
  ASSERT_TRUE(m_store.AddMacroRecords({Line(first, 0, 2, 0x41, 30, "A"), Line(first, 1, 1, 0, 0, "--"),
                                       Line(first, 2, 3, 0x41, 0, "A")}));
  ASSERT_TRUE(m_store.AddMacroRecords({Line(second, 0, 2, 0xA0, 3600000, "Shift \"left\" & co")}));
  std::vector<KeyAssignment> keys = {Key(profile, 4, 2, 5, 2, "B"),     Key(profile, 5, 3, second, 0, "two"),
                                     Key(profile, 6, 3, first, 0, "one"), Key(profile, 7, 12, 500, 0xE9, "vol"),
                                     Key(profile, 8, 9, 3, 0, "web"),    Key(profile, 255, 5, 1, 0, "click")};
  keys[0].layout_value = 0xFFFF;
  keys[0].layout_desc = "Ä & ü";
  keys[3].macro_value3 = 7;
  for (const KeyAssignment& key : keys) ASSERT_GT(m_store.SaveKeyAssignment(key), 0);

  const std::string path = m_dir.File("round.trip.xml");
  ASSERT_TRUE(ExportProfile(m_store, profile, "P", path).ok);
  const ProfileImport imported = ImportProfile(m_other, path);
  ASSERT_TRUE(imported.result.ok) << imported.result.error;
  // One new id per macroinfo block; the blocks follow the keys that play them.
  ASSERT_EQ(imported.newMacroIds.size(), 2u);

  // Macros come in the order of the keys that play them: second, then first.
  const std::vector<int> oldIds = {second, first};
  for (size_t i = 0; i < 2; ++i) {
    Macro before, after;
    ASSERT_TRUE(m_store.GetMacro(oldIds[i], before));
    ASSERT_TRUE(m_other.GetMacro(imported.newMacroIds[i], after));
    // Ids differ between stores, so the old id is copied over and the remaining fields are
    // compared.
    after.macro_id = before.macro_id;
    EXPECT_EQ(after, before);
    std::vector<MacroRecord> linesBefore, linesAfter;
    m_store.GetMacroRecords(oldIds[i], linesBefore);
    m_other.GetMacroRecords(imported.newMacroIds[i], linesAfter);
    ASSERT_EQ(linesAfter.size(), linesBefore.size());
    for (size_t j = 0; j < linesBefore.size(); ++j) {
      // record_id and macro_id are store-assigned, so only the other fields are compared.
      linesAfter[j].record_id = linesBefore[j].record_id;
      linesAfter[j].macro_id = linesBefore[j].macro_id;
      EXPECT_EQ(linesAfter[j], linesBefore[j]);
    }
  }
  std::vector<KeyAssignment> expected = KeysOf(m_store, profile);
  std::vector<KeyAssignment> actual = KeysOf(m_other, imported.profileId);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    expected[i].key_id = actual[i].key_id;
    expected[i].profile = imported.profileId;
    // Type 3 keys must point at the new ids: index 0 for the macro first in the file, which is the
    // one with id second, and 1 for first.
    if (expected[i].macro_type == 3) {
      expected[i].macro_value = imported.newMacroIds[expected[i].macro_value == second ? 0 : 1];
    }
    EXPECT_EQ(actual[i], expected[i]);
  }
}

// The profile is named after the file up to its first dot: spaces and non-ASCII letters are kept,
// and a name with no dot gives an empty name.
TEST_F(ProfileExchangeTest, Import_NamesTheProfileAfterTheFile_NotAfterProfileinfo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"gaming.second.xml", "gaming"}, {"Ärger mit Leerzeichen.xml", "Ärger mit Leerzeichen"}, {"noextension", ""}};
  for (const auto& [file, name] : cases) {
    const ProfileImport imported = ImportProfile(m_other, m_dir.Write(file, ValidFile()));
    ASSERT_TRUE(imported.result.ok) << file << ": " << imported.result.error;
    std::string stored;
    ASSERT_TRUE(m_other.GetProfileName(imported.profileId, stored));
    EXPECT_EQ(stored, name) << file;
  }
}

// Each key gets its own block, so a macro played by two keys appears twice; import creates a copy
// per block and both keys end up on the later copy, newMacroIds[1].
TEST_F(ProfileExchangeTest, Import_OfAMacroPlayedByTwoKeys_CreatesTwoCopiesAndUsesTheLater) {
  const int profile = m_store.AddProfile({0, "P", "", 0, 0});
  const int macro = m_store.AddMacroFull({0, "twice", 0, 1, 1, 0});
  ASSERT_TRUE(m_store.AddMacroRecords({Line(macro, 0, 2, 65, 0, "A")}));
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 4, 3, macro, 0, "")), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 5, 3, macro, 0, "")), 0);
  const std::string path = m_dir.File("twice.xml");
  ASSERT_TRUE(ExportProfile(m_store, profile, "P", path).ok);
  EXPECT_EQ(Count(ReadWholeFile(path), "<macroinfo "), 2u);

  const ProfileImport imported = ImportProfile(m_other, path);
  ASSERT_TRUE(imported.result.ok) << imported.result.error;
  ASSERT_EQ(imported.newMacroIds.size(), 2u);
  std::vector<Macro> macros;
  EXPECT_EQ(m_other.GetMacros(macros), 2);
  for (const KeyAssignment& key : KeysOf(m_other, imported.profileId)) {
    EXPECT_EQ(key.macro_value, imported.newMacroIds[1]);
  }
}

// Importing into the source store reuses a macro only while a macro with that id still has that
// name; after a rename, the file's block creates a copy under the old name and that key points to
// it.
TEST_F(ProfileExchangeTest, Import_IntoTheSameDatabase_ReusesAMacroOnlyWhenNameAndIdBothMatch) {
  const int profile = m_store.AddProfile({0, "P", "", 0, 0});
  const int kept = m_store.AddMacroFull({0, "kept", 0, 1, 1, 0});
  const int renamed = m_store.AddMacroFull({0, "before", 0, 1, 1, 0});
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 4, 3, kept, 0, "")), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(profile, 5, 3, renamed, 0, "")), 0);
  const std::string path = m_dir.File("same.xml");
  ASSERT_TRUE(ExportProfile(m_store, profile, "P", path).ok);

  const ProfileImport unchanged = ImportProfile(m_store, path);
  ASSERT_TRUE(unchanged.result.ok) << unchanged.result.error;
  // Both macros were reused, so no ids are new and the store still holds exactly two.
  EXPECT_TRUE(unchanged.newMacroIds.empty());
  std::vector<Macro> macros;
  EXPECT_EQ(m_store.GetMacros(macros), 2);
  const std::vector<KeyAssignment> reused = KeysOf(m_store, unchanged.profileId);
  ASSERT_EQ(reused.size(), 2u);
  EXPECT_EQ(reused[0].macro_value, kept);
  EXPECT_EQ(reused[1].macro_value, renamed);

  ASSERT_TRUE(m_store.RenameMacro(renamed, "after"));
  const ProfileImport again = ImportProfile(m_store, path);
  ASSERT_TRUE(again.result.ok) << again.result.error;
  ASSERT_EQ(again.newMacroIds.size(), 1u);
  const std::vector<KeyAssignment> keys = KeysOf(m_store, again.profileId);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].macro_value, kept);
  EXPECT_EQ(keys[1].macro_value, again.newMacroIds[0]);
  Macro copy;
  ASSERT_TRUE(m_store.GetMacro(again.newMacroIds[0], copy));
  EXPECT_EQ(copy.name, "before");
}

TEST_F(ProfileExchangeTest, Import_OfABrokenFile_IsRefusedAndChangesNothing) {
  const std::string valid = ValidFile();
  // 257 keys with codes cycling 1..255, one over the 256-item limit.
  std::string manyKeys = std::string(kDecl) + "<profile><keyitems>";
  for (int i = 0; i < 257; ++i) {
    manyKeys += "<item fn_layer=\"0\" key_code=\"" + std::to_string(i % 255 + 1) +
                "\" layout_value=\"0\" macro_type=\"1\" macro_value=\"1\" macro_value2=\"0\" macro_value3=\"0\"/>";
  }
  manyKeys += "</keyitems></profile>";
  // Twenty-one opening x tags; placed inside keyitems the error must name the nesting depth.
  std::string deep = "<x>";
  for (int i = 0; i < 20; ++i) deep = "<x>" + deep + "</x>";
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"not XML", "hello", "well-formed"},
      {"truncated", valid.substr(0, valid.size() / 2), "well-formed"},
      {"empty", "", "well-formed"},
      {"wrong root", Replace(Replace(valid, "<profile>", "<macro>"), "</profile>", "</macro>"), "root"},
      {"missing number", Replace(valid, " key_code=\"4\"", ""), "key_code is missing"},
      {"number with a blank", Replace(valid, "key_code=\"4\"", "key_code=\" 4\""), "not a number"},
      {"number with a suffix", Replace(valid, "key_code=\"4\"", "key_code=\"4a\""), "not a number"},
      {"eleven digits", Replace(valid, "key_code=\"4\"", "key_code=\"00000000004\""), "not a number"},
      {"key code 0", Replace(valid, "key_code=\"4\"", "key_code=\"0\""), "outside 1..255"},
      {"key code 256", Replace(valid, "key_code=\"4\"", "key_code=\"256\""), "outside 1..255"},
      {"function type 4", Replace(valid, "macro_type=\"3\"", "macro_type=\"4\""), "unknown"},
      {"function type 0", Replace(valid, "macro_type=\"3\"", "macro_type=\"0\""), "unknown"},
      {"function type 13", Replace(valid, "macro_type=\"3\"", "macro_type=\"13\""), "outside"},
      {"value over 16 bits", Replace(valid, "macro_value=\"7\"", "macro_value=\"65536\""), "outside"},
      {"negative old macro id", Replace(valid, "macro_id=\"7\"", "macro_id=\"-7\""), "outside"},
      {"play count 100", Replace(valid, "times=\"1\"", "times=\"100\""), "outside 0..99"},
      {"delay mode 4", Replace(valid, "times=\"1\" type=\"1\"", "times=\"1\" type=\"4\""), "outside 0..3"},
      {"negative delay", Replace(valid, "delay_time=\"5\"", "delay_time=\"-5\""), "outside"},
      {"line type 0", Replace(valid, "type=\"2\" value", "type=\"0\" value"), "outside 1..3"},
      {"line value 256", Replace(valid, "value=\"65\"", "value=\"256\""), "outside 0..255"},
      {"control character in a name", Replace(valid, "name=\"m\"", "name=\"m&#10;x\""), "control character"},
      {"control character in a description", Replace(valid, "desc=\"A\"", "desc=\"&#27;\""), "control character"},
      {"name too long", Replace(valid, "name=\"m\"", "name=\"" + std::string(1025, 'n') + "\""), "longer"},
      {"257 keys", manyKeys, "more than 256 key items"},
      {"nested too deeply", Replace(valid, "<keyitems>", "<keyitems>" + deep), "nested too deeply"},
  };
  // Snapshot of every table; after all cases it must match, so a refused file wrote nothing.
  const Rows before = DumpTables(m_store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProfileImport imported = ImportProfile(m_store, m_dir.Write("broken.xml", c.text));
    EXPECT_FALSE(imported.result.ok);
    EXPECT_NE(imported.result.error.find(c.error), std::string::npos) << imported.result.error;
    // A refused import reports profile id 0 and no new macro ids.
    EXPECT_EQ(imported.profileId, 0);
    EXPECT_TRUE(imported.newMacroIds.empty());
  }
  EXPECT_EQ(DumpTables(m_store), before);
  // The file the cases were made from imports.
  EXPECT_TRUE(ImportProfile(m_store, m_dir.Write("valid.xml", valid)).result.ok);
}

TEST_F(ProfileExchangeTest, Import_RefusesFilesItShouldNotRead) {
  const std::string big = m_dir.File("big.xml");
  // Grown to one byte over 16 MiB; together with a folder and a path that does not exist, it must
  // be refused with an error and store nothing.
  ASSERT_EQ(truncate(m_dir.Write("big.xml", ValidFile()).c_str(), (16 << 20) + 1), 0);
  std::filesystem::create_directory(m_dir.File("folder.xml"));
  const Rows before = DumpTables(m_store);
  for (const std::string& path : {big, m_dir.File("folder.xml"), m_dir.File("missing.xml")}) {
    const ProfileImport imported = ImportProfile(m_store, path);
    EXPECT_FALSE(imported.result.ok) << path;
    EXPECT_FALSE(imported.result.error.empty()) << path;
  }
  EXPECT_EQ(DumpTables(m_store), before);
}

TEST_F(ProfileExchangeTest, Import_ThatFailsHalfWay_RollsEverythingBack) {
  // Macros and the profile are stored before the keys: failing the keys
  // shows that those earlier writes are undone.
  for (const char* table : {"t_key_macro_data", "t_macrorecord", "t_profile_data"}) {
    // Each pass makes one table refuse inserts, checks that the import rolls back, then drops the
    // trigger so the next pass starts without it.
    SCOPED_TRACE(table);
    Exec(m_store, FailInsertsInto(table).c_str());
    const Rows before = DumpTables(m_store);
    const ProfileImport imported = ImportProfile(m_store, m_dir.Write("half.xml", ValidFile()));
    EXPECT_FALSE(imported.result.ok);
    EXPECT_EQ(imported.profileId, 0);
    EXPECT_EQ(DumpTables(m_store), before);
    Exec(m_store, ("DROP TRIGGER refuse_" + std::string(table)).c_str());
    // The store is not left inside a transaction.
    EXPECT_FALSE(m_store.InTransaction());
  }
  // With every trigger gone the same file imports, so each failure came from its trigger alone.
  EXPECT_TRUE(ImportProfile(m_store, m_dir.Write("whole.xml", ValidFile())).result.ok);
}

}  // namespace
