#pragma once

class SQLiteDB;

// A transaction begun on construction and ended ("END", which commits) on
// destruction unless Commit or Rollback ended it first. Built on a null
// database it does nothing; built on a closed one it only marks itself
// active, and Commit then reports false.
class SQLiteAutoTransaction {
 public:
  explicit SQLiteAutoTransaction(SQLiteDB* db);
  virtual ~SQLiteAutoTransaction();
  SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
  SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

  // Begins when this object has not begun already (the constructor does), so
  // for an object built on a live database it is a no-op returning false.
  bool Begin();
  // Ends the transaction, keeping what succeeded in it.
  bool Commit();
  // Undoes everything since the transaction began. Callers that need
  // all-or-nothing writes use this when one step failed.
  bool Rollback();
  bool IsActive() const { return m_active; }

 private:
  SQLiteDB* m_db = nullptr;
  bool m_active = false;
};
