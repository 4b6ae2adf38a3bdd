#pragma once

#include <functional>

namespace platform {
class SettingsStore;
class SingleInstance;
class UserEnvironment;
}  // namespace platform

// The operating-system services start-up needs; owned by the caller and
// alive for the whole run.
struct StartupServices {
  platform::UserEnvironment& environment;
  platform::SettingsStore& settings;
  platform::SingleInstance& instance;
};

// The program's start, in order: the product name from config.xml, one
// instance per user (a later start asks the first to come to the front and
// ends), the language, the data folder with its "db" folder, then
// `runMainWindow`, which returns when the main window has closed.
// Returns 1 after a normal run and 0 when another instance was running.
int RunProgram(StartupServices services, const std::function<void()>& runMainWindow);
