/*
 * Drives the DataStore operations listed in AllOperations into failure and checks that each
 * returns its failure value and leaves its output and the stored rows alone. The failure cases are
 * a store never opened or already closed, a file that is not a database, a file locked by another
 * connection, SQLite's query_only switch, a page cap that acts as a full disk, a commit blocked by
 * a reader, and a dropped table. ExpectAllFail runs the operation table. Seed first puts a row in
 * each table, so a write that wrongly succeeds shows up when DumpTables is compared before and
 * after. The last test round-trips unusual text through every text column.
 */
#include <functional>

#include "StoreTestSupport.h"

namespace {

using FaultTest = StoreTest;

// Every operation with the check that it returned its failure value. Outputs
// start filled, so the checks also see that single-row reads leave them alone
// and that list reads empty them.
struct Operation {
  const char* name;
  // Lets the read-only test skip the reads, which are expected to keep working there.
  bool writes;
  // True only when the call returned its failure value and its output argument ended as the check
  // demands.
  std::function<bool(DataStore&)> failed;
};

template <typename T>
std::vector<T> Stale() {
  // Two default rows, so a list read that fails without clearing its output can be told apart from
  // one that does.
  return std::vector<T>(2);
}

const std::vector<Operation>& AllOperations() {
  // Built once; the lambdas capture nothing and receive the store to act on.
  static const std::vector<Operation> ops = {
      {"AddProfile", true, [](DataStore& s) { return s.AddProfile({.name = "p"}) == 0; }},
      {"DeleteProfile", true, [](DataStore& s) { return !s.DeleteProfile(1); }},
      {"RenameProfile", true, [](DataStore& s) { return !s.RenameProfile(1, "n"); }},
      {"GetProfileName", false,
       [](DataStore& s) {
         std::string n = "x";
         // The name read is the one single-row read whose check expects its output cleared on
         // failure rather than left alone.
         return !s.GetProfileName(1, n) && n.empty();
       }},
      {"GetProfiles", false,
       [](DataStore& s) {
         auto l = Stale<Profile>();
         return s.GetProfiles(l) == 0 && l.empty();
       }},
      {"SetActiveProfile", true, [](DataStore& s) { return !s.SetActiveProfile(2); }},
      {"GetActiveProfile", false, [](DataStore& s) { return s.GetActiveProfile() == 0; }},
      {"SaveKeyAssignment", true,
       [](DataStore& s) { return s.SaveKeyAssignment({.profile = 1, .key_code = 4, .macro_type = 1, .macro_value = 2}) == 0; }},
      {"SaveKeyAssignment(default)", true,
       [](DataStore& s) { return s.SaveKeyAssignment({.profile = 1, .key_code = 4}) == 0; }},
      {"GetKeyAssignment", false,
       [](DataStore& s) {
         KeyAssignment k{.key_id = 77};
         return !s.GetKeyAssignment(1, 0, 4, k) && k.key_id == 77;
       }},
      {"GetKeyAssignments", false,
       [](DataStore& s) {
         auto l = Stale<KeyAssignment>();
         return s.GetKeyAssignments(1, 0, l) == 0 && l.empty();
       }},
      {"DeleteProfileKeys", true, [](DataStore& s) { return !s.DeleteProfileKeys(1); }},
      {"GetKeyOtherData", false,
       [](DataStore& s) {
         std::string d = "d", p = "p";
         int t = 5;
         // This check passes when the call returns true with all three outputs still holding their
         // starting values.
         return s.GetKeyOtherData(1, d, p, t) && d == "d" && p == "p" && t == 5;
       }},
      {"CountLightSettings", false, [](DataStore& s) { return s.CountLightSettings(1) == 0; }},
      {"AddLightSetting", true, [](DataStore& s) { return s.AddLightSetting({.profile = 1, .mode = 7}) == 0; }},
      {"UpdateLightSetting", true, [](DataStore& s) { return !s.UpdateLightSetting(1, 1, {.brightness = 9}); }},
      {"SetActiveLightMode", true, [](DataStore& s) { return !s.SetActiveLightMode(1, 2); }},
      {"GetActiveLightMode", false, [](DataStore& s) { return s.GetActiveLightMode(1) == 0; }},
      {"GetLightSetting", false,
       [](DataStore& s) {
         LightSetting l{.light_id = 77};
         return !s.GetLightSetting(1, 1, l) && l.light_id == 77;
       }},
      {"GetLightSettings", false,
       [](DataStore& s) {
         auto l = Stale<LightSetting>();
         return s.GetLightSettings(1, l) == 0 && l.empty();
       }},
      {"AddKeyLights", true,
       [](DataStore& s) { return s.AddKeyLights({{0, 1, 128, 4, 1}, {0, 1, 128, 5, 2}}) == 0; }},
      {"DeleteKeyLights", true, [](DataStore& s) { return !s.DeleteKeyLights(); }},
      {"GetKeyLights", false,
       [](DataStore& s) {
         auto l = Stale<KeyLight>();
         return s.GetKeyLights(128, l) == 0 && l.empty();
       }},
      {"AddMacro", true, [](DataStore& s) { return s.AddMacro("m") == 0; }},
      {"AddMacroFull", true, [](DataStore& s) { return s.AddMacroFull({.name = "m"}) == 0; }},
      {"RenameMacro", true, [](DataStore& s) { return !s.RenameMacro(1, "n"); }},
      {"UpdateMacroPlayback", true, [](DataStore& s) { return !s.UpdateMacroPlayback({.macro_id = 1, .play_times = 9}); }},
      {"DeleteMacro", true, [](DataStore& s) { return !s.DeleteMacro(1); }},
      {"GetMacroPlayTimes", false,
       [](DataStore& s) {
         int n = 77;
         return !s.GetMacroPlayTimes(1, n) && n == 77;
       }},
      {"GetMacro", false,
       [](DataStore& s) {
         Macro m{.macro_id = 77};
         return !s.GetMacro(1, m) && m.macro_id == 77;
       }},
      {"GetMacros", false,
       [](DataStore& s) {
         auto l = Stale<Macro>();
         return s.GetMacros(l) == 0 && l.empty();
       }},
      {"AddMacroRecord", true, [](DataStore& s) { return s.AddMacroRecord({.macro_id = 1}) == 0; }},
      {"AddMacroRecords", true, [](DataStore& s) { return !s.AddMacroRecords({{.macro_id = 1}, {.macro_id = 1}}); }},
      {"GetMacroRecords", false,
       [](DataStore& s) {
         auto l = Stale<MacroRecord>();
         return s.GetMacroRecords(1, l) == 0 && l.empty();
       }},
      {"DeleteMacroRecords", true, [](DataStore& s) { return !s.DeleteMacroRecords(1); }},
      {"CountMacroEvents", false, [](DataStore& s) { return s.CountMacroEvents(1) == 0; }},
      {"CountMusicLayers", false, [](DataStore& s) { return s.CountMusicLayers(1) == 0; }},
      {"AddMusicLayer", true, [](DataStore& s) { return s.AddMusicLayer(1, "l", 1) == 0; }},
      {"GetMusicLayer", false,
       [](DataStore& s) {
         MusicLayer m{.layer_id = 77};
         return !s.GetMusicLayer(1, m) && m.layer_id == 77;
       }},
      {"UpdateMusicLayer", true, [](DataStore& s) { return !s.UpdateMusicLayer(1, {.foremode = 9}); }},
      {"SelectMusicLayer", true, [](DataStore& s) { return !s.SelectMusicLayer(1, 1); }},
      {"GetSelectedMusicLayer", false, [](DataStore& s) { return s.GetSelectedMusicLayer(1) == 0; }},
      {"WriteDefaultConfig", true, [](DataStore& s) { return !s.WriteDefaultConfig(); }},
  };
  return ops;
}

// The operation's name is streamed into each expectation, so a failure report names the operation.
void ExpectAllFail(DataStore& store, bool writesOnly = false) {
  for (const Operation& op : AllOperations()) {
    if (writesOnly && !op.writes) continue;
    EXPECT_TRUE(op.failed(store)) << op.name;
  }
}

// One row in every table that the operations above touch, so that a write
// that wrongly succeeds changes something visible.
void Seed(DataStore& s) {
  // The expected ids 1 and 2 assume an empty store; the operations above address ids 1 and 2, so
  // each of them would hit a real row.
  ASSERT_EQ(s.AddProfile({.name = "p1"}), 1);
  ASSERT_EQ(s.AddProfile({.name = "p2"}), 2);
  ASSERT_TRUE(s.SetActiveProfile(1));
  ASSERT_NE(s.SaveKeyAssignment({.profile = 1, .key_code = 4, .macro_type = 3, .macro_value = 1}), 0);
  ASSERT_NE(s.AddLightSetting({.profile = 1, .mode = 1, .status = 1}), 0);
  ASSERT_EQ(s.AddKeyLights({{0, 1, 128, 4, 0xFF}}), 1);
  ASSERT_EQ(s.AddMacro("m"), 1);
  ASSERT_NE(s.AddMacroRecord({.macro_id = 1, .type = 2}), 0);
  ASSERT_EQ(s.AddMusicLayer(1, "l", 1), 1);
}

TEST(NoDatabaseTest, EveryOperationReturnsItsFailureValue) {
  DataStore neverOpened;
  ExpectAllFail(neverOpened);

  TempDir dir;
  ASSERT_TRUE(EnsureDirectory(dir.Path() + "/db"));
  DataStore closed;
  // The folder is passed with a trailing slash, and the db subfolder must already exist.
  ASSERT_TRUE(closed.OpenStore(dir.Path() + "/", "K1"));
  Seed(closed);
  // The rows are on disk after the close, so any operation that reached them would pass its
  // failure check wrongly.
  ASSERT_TRUE(closed.CloseStore());
  ExpectAllFail(closed);
}

TEST_F(FaultTest, FileThatIsNotADatabase_FailsEveryOperation_AndStaysUntouched) {
  ASSERT_TRUE(m_store.CloseStore());
  // 5000 bytes of 'g', longer than a database header, so the file cannot pass as an empty
  // database.
  const std::string garbage(5000, 'g');
  m_dir.Write("db/K1_data_v3.db", garbage);
  EXPECT_TRUE(m_store.OpenStore(Folder(), "K1"));  // SQLite reads nothing until the first statement
  ExpectAllFail(m_store);
  // No operation may initialise or rewrite the file it could not read.
  EXPECT_EQ(m_dir.Read("db/K1_data_v3.db"), garbage);
}

TEST_F(FaultTest, FileLockedByAnotherProgram_FailsEveryOperation_AndLosesNothing) {
  Seed(m_store);
  const Rows before = DumpTables(m_store);
  {
    SQLiteDB other;
    ASSERT_TRUE(other.Open(PathOf("K1").c_str(), kOpenExisting));
    // While this connection holds an exclusive transaction, m_store can neither read nor write the
    // file.
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSQLiteOk);
    ExpectAllFail(m_store);
    EXPECT_FALSE(m_store.InTransaction());
  }
  // Once `other` has gone out of scope, the tables must read exactly as they did before the failed
  // attempts.
  EXPECT_EQ(DumpTables(m_store), before);
}

TEST_F(FaultTest, ReadOnlyDatabase_FailsEveryWrite_AndStillReads) {
  // A file mode cannot make a file read-only for root, so SQLite's own switch
  // stands in: every write then fails just as on a read-only file.
  Seed(m_store);
  const Rows before = DumpTables(m_store);
  // With query_only on, SQLite rejects every statement that would change the database.
  ASSERT_EQ(m_store.Execute("PRAGMA query_only = ON"), kSQLiteOk);
  ExpectAllFail(m_store, /*writesOnly=*/true);
  // The active profile set by Seed can still be read.
  EXPECT_EQ(m_store.GetActiveProfile(), 1);
  ASSERT_EQ(m_store.Execute("PRAGMA query_only = OFF"), kSQLiteOk);
  EXPECT_EQ(DumpTables(m_store), before);
}

TEST_F(FaultTest, DiskFull_StoresNothingHalfway_AndKeepsTheOldValues) {
  Seed(m_store);
  const Rows before = DumpTables(m_store);
  // Capping the file at its current page count means any write that needs one more page fails; if
  // the file has N pages, the cap is N.
  const std::string pages = QueryRows(m_store, "PRAGMA page_count").at(0).at(0);
  ASSERT_EQ(m_store.Execute(("PRAGMA max_page_count = " + pages).c_str()), kSQLiteOk);

  // 3000 rows cannot fit in the pages already allocated.
  std::vector<KeyLight> layout(3000, KeyLight{0, 1, 128, 4, 0x00FFFFFF});
  EXPECT_EQ(m_store.AddKeyLights(layout), 0);
  std::vector<MacroRecord> events(3000, MacroRecord{.macro_id = 1, .type = 2, .desc = "Key A down"});
  EXPECT_FALSE(m_store.AddMacroRecords(events));
  // A replacement that does not fit must not cost the key its old function.
  const std::string longText(20000, 'x');
  // This would replace the seeded function of key 4 in profile 1; the failed save must leave that
  // row as Seed wrote it.
  EXPECT_EQ(m_store.SaveKeyAssignment(
                {.profile = 1, .key_code = 4, .macro_type = 10, .macro_value = 5, .macro_desc = longText}),
            0);
  EXPECT_EQ(m_store.AddProfile({.name = longText}), 0);
  EXPECT_FALSE(m_store.InTransaction());
  EXPECT_EQ(DumpTables(m_store), before);

  // Once there is room again nothing is stuck.
  ASSERT_EQ(m_store.Execute("PRAGMA max_page_count = 1000000"), kSQLiteOk);
  // All 3000 rows go in, so the earlier failures left no lock or open transaction behind.
  EXPECT_EQ(m_store.AddKeyLights(layout), 3000);
  EXPECT_NE(m_store.SaveKeyAssignment(
                {.profile = 1, .key_code = 4, .macro_type = 10, .macro_value = 5, .macro_desc = longText}),
            0);
}

TEST_F(FaultTest, CommitRefusedWhileAnotherProgramReads_IsUndoneAndReportedAsFailure) {
  Seed(m_store);
  const Rows before = DumpTables(m_store);
  {
    SQLiteDB reader;
    ASSERT_TRUE(reader.Open(PathOf("K1").c_str(), kOpenExisting));
    // The open read transaction keeps a shared lock on the file, so m_store can start its writes
    // but not commit them.
    ASSERT_EQ(reader.Execute("BEGIN; SELECT count(*) FROM t_key_light_data;"), kSQLiteOk);

    EXPECT_EQ(m_store.AddKeyLights({{0, 1, 128, 5, 1}, {0, 1, 128, 6, 2}}), 0);
    EXPECT_EQ(m_store.SaveKeyAssignment({.profile = 1, .key_code = 4, .macro_type = 1, .macro_value = 1}), 0);
    EXPECT_FALSE(m_store.DeleteMacro(1));
    EXPECT_EQ(m_store.AddProfile({.name = "p3"}), 0);
    // A transaction left open would swallow every later write.
    EXPECT_FALSE(m_store.InTransaction());
  }
  EXPECT_EQ(DumpTables(m_store), before);
  // With the reader gone, the same kind of write stores its one row.
  EXPECT_EQ(m_store.AddKeyLights({{0, 1, 128, 5, 1}}), 1);
}

TEST_F(FaultTest, MissingTable_FailsItsOperations_AndDeleteMacroIsAllOrNothing) {
  Seed(m_store);
  // The dropped table makes key-assignment reads and writes fail, which the next lines check,
  // while the other tables stay intact.
  ASSERT_EQ(m_store.Execute("DROP TABLE t_key_macro_data"), kSQLiteOk);

  std::vector<KeyAssignment> keys(1);
  // The vector starts with one row, so this also shows a failed list read empties its output.
  EXPECT_EQ(m_store.GetKeyAssignments(1, 0, keys), 0);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(m_store.SaveKeyAssignment({.profile = 1, .key_code = 4, .macro_type = 1, .macro_value = 1}), 0);
  // The keys that play the macro cannot be reset, so the macro stays.
  EXPECT_FALSE(m_store.DeleteMacro(1));
  Macro macro;
  // The macro and its one seeded event survive, so the failed delete removed nothing.
  EXPECT_TRUE(m_store.GetMacro(1, macro));
  EXPECT_EQ(m_store.CountMacroEvents(1), 1);
  // Tables that are there keep working.
  EXPECT_EQ(m_store.AddProfile({.name = "p3"}), 3);
}

TEST_F(FaultTest, AnyUnicodeText_RoundTripsUnchanged) {
  // The texts include quotes, printf specifiers, text that would close a SQL literal, the empty
  // string, an embedded NUL kept by giving the length 10 explicitly, and 70000 bytes with a
  // two-byte character at the end.
  const std::vector<std::string> texts = {
      "简体中文配置",
      "emoji 🎹⌨️🇧🇷",
      "quotes ' \" `",
      "%s %d %n %%",
      "'); DROP TABLE t_profile_data; --",
      "",
      std::string("nul\0inside", 10),
      std::string(70000, 'a') + "é",
  };
  for (const std::string& text : texts) {
    // Only the first 40 bytes go into the trace, so the long text does not flood the failure
    // output.
    SCOPED_TRACE(text.substr(0, 40));
    const int profile = m_store.AddProfile({.name = text, .app = text});
    ASSERT_NE(profile, 0);
    std::string name;
    ASSERT_TRUE(m_store.GetProfileName(profile, name));
    EXPECT_EQ(name, text);
    EXPECT_TRUE(m_store.RenameProfile(profile, text + "2"));
    ASSERT_TRUE(m_store.GetProfileName(profile, name));
    EXPECT_EQ(name, text + "2");

    KeyAssignment key{.profile = profile, .key_code = 4, .layout_desc = text, .macro_type = 10,
                      .macro_value = 1, .macro_desc = text};
    // The returned id is stored so that comparing the whole struct also checks the id.
    key.key_id = m_store.SaveKeyAssignment(key);
    KeyAssignment keyRead;
    ASSERT_TRUE(m_store.GetKeyAssignment(profile, 0, 4, keyRead));
    EXPECT_EQ(keyRead, key);

    LightSetting light{.profile = profile, .name = text, .mode = 1};
    light.light_id = m_store.AddLightSetting(light);
    LightSetting lightRead;
    ASSERT_TRUE(m_store.GetLightSetting(profile, 1, lightRead));
    EXPECT_EQ(lightRead, light);

    const int macroId = m_store.AddMacro(text);
    Macro macro;
    ASSERT_TRUE(m_store.GetMacro(macroId, macro));
    EXPECT_EQ(macro.name, text);
    MacroRecord record{.macro_id = macroId, .desc = text};
    record.record_id = m_store.AddMacroRecord(record);
    std::vector<MacroRecord> records;
    ASSERT_EQ(m_store.GetMacroRecords(macroId, records), 1);
    EXPECT_EQ(records[0], record);

    const int layerId = m_store.AddMusicLayer(1, text, 0);
    MusicLayer layer;
    ASSERT_TRUE(m_store.GetMusicLayer(layerId, layer));
    EXPECT_EQ(layer.name, text);
  }
  // Eight texts mean eight rounds, each adding one profile, so exactly eight rows show that
  // renaming never added a row.
  EXPECT_EQ(QueryRows(m_store, "SELECT count(*) FROM t_profile_data"), Rows{{std::to_string(texts.size())}});
}

}  // namespace
