#pragma once

#include <mutex>
#include <string>

#include "platform/SettingsStore.h"

namespace platform {

// One small text file per product: "<base>/<product>/settings", one
// "name=value" line per value. Writes go to a temporary file that replaces
// the old one only when it was written completely, so a failed write (full
// disk) loses nothing.
class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::string baseFolder);

  KeyState OpenKey(const std::string& product) override;
  bool CreateKey(const std::string& product) override;
  bool ReadValue(const std::string& product, const std::string& name, std::string& value) override;
  bool WriteValue(const std::string& product, const std::string& name, const std::string& value) override;

  // The file that holds the product's values.
  std::string KeyFile(const std::string& product) const;

 private:
  std::string m_base;
  std::mutex m_lock;
};

}  // namespace platform
