#include "storage/SQLiteDB.h"

#include <sqlite3.h>

#include <cstring>

#include "storage/SQLiteStatement.h"

static_assert(kSQLiteOk == SQLITE_OK && kSQLiteRow == SQLITE_ROW && kSQLiteDone == SQLITE_DONE &&
              kSQLiteMisuse == SQLITE_MISUSE);
static_assert(kOpenExisting == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX));
static_assert(kOpenCreate == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX));

SQLiteDB::~SQLiteDB() {
  if (!m_db) return;
  sqlite3_interrupt(m_db);
  // The _v2 close never leaks: should a statement still exist, the
  // connection goes once that statement is finalised.
  sqlite3_close_v2(m_db);
  m_db = nullptr;
}

bool SQLiteDB::Open(const char* path, int flags) {
  if (m_db) {
    sqlite3_interrupt(m_db);
    // Opening over a connection that cannot close would leak it.
    if (!Close()) return false;
  }
  if (!path) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
    // SQLite may hand back a connection object even on failure.
    sqlite3_close(db);
    return false;
  }
  m_db = db;
  // Writes are not flushed at every commit: the data is settings, and a
  // synced commit per key colour would make bulk stores crawl.
  Execute("PRAGMA synchronous = OFF; ");
  return true;
}

bool SQLiteDB::Close() {
  if (!m_db) return true;
  if (sqlite3_close(m_db) != SQLITE_OK) return false;
  m_db = nullptr;
  return true;
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length) {
  statement.Finalize();
  if (!m_db || !sql) return SQLITE_MISUSE;
  if (length < 0) length = static_cast<int>(std::strlen(sql)) + 1;
  return sqlite3_prepare_v2(m_db, sql, length, &statement.m_stmt, nullptr);
}

int SQLiteDB::Execute(const char* sql, int (*callback)(void*, int, char**, char**), void* argument) {
  if (!m_db || !sql) return SQLITE_MISUSE;
  return sqlite3_exec(m_db, sql, callback, argument, nullptr);
}

int64_t SQLiteDB::LastInsertRowId() const {
  if (!m_db) return -1;
  return sqlite3_last_insert_rowid(m_db);
}

bool SQLiteDB::InTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }
