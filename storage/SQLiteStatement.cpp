#include "storage/SQLiteStatement.h"

#include <sqlite3.h>

SQLiteStatement::~SQLiteStatement() { Finalize(); }

void SQLiteStatement::Finalize() {
  if (!m_stmt) return;
  // The return value repeats the error of the last step; the statement is
  // freed either way, so keeping the pointer would leave it dangling.
  sqlite3_finalize(m_stmt);
  m_stmt = nullptr;
}

int SQLiteStatement::BindInt(int index, int32_t value) {
  if (!m_stmt) return SQLITE_MISUSE;
  return sqlite3_bind_int(m_stmt, index, value);
}

int SQLiteStatement::BindText(int index, const char* text, int length) {
  if (!m_stmt) return SQLITE_MISUSE;
  return sqlite3_bind_text(m_stmt, index, text, length, SQLITE_STATIC);
}

int SQLiteStatement::BindText(int index, const std::string& text) {
  if (text.size() > static_cast<size_t>(INT32_MAX)) return SQLITE_TOOBIG;
  return BindText(index, text.data(), static_cast<int>(text.size()));
}

int SQLiteStatement::Step() {
  if (!m_stmt) return SQLITE_MISUSE;
  return sqlite3_step(m_stmt);
}

int32_t SQLiteStatement::ColumnInt(int index) const {
  if (!m_stmt) return 0;
  return sqlite3_column_int(m_stmt, index);
}

const char* SQLiteStatement::ColumnText(int index) const {
  if (!m_stmt) return nullptr;
  return reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
}

std::string SQLiteStatement::ColumnString(int index) const {
  const char* text = ColumnText(index);
  if (!text) return std::string();
  // Bytes are read after the text conversion above, as SQLite requires.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, index)));
}
