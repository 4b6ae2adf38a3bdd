#pragma once

#include <string>

namespace platform {

// The per-user store of the few settings that outlive a run, one key per
// product, each value a short text. Implementations are safe to call from
// any thread.
class SettingsStore {
 public:
  enum class KeyState {
    kOpen,     // the key exists and can be read and written
    kMissing,  // there is no key for this product yet
    kFailed,   // the key exists but cannot be used (permissions, I/O)
  };

  virtual ~SettingsStore() = default;

  virtual KeyState OpenKey(const std::string& product) = 0;
  // Creates the (empty) key. True when it exists afterwards.
  virtual bool CreateKey(const std::string& product) = 0;
  // False when the key or the value is missing or cannot be read.
  virtual bool ReadValue(const std::string& product, const std::string& name, std::string& value) = 0;
  // False when the key cannot be opened or the value not written; a failed
  // write leaves the stored values as they were.
  virtual bool WriteValue(const std::string& product, const std::string& name, const std::string& value) = 0;
};

}  // namespace platform
