#pragma once

#include <cstdint>
#include <string>

struct sqlite3_stmt;

// One prepared statement, filled by SQLiteDB::Prepare. Every call on an
// unprepared statement (never prepared, or after a failed Prepare) is
// harmless: binds and Step return kSQLiteMisuse, columns read 0 or null.
class SQLiteStatement {
 public:
  SQLiteStatement() = default;
  virtual ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  bool IsPrepared() const { return m_stmt != nullptr; }

  // Parameters count from 1.
  int BindInt(int index, int32_t value);
  // SQLite does not copy the text: `text` must stay valid until the last Step
  // of this statement. A null `text` binds SQL NULL.
  int BindText(int index, const char* text, int length);
  int BindText(int index, const std::string& text);
  // A temporary would be gone before the step reads it.
  int BindText(int index, std::string&& text) = delete;

  int Step();

  // Columns count from 0 and belong to the row of the last Step.
  int32_t ColumnInt(int index) const;
  // Null when not prepared or when the column is NULL. Valid until the next
  // Step or Prepare.
  const char* ColumnText(int index) const;
  // The column's bytes as a string (embedded NULs included); "" for NULL.
  std::string ColumnString(int index) const;

 private:
  friend class SQLiteDB;
  // Finalises a held statement. The handle is always dropped: SQLite frees
  // the statement even when finalising reports the error of its last step.
  void Finalize();

  sqlite3_stmt* m_stmt = nullptr;
};
