#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ProgramFolders.h"
#include "storage/DataStore.h"
#include "storage/StoreLock.h"
#include "support/TempDir.h"

using Rows = std::vector<std::vector<std::string>>;

// Every row of `sql` with every column as text; NULL reads as "NULL".
// Empty when the query fails.
inline Rows QueryRows(SQLiteDB& db, const char* sql) {
  Rows rows;
  auto collect = [](void* out, int count, char** values, char**) {
    auto& all = *static_cast<Rows*>(out);
    all.emplace_back();
    for (int i = 0; i < count; ++i) all.back().push_back(values[i] ? values[i] : "NULL");
    return 0;
  };
  if (db.Execute(sql, collect, &rows) != kSQLiteOk) rows.clear();
  return rows;
}

inline Rows QueryRows(DataStore& store, const char* sql) {
  StoreLock lock(&store.Mutex());
  return QueryRows(static_cast<SQLiteDB&>(store), sql);
}

inline const std::vector<std::string>& TableNames() {
  static const std::vector<std::string> names = {
      "t_configdata", "t_profile_data", "t_key_macro_data", "t_key_otherdata",  "t_macro_data",
      "t_macrorecord", "t_light_data",  "t_key_light_data", "t_musiclayer_data"};
  return names;
}

// Every row of every table, for "nothing changed" checks.
inline Rows DumpTables(DataStore& store) {
  Rows all;
  for (const std::string& table : TableNames()) {
    const std::string sql = "SELECT '" + table + "', * FROM " + table + " ORDER BY rowid";
    for (auto& row : QueryRows(store, sql.c_str())) all.push_back(row);
  }
  return all;
}

// A data folder with its db sub-folder and the store of model "K1" open in it.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureDirectory(m_dir.Path() + "/db"));
    ASSERT_TRUE(m_store.OpenStore(Folder(), "K1"));
  }
  std::string Folder() const { return m_dir.Path() + "/"; }
  std::string PathOf(const std::string& model) const { return DataStore::StorePath(Folder(), model); }

  TempDir m_dir;
  DataStore m_store;
};
