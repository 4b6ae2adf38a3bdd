#pragma once

#include <string>

namespace platform {
class SettingsStore;
}

// The values that outlive a run ("LCID", "exit_mode", ...) live under the
// product name's key of the settings store. Errors are never reported:
// reads give 0 and writes are dropped.

// Chooses the store every function below uses; null turns them all into
// their failure values. The store must outlive its use. Set at start-up.
void SetSettingsStore(platform::SettingsStore* store);

// The stored language id: 0 when none is stored (the key is created then),
// 1046 when the key cannot be opened or created.
int ReadLanguageId();
void WriteLanguageId(int id);

// A stored value as a number: 0 when missing, not a number, or the key is
// unusable (a missing key is created).
int ReadSetting(const std::string& name);
void WriteSetting(const std::string& name, const std::string& text);
