#pragma once

#include <string>

#include "storage/StoreTestSupport.h"

// A store with a second, empty one beside it (another model in the same data
// folder), for files that move between databases.
class ExchangeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(m_other.OpenStore(Folder(), "K2"));
  }

  // Runs SQL on a store directly (triggers that make a write fail).
  static void Exec(DataStore& store, const char* sql) {
    StoreLock lock(&store.Mutex());
    ASSERT_EQ(store.Execute(sql), kSQLiteOk) << sql;
  }

  DataStore m_other;
};

// Makes every insert into `table` fail, to break an import half way.
inline std::string FailInsertsInto(const std::string& table) {
  return "CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END;";
}
