/*
 * Keeps settings as a map from product keys to name-value maps, plus a set of keys marked broken,
 * all under one mutex. A broken key still exists, so OpenKey reports it failed rather than
 * missing, and reads and writes on it fail. HasKey and Value ignore the broken mark so tests can
 * inspect what was stored.
 */
#include "platform/sim/SimSettingsStore.h"

namespace platform::sim {

SettingsStore::KeyState SimSettingsStore::OpenKey(const std::string& product) {
  std::lock_guard<std::mutex> guard(m_lock);
  // A missing key is reported before the broken check, so only existing keys can be kFailed.
  if (!m_keys.count(product)) return KeyState::kMissing;
  return m_broken.count(product) ? KeyState::kFailed : KeyState::kOpen;
}

bool SimSettingsStore::CreateKey(const std::string& product) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_createFails) return false;
  // Creates an empty key if missing; an existing key keeps its values, so creating twice succeeds.
  m_keys[product];
  return true;
}

bool SimSettingsStore::ReadValue(const std::string& product, const std::string& name, std::string& value) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = m_keys.find(product);
  if (key == m_keys.end() || m_broken.count(product)) return false;
  auto found = key->second.find(name);
  if (found == key->second.end()) return false;
  value = found->second;
  return true;
}

bool SimSettingsStore::WriteValue(const std::string& product, const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = m_keys.find(product);
  if (key == m_keys.end() || m_broken.count(product)) return false;
  key->second[name] = value;
  return true;
}

void SimSettingsStore::SetKeyBroken(const std::string& product, bool broken) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (broken) {
    // Breaking a key also creates it, so OpenKey gives kFailed and not kMissing.
    m_keys[product];
    m_broken.insert(product);
  } else {
    // Unbreaking leaves the key and its values in place.
    m_broken.erase(product);
  }
}

void SimSettingsStore::SetCreateFails(bool fails) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_createFails = fails;
}

bool SimSettingsStore::HasKey(const std::string& product) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_keys.count(product) != 0;
}

std::string SimSettingsStore::Value(const std::string& product, const std::string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = m_keys.find(product);
  if (key == m_keys.end()) return {};
  auto found = key->second.find(name);
  return found == key->second.end() ? std::string() : found->second;
}

}  // namespace platform::sim
