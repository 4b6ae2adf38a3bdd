/*
 * Routes every read and write through one atomic store pointer to the key named by the current
 * product name. Reads open that key and create it when it is missing. A key created just now gives
 * 0, meaning nothing is stored. A key that can neither be opened nor created gives 0, or 1046 for
 * the language. Writes go only to a key that opens and never create one.
 */
#include "app/StoredSettings.h"

#include <atomic>

#include "app/ProductName.h"
#include "base/NumberText.h"
#include "platform/SettingsStore.h"

namespace {

using platform::SettingsStore;

// Atomic, so SetSettingsStore may race readers on other threads without a lock; the pointer is not
// owned here.
std::atomic<SettingsStore*> g_store{nullptr};

constexpr int kFallbackLanguageId = 1046;
// Values are read into a buffer of this many bytes, terminator included; a
// longer value does not fit and reads as missing.
constexpr size_t kValueBufferBytes = 255;

enum class Opened { kYes, kCreated, kNotCreated, kFailed };

// Tells a key created just now apart from one that opened, since only the first is known to hold
// no values.
Opened OpenOrCreate(SettingsStore& store, const std::string& product) {
  switch (store.OpenKey(product)) {
    case SettingsStore::KeyState::kOpen:
      return Opened::kYes;
    case SettingsStore::KeyState::kMissing:
      return store.CreateKey(product) ? Opened::kCreated : Opened::kNotCreated;
    case SettingsStore::KeyState::kFailed:
      break;
  }
  return Opened::kFailed;
}

int ReadNumber(SettingsStore& store, const std::string& product, const std::string& name) {
  std::string text;
  // A value of 255 or more characters reads as 0, the same as an absent one.
  if (!store.ReadValue(product, name, text) || text.size() >= kValueBufferBytes) return 0;
  return DecimalValue(text);
}

void Write(const std::string& name, const std::string& text) {
  SettingsStore* store = g_store.load();
  if (!store) return;
  const std::string product = ProductName();
  // A missing key drops the write; only the readers create the key.
  if (store->OpenKey(product) != SettingsStore::KeyState::kOpen) return;
  store->WriteValue(product, name, text);
}

}  // namespace

void SetSettingsStore(SettingsStore* store) { g_store.store(store); }

int ReadLanguageId() {
  SettingsStore* store = g_store.load();
  if (!store) return kFallbackLanguageId;
  const std::string product = ProductName();
  switch (OpenOrCreate(*store, product)) {
    case Opened::kYes:
      return ReadNumber(*store, product, "LCID");
    case Opened::kCreated:
      // A key created just now is empty, so "none stored" is reported without reading.
      return 0;
    case Opened::kNotCreated:
    case Opened::kFailed:
      break;
  }
  return kFallbackLanguageId;
}

void WriteLanguageId(int id) { Write("LCID", std::to_string(id)); }

int ReadSetting(const std::string& name) {
  SettingsStore* store = g_store.load();
  if (!store) return 0;
  const std::string product = ProductName();
  // A key created just now also gives 0, like a failure.
  if (OpenOrCreate(*store, product) != Opened::kYes) return 0;
  return ReadNumber(*store, product, name);
}

void WriteSetting(const std::string& name, const std::string& text) { Write(name, text); }
