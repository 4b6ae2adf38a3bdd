/*
 * Checks DataStore's file format and file handling: the tables, columns, indexes and default
 * settings a new database gets, how StorePath turns a data folder and model name into a file path,
 * and how OpenStore, CloseStore and DeleteStoreFile cope with existing, replaced, deleted and
 * unwritable files. Most tests start from StoreTest's open K1 store; some build a second DataStore
 * on the same folder, and one uses the process-wide store from GetDataStore.
 */
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "StoreTestSupport.h"

namespace {

using SchemaTest = StoreTest;

// True when anything, file or folder, exists at path.
bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

TEST_F(SchemaTest, NewDatabase_HasEveryTableAndIndexInCreationOrder_AllEmpty) {
  // sqlite_sequence comes second because SQLite creates it with the first AUTOINCREMENT table;
  // each index follows its table.
  EXPECT_EQ(QueryRows(m_store, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid"),
            (Rows{{"table", "t_configdata", "t_configdata"},
                  {"table", "sqlite_sequence", "sqlite_sequence"},
                  {"table", "t_profile_data", "t_profile_data"},
                  {"index", "profileindex", "t_profile_data"},
                  {"table", "t_key_macro_data", "t_key_macro_data"},
                  {"index", "keyindex", "t_key_macro_data"},
                  {"table", "t_key_otherdata", "t_key_otherdata"},
                  {"index", "otheridindex", "t_key_otherdata"},
                  {"table", "t_macro_data", "t_macro_data"},
                  {"index", "macroidindex", "t_macro_data"},
                  {"table", "t_macrorecord", "t_macrorecord"},
                  {"index", "macrorecordindex", "t_macrorecord"},
                  {"table", "t_light_data", "t_light_data"},
                  {"index", "lightindex", "t_light_data"},
                  {"table", "t_key_light_data", "t_key_light_data"},
                  {"index", "keylightindex", "t_key_light_data"},
                  {"table", "t_musiclayer_data", "t_musiclayer_data"},
                  {"index", "musiclayerindex", "t_musiclayer_data"}}));

  // Reads take columns by position, so the order is part of the format.
  // Columns are INTEGER unless marked; the first is the AUTOINCREMENT key.
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"t_configdata", "config_id profile key:TEXT value:TEXT"},
      {"t_profile_data", "profile name:TEXT status app:TEXT type"},
      {"t_key_macro_data",
       "key_id profile fn_layer key_code layout_value layout_desc:TEXT macro_type macro_value macro_value2 "
       "macro_value3 macro_desc:TEXT"},
      {"t_key_otherdata", "macro_value macro_desc:TEXT param:TEXT type"},
      {"t_macro_data", "macro_id play_times delay_type delay_time link_count name:TEXT"},
      {"t_macrorecord", "record_id macro_id type record_index desc:TEXT value delay_time"},
      {"t_light_data",
       "light_id profile name:TEXT mode brightness speed direction colorful colorindex color_value config_func "
       "reserved status"},
      {"t_key_light_data", "keylight_id profile light_id key_code key_rgb"},
      {"t_musiclayer_data", "layer_id profile name:TEXT deviceindex foremode fore_amplitude backmode backb_right sel"},
  };
  for (const auto& [table, definition] : columns) {
    SCOPED_TRACE(table);
    Rows expected;
    std::istringstream words(definition);
    std::string word;
    // Position in the list is the column id: "name:TEXT" splits into name and TEXT, a bare word
    // such as "profile" becomes INTEGER, and only column 0 expects pk 1.
    for (int cid = 0; words >> word; ++cid) {
      const size_t colon = word.find(':');
      const std::string type = colon == std::string::npos ? "INTEGER" : word.substr(colon + 1);
      expected.push_back({word.substr(0, colon), type, cid == 0 ? "1" : "0"});
    }
    EXPECT_EQ(QueryRows(m_store, ("SELECT name, type, pk FROM pragma_table_info('" + table + "')").c_str()),
              expected);
    const std::string createSql =
        QueryRows(m_store, ("SELECT sql FROM sqlite_master WHERE name = '" + table + "'").c_str()).at(0).at(0);
    EXPECT_NE(createSql.find("PRIMARY KEY AUTOINCREMENT"), std::string::npos);
  }
  // Each index covers exactly one column, the table's first, key column.
  EXPECT_EQ(QueryRows(m_store,
                      "SELECT m.name, i.name FROM sqlite_master m, pragma_index_info(m.name) i "
                      "WHERE m.type = 'index' ORDER BY m.rowid"),
            (Rows{{"profileindex", "profile"},
                  {"keyindex", "key_id"},
                  {"otheridindex", "macro_value"},
                  {"macroidindex", "macro_id"},
                  {"macrorecordindex", "record_id"},
                  {"lightindex", "light_id"},
                  {"keylightindex", "keylight_id"},
                  {"musiclayerindex", "layer_id"}}));
  // No table holds a row until something is written.
  EXPECT_TRUE(DumpTables(m_store).empty());
}

TEST_F(SchemaTest, WriteDefaultConfig_WritesTheElevenSettingsOfProfileOne) {
  // All eleven rows belong to profile 1, with ids 1 to 11 in the order written.
  ASSERT_TRUE(m_store.WriteDefaultConfig());
  EXPECT_EQ(QueryRows(m_store, "SELECT config_id, profile, key, value FROM t_configdata ORDER BY rowid"),
            (Rows{{"1", "1", "version", "1.0.1"},
                  {"2", "1", "keyboard_layout", "1"},
                  {"3", "1", "fn_layer", "0"},
                  {"4", "1", "lightmode", "1"},
                  {"5", "1", "sleep_light", "1"},
                  {"6", "1", "userlight", "0"},
                  {"7", "1", "customlight_run", "0"},
                  {"8", "1", "gamemode", "0"},
                  {"9", "1", "disable_alttab", "0"},
                  {"10", "1", "disable_altf4", "0"},
                  {"11", "1", "disable_win", "0"}}));
}

TEST(StorePathTest, KeepsTheModelNameInsideTheDbFolder) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"/d/", "K1", "/d/db/K1_data_v3.db"},
      {"/d", "K1", "/d/db/K1_data_v3.db"},
      {"/d/", "../../etc/x", "/d/db/.._.._etc_x_data_v3.db"},
      {"/d/", "..", "/d/db/___data_v3.db"},
      {"/d/", "a\\b", "/d/db/a_b_data_v3.db"},
      {"/d/", "键盘 K1", "/d/db/键盘 K1_data_v3.db"},
  };
  // StorePath adds a slash to a folder that lacks one, puts the file under db, and turns slashes
  // and backslashes into underscores, so "../../etc/x" stays one file name; a name of exactly ".."
  // becomes "__", while spaces and non-ASCII letters are kept.
  for (const auto& [folder, model, path] : cases) EXPECT_EQ(DataStore::StorePath(folder, model), path) << model;
}

TEST_F(SchemaTest, OpenStore_CreatesTheFile_AndReopensTheSameModelWithoutClosing) {
  // The path is the folder, then db/, the model and "_data_v3.db".
  EXPECT_EQ(m_store.DatabasePath(), Folder() + "db/K1_data_v3.db");
  EXPECT_TRUE(Exists(m_store.DatabasePath()));
  EXPECT_TRUE(m_store.IsStoreOpen());

  sqlite3* connection = m_store.Handle();
  EXPECT_TRUE(m_store.OpenStore(Folder(), "K1"));
  // Reopening the same model keeps the connection it already has.
  EXPECT_EQ(m_store.Handle(), connection);
}

TEST_F(SchemaTest, OpenStore_ExistingFile_IsOpenedWithItsRows) {
  ASSERT_EQ(m_store.AddProfile({.name = "mine"}), 1);
  ASSERT_TRUE(m_store.CloseStore());
  EXPECT_FALSE(m_store.IsStoreOpen());

  DataStore other;
  // A second DataStore opened after CloseStore reads the rows the first wrote.
  ASSERT_TRUE(other.OpenStore(Folder(), "K1"));
  std::string name;
  EXPECT_TRUE(other.GetProfileName(1, name));
  EXPECT_EQ(name, "mine");
}

TEST_F(SchemaTest, OpenStore_AnotherModelWhileOpen_MovesToThatModelsFile) {
  ASSERT_EQ(m_store.AddProfile({.name = "of K1"}), 1);
  ASSERT_TRUE(m_store.OpenStore(Folder(), "K2"));
  EXPECT_EQ(m_store.DatabasePath(), PathOf("K2"));
  std::vector<Profile> profiles;
  // K2's own file starts empty, with profile ids again from 1, and going back to K1 finds its
  // profile.
  EXPECT_EQ(m_store.GetProfiles(profiles), 0);
  ASSERT_EQ(m_store.AddProfile({.name = "of K2"}), 1);

  ASSERT_TRUE(m_store.OpenStore(Folder(), "K1"));
  ASSERT_EQ(m_store.GetProfiles(profiles), 1);
  EXPECT_EQ(profiles[0].name, "of K1");
}

TEST_F(SchemaTest, RestoreDefaults_GivesAnEmptyDatabaseWithIdsFromOne) {
  for (int i = 0; i < 3; ++i) m_store.AddProfile({});
  ASSERT_TRUE(m_store.CloseStore());
  // Deleting the closed file gives a fresh database on the next open, so ids start at 1 again.
  m_store.DeleteStoreFile(Folder(), "K1");
  EXPECT_FALSE(Exists(PathOf("K1")));
  ASSERT_TRUE(m_store.OpenStore(Folder(), "K1"));
  EXPECT_TRUE(DumpTables(m_store).empty());
  EXPECT_EQ(m_store.AddProfile({}), 1);
}

TEST_F(SchemaTest, FileDeletedWhileOpen_IsCreatedAgainOnTheNextOpen) {
  // Nothing written to the unlinked file could ever be read back.
  m_store.DeleteStoreFile(Folder(), "K1");
  // With its file gone the same model is not treated as already open: a new file is made, which
  // another DataStore then reads.
  ASSERT_TRUE(m_store.OpenStore(Folder(), "K1"));
  ASSERT_EQ(m_store.AddProfile({.name = "after"}), 1);
  DataStore other;
  ASSERT_TRUE(other.OpenStore(Folder(), "K1"));
  std::string name;
  EXPECT_TRUE(other.GetProfileName(1, name));
}

TEST_F(SchemaTest, DeletedProfileId_IsNeverReused) {
  for (int i = 0; i < 3; ++i) m_store.AddProfile({});
  ASSERT_TRUE(m_store.DeleteProfile(3));
  // The new id is 4, not 3, even after the highest id was deleted.
  EXPECT_EQ(m_store.AddProfile({}), 4);
}

TEST_F(SchemaTest, OpenStore_WhereTheFileCannotBeCreated_LeavesTheStoreClosed) {
  std::filesystem::remove_all(m_dir.Path() + "/db");
  // With the db folder gone, or a plain file in its place, OpenStore fails and leaves both the
  // store and its connection closed, so writes return 0.
  EXPECT_FALSE(m_store.OpenStore(Folder(), "K2"));  // no db folder
  EXPECT_FALSE(m_store.IsStoreOpen());
  EXPECT_FALSE(m_store.IsOpen());
  m_dir.Write("db", "a file where the folder should be");
  EXPECT_FALSE(m_store.OpenStore(Folder(), "K2"));
  EXPECT_EQ(m_store.AddProfile({}), 0);
}

TEST_F(SchemaTest, CreationFailingHalfway_LeavesNoFileBehind) {
  // SQLite cannot write its journal where a folder of that name stands, so the
  // file is created but its tables are not.
  ASSERT_TRUE(EnsureDirectory(PathOf("K2") + "-journal"));
  EXPECT_FALSE(m_store.OpenStore(Folder(), "K2"));
  EXPECT_FALSE(m_store.IsStoreOpen());
  EXPECT_FALSE(m_store.IsOpen());
  // The half-made file is removed on failure.
  EXPECT_FALSE(Exists(PathOf("K2")));
  EXPECT_EQ(m_store.AddProfile({}), 0);

  std::filesystem::remove(PathOf("K2") + "-journal");
  ASSERT_TRUE(m_store.OpenStore(Folder(), "K2"));
  // Once the journal can be written, creation completes: nine tables, sqlite_sequence and eight
  // indexes make 18 entries.
  EXPECT_EQ(QueryRows(m_store, "SELECT count(*) FROM sqlite_master").at(0).at(0), "18");
}

TEST(GetDataStoreTest, IsOneClosedStorePerProcess) {
  DataStore& store = GetDataStore();
  // Each call returns the same object, and it starts with no store open, so GetActiveProfile
  // reports 0.
  EXPECT_EQ(&store, &GetDataStore());
  EXPECT_FALSE(store.IsStoreOpen());
  EXPECT_EQ(store.GetActiveProfile(), 0);
}

}  // namespace
