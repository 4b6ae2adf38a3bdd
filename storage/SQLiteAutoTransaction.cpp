/*
 * Runs one transaction through plain BEGIN, END and ROLLBACK texts passed to the database's
 * Execute; m_active records whether the destructor still owes an END.
 */
#include "storage/SQLiteAutoTransaction.h"

#include "storage/SQLiteDB.h"

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db) : m_db(db) {
  if (!m_db) return;
  if (m_db->IsOpen()) m_db->Execute("BEGIN");
  m_active = true;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
  if (m_active && m_db && m_db->IsOpen()) {
    m_db->Execute("END");
    m_active = false;
  }
}

bool SQLiteAutoTransaction::Begin() {
  if (!m_db || m_active) return false;
  m_active = true;
  if (!m_db->IsOpen()) return false;
  return m_db->Execute("BEGIN") == kSQLiteOk;
}

bool SQLiteAutoTransaction::Commit() {
  if (!m_db) return false;
  // Cleared before the END is sent, so a failed commit leaves nothing for the destructor to end.
  m_active = false;
  if (!m_db->IsOpen()) return false;
  return m_db->Execute("END") == kSQLiteOk;
}

bool SQLiteAutoTransaction::Rollback() {
  if (!m_db) return false;
  m_active = false;
  if (!m_db->IsOpen()) return false;
  return m_db->Execute("ROLLBACK") == kSQLiteOk;
}
