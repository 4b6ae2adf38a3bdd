#pragma once

// Helpers shared by the DataStore's source files: one fixed SQL text,
// parameters bound in order, one step. Not part of the store's interface.

#include <cstring>
#include <string>

#include "storage/SQLiteAutoTransaction.h"
#include "storage/SQLiteDB.h"
#include "storage/SQLiteStatement.h"

namespace storage::detail {

inline bool BindOne(SQLiteStatement& statement, int index, int value) {
  return statement.BindInt(index, value) == kSQLiteOk;
}
inline bool BindOne(SQLiteStatement& statement, int index, const std::string& text) {
  return statement.BindText(index, text) == kSQLiteOk;
}
inline bool BindOne(SQLiteStatement& statement, int index, const char* text) {
  return statement.BindText(index, text, static_cast<int>(std::strlen(text))) == kSQLiteOk;
}

// Prepares `sql` into `statement`, binds `args` to parameters 1, 2, ... and
// steps once. Returns the step's code, or the code that stopped it earlier.
// Bound text is read by the step inside this call, so temporaries are safe.
template <typename... Args>
int Run(SQLiteDB& db, SQLiteStatement& statement, const char* sql, const Args&... args) {
  const int prepared = db.Prepare(statement, sql);
  if (prepared != kSQLiteOk) return prepared;
  if (!statement.IsPrepared()) return kSQLiteMisuse;
  int index = 0;
  // A parameter that failed to bind would be stored as NULL: fail instead.
  if (!(BindOne(statement, ++index, args) && ...)) return kSQLiteMisuse;
  return statement.Step();
}

// One write; true when its step succeeded.
template <typename... Args>
bool Write(SQLiteDB& db, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  return IsStepOk(Run(db, statement, sql, args...));
}

// One insert; the new row id, or 0.
template <typename... Args>
int Insert(SQLiteDB& db, const char* sql, const Args&... args) {
  if (!Write(db, sql, args...)) return 0;
  return static_cast<int>(db.LastInsertRowId());
}

// Runs `body` inside one transaction: kept when `body` returns true and the
// commit succeeds, undone otherwise. Without a transaction there would be no
// way to undo a partial write, so nothing is attempted when BEGIN failed.
template <typename Body>
bool Atomically(SQLiteDB& db, Body body) {
  SQLiteAutoTransaction transaction(&db);
  if (!db.InTransaction()) return false;
  if (body() && transaction.Commit()) return true;
  // A commit refused (say, while another process reads the file) leaves the
  // transaction open; rolling back closes it so later writes are not caught
  // in it.
  transaction.Rollback();
  return false;
}

}  // namespace storage::detail
