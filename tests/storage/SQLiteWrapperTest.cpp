/*
 * Tests the thin SQLite wrapper: SQLiteDB owns a connection, SQLiteStatement holds a statement
 * that SQLiteDB::Prepare fills, and SQLiteAutoTransaction wraps a transaction around a scope.
 * Calls without a connection or statement must return misuse codes or empty values instead of
 * crashing. Preparing into a used statement finalises the old one, and Close and Open refuse while
 * a statement is alive. A transaction commits on Commit or destruction and undoes its work on
 * Rollback.
 */
#include <sqlite3.h>

#include "storage/SQLiteAutoTransaction.h"
#include "storage/SQLiteStatement.h"
#include "StoreTestSupport.h"

namespace {

// Walks every statement still prepared on the connection with sqlite3_next_stmt and counts them.
int LiveStatements(const SQLiteDB& db) {
  int count = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db.Handle(), nullptr); s; s = sqlite3_next_stmt(db.Handle(), s)) ++count;
  return count;
}

class WrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh w.db in its own temporary folder, holding a single table t.
    ASSERT_TRUE(m_db.Open(m_dir.File("w.db").c_str(), kOpenCreate));
    ASSERT_EQ(m_db.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY, v TEXT)"), kSQLiteOk);
  }
  TempDir m_dir;
  SQLiteDB m_db;
};

// Shared checks for a statement with no handle: binds and steps return misuse, column reads give
// 0, null or empty text.
void ExpectUnprepared(SQLiteStatement& s) {
  EXPECT_FALSE(s.IsPrepared());
  EXPECT_EQ(s.BindInt(1, 5), kSQLiteMisuse);
  EXPECT_EQ(s.BindText(1, "x", 1), kSQLiteMisuse);
  EXPECT_EQ(s.Step(), kSQLiteMisuse);
  EXPECT_EQ(s.ColumnInt(0), 0);
  EXPECT_EQ(s.ColumnText(0), nullptr);
  EXPECT_EQ(s.ColumnString(0), "");
}

TEST_F(WrapperTest, StatementWithoutHandle_ReportsMisuseAndNeverCrashes) {
  SQLiteStatement fresh;
  ExpectUnprepared(fresh);

  SQLiteStatement badSql;
  // A failed preparation leaves no handle behind.
  EXPECT_NE(m_db.Prepare(badSql, "SELEKT nothing"), kSQLiteOk);
  ExpectUnprepared(badSql);

  // A statement whose last step failed reports that error again when it is
  // finalised; it is gone all the same and must not be finalised twice.
  SQLiteStatement failedStep;
  ASSERT_EQ(m_db.Prepare(failedStep, "INSERT INTO t(id) VALUES (1)"), kSQLiteOk);
  ASSERT_EQ(failedStep.Step(), kSQLiteDone);
  // The second Prepare finalises the completed first insert; the repeated id 1 then fails its
  // step.
  ASSERT_EQ(m_db.Prepare(failedStep, "INSERT INTO t(id) VALUES (1)"), kSQLiteOk);
  ASSERT_EQ(failedStep.Step(), SQLITE_CONSTRAINT);
  // Null SQL returns misuse, yet the failed statement is still released, as the checks after it
  // show.
  EXPECT_EQ(m_db.Prepare(failedStep, nullptr), kSQLiteMisuse);
  ExpectUnprepared(failedStep);
}

TEST_F(WrapperTest, PrepareAgain_FinalisesTheFirstStatement_AndCloseWaitsForTheLast) {
  {
    SQLiteStatement s;
    ASSERT_EQ(m_db.Prepare(s, "SELECT 1"), kSQLiteOk);
    ASSERT_EQ(m_db.Prepare(s, "SELECT 2"), kSQLiteOk);
    // One live statement shows the second Prepare finalised the first.
    EXPECT_EQ(LiveStatements(m_db), 1);
    ASSERT_EQ(s.Step(), kSQLiteRow);
    EXPECT_EQ(s.ColumnInt(0), 2);

    // Close refuses while s is alive and keeps the connection; once s leaves scope it succeeds,
    // and a second Close also returns true.
    EXPECT_FALSE(m_db.Close());
    EXPECT_TRUE(m_db.IsOpen());
  }
  EXPECT_TRUE(m_db.Close());
  EXPECT_FALSE(m_db.IsOpen());
  EXPECT_TRUE(m_db.Close());
}

TEST_F(WrapperTest, WithoutConnection_EveryCallFailsQuietly) {
  SQLiteDB closed;
  SQLiteStatement s;
  EXPECT_EQ(closed.Prepare(s, "SELECT 1"), kSQLiteMisuse);
  EXPECT_EQ(closed.Execute("SELECT 1"), kSQLiteMisuse);
  // -1 stands for no connection.
  EXPECT_EQ(closed.LastInsertRowId(), -1);
  EXPECT_FALSE(closed.InTransaction());
  // Null SQL is refused even on an open connection.
  EXPECT_EQ(m_db.Execute(nullptr), kSQLiteMisuse);
  EXPECT_EQ(m_db.Prepare(s, nullptr), kSQLiteMisuse);
}

TEST_F(WrapperTest, Open_SwitchesOffSynchronousWrites_AndFailsCleanly) {
  // Open sets synchronous to 0, which SQLite calls OFF.
  EXPECT_EQ(QueryRows(m_db, "PRAGMA synchronous"), Rows{{"0"}});

  SQLiteDB db;
  EXPECT_FALSE(db.Open(nullptr, kOpenCreate));
  // Open does not create a missing parent folder, and kOpenExisting refuses a missing file without
  // writing anything to that path.
  EXPECT_FALSE(db.Open(m_dir.File("missing/x.db").c_str(), kOpenCreate));
  EXPECT_FALSE(db.Open(m_dir.File("absent.db").c_str(), kOpenExisting));
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(m_dir.Read("absent.db").empty());

  // Opening while open moves the object to the other file.
  ASSERT_EQ(m_db.Execute("INSERT INTO t(v) VALUES ('first')"), kSQLiteOk);
  ASSERT_TRUE(m_db.Open(m_dir.File("other.db").c_str(), kOpenCreate));
  EXPECT_TRUE(QueryRows(m_db, "SELECT * FROM sqlite_master").empty());
  ASSERT_TRUE(m_db.Open(m_dir.File("w.db").c_str(), kOpenExisting));
  // Reopening w.db with kOpenExisting finds the row written before the switch.
  EXPECT_EQ(QueryRows(m_db, "SELECT v FROM t"), Rows{{"first"}});
}

TEST_F(WrapperTest, Open_WhileAStatementLives_KeepsTheOldConnection) {
  SQLiteStatement s;
  ASSERT_EQ(m_db.Prepare(s, "SELECT 1"), kSQLiteOk);
  sqlite3* before = m_db.Handle();
  // Open fails while s holds a statement on the current connection, and the old handle and
  // statement keep working.
  EXPECT_FALSE(m_db.Open(m_dir.File("other.db").c_str(), kOpenCreate));
  EXPECT_EQ(m_db.Handle(), before);
  EXPECT_EQ(s.Step(), kSQLiteRow);
}

TEST(TransactionTest, OnNullOrClosedDatabase_DoesNothing) {
  // A null database leaves the transaction inactive, and every call returns false.
  SQLiteAutoTransaction none(nullptr);
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none.Begin());
  EXPECT_FALSE(none.Commit());
  EXPECT_FALSE(none.Rollback());

  SQLiteDB closed;
  SQLiteAutoTransaction onClosed(&closed);
  // On a closed database the object reports active though nothing began; Commit fails and clears
  // that state.
  EXPECT_TRUE(onClosed.IsActive());
  EXPECT_FALSE(onClosed.Begin());
  EXPECT_FALSE(onClosed.Commit());
  EXPECT_FALSE(onClosed.IsActive());
}

TEST_F(WrapperTest, Transaction_CommitsOnEndOrDestruction_AndRollsBackOnRequest) {
  {
    SQLiteAutoTransaction t(&m_db);
    EXPECT_TRUE(m_db.InTransaction());
    EXPECT_FALSE(t.Begin());  // the constructor already began
    m_db.Execute("INSERT INTO t(v) VALUES ('kept by Commit')");
    EXPECT_TRUE(t.Commit());
    EXPECT_FALSE(m_db.InTransaction());
  }
  {
    // Leaving scope without Commit still commits.
    SQLiteAutoTransaction t(&m_db);
    m_db.Execute("INSERT INTO t(v) VALUES ('kept by the destructor')");
  }
  {
    SQLiteAutoTransaction t(&m_db);
    m_db.Execute("INSERT INTO t(v) VALUES ('undone')");
    EXPECT_TRUE(t.Rollback());
  }
  EXPECT_FALSE(m_db.InTransaction());
  // Only the two committed rows remain, in insertion order.
  EXPECT_EQ(QueryRows(m_db, "SELECT v FROM t ORDER BY id"), (Rows{{"kept by Commit"}, {"kept by the destructor"}}));
}

}  // namespace
