#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/SettingsStore.h"

namespace platform::sim {

// Settings kept in memory, with switches that make keys unusable or writes
// fail, for tests of what the program does when the store misbehaves.
class SimSettingsStore : public SettingsStore {
 public:
  KeyState OpenKey(const std::string& product) override;
  bool CreateKey(const std::string& product) override;
  bool ReadValue(const std::string& product, const std::string& name, std::string& value) override;
  bool WriteValue(const std::string& product, const std::string& name, const std::string& value) override;

  // A key that exists but cannot be opened.
  void SetKeyBroken(const std::string& product, bool broken);
  // Creating keys fails.
  void SetCreateFails(bool fails);
  bool HasKey(const std::string& product);
  // The stored text of a value; empty when missing.
  std::string Value(const std::string& product, const std::string& name);

 private:
  std::mutex m_lock;
  std::map<std::string, std::map<std::string, std::string>> m_keys;
  std::set<std::string> m_broken;
  bool m_createFails = false;
};

}  // namespace platform::sim
