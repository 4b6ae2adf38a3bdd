#pragma once

#include <cstdint>

struct sqlite3;

class SQLiteStatement;

// Return codes are SQLite's own result codes. The wrapper adds one meaning of
// its own: kSQLiteMisuse whenever it is asked to work without a handle.
inline constexpr int kSQLiteOk = 0;
inline constexpr int kSQLiteRow = 100;
inline constexpr int kSQLiteDone = 101;
inline constexpr int kSQLiteMisuse = 21;

// Open flags the program uses: read-write with serialised threading, plus
// "create" for a database that does not exist yet.
inline constexpr int kOpenExisting = 65538;
inline constexpr int kOpenCreate = 65542;

// True for the codes that count as a successful step of a write.
inline bool IsStepOk(int code) { return code == kSQLiteOk || code == kSQLiteRow || code == kSQLiteDone; }

// One SQLite connection. Not copyable; the connection is closed with the
// object. Not thread-safe by itself: the DataStore serialises its callers.
class SQLiteDB {
 public:
  SQLiteDB() = default;
  virtual ~SQLiteDB();
  SQLiteDB(const SQLiteDB&) = delete;
  SQLiteDB& operator=(const SQLiteDB&) = delete;

  // Opens `path` (UTF-8) with `flags`, closing a connection held before.
  // Every successful open turns synchronous writes off. False for a null
  // path, a failed open, or when the previous connection cannot be closed
  // because statements of it are still alive.
  bool Open(const char* path, int flags);
  // True when no connection remains. False (and the connection is kept) while
  // statements prepared on it still exist.
  bool Close();
  bool IsOpen() const { return m_db != nullptr; }

  // Compiles `sql` into `statement`, finalising whatever it held before, so
  // one statement object can run several texts in turn. A negative `length`
  // reads up to the terminator. kSQLiteMisuse without a connection or text.
  int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);
  // Runs one or more statements at once; `callback` (may be null) receives
  // each result row. kSQLiteMisuse without a connection or text.
  int Execute(const char* sql, int (*callback)(void*, int, char**, char**) = nullptr, void* argument = nullptr);
  // Row id of the last successful insert on this connection; -1 when closed.
  int64_t LastInsertRowId() const;
  // True while an explicit transaction is open on the connection.
  bool InTransaction() const;

  // The raw connection, for diagnostics and tests; null when closed.
  sqlite3* Handle() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};
