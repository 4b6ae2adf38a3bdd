#include "app/Startup.h"

#include "app/ProductName.h"
#include "app/Configuration.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/StoredSettings.h"
#include "platform/SingleInstance.h"
#include "platform/UserEnvironment.h"

int RunProgram(StartupServices services, const std::function<void()>& runMainWindow) {
  SetProgramFolder(ProgramFolderFromModulePath(services.environment.ProgramFile()));
  ReadProductName(GetProgramFolder());
  const std::string product = ProductName();

  // When no claim can be made at all the program runs anyway: refusing to
  // start would be worse than a second copy.
  if (services.instance.Acquire(product) == platform::SingleInstance::Claim::kAlreadyRunning) {
    services.instance.ActivateRunning(product);
    return 0;
  }

  SetSettingsStore(&services.settings);
  DecideLanguageId(services.environment.UserUiLanguage());
  SetDataFolder(DataFolderFor(services.environment.DataHome(), product));
  // A folder that cannot be made is not fatal: the database reports its own
  // failure and the program runs without stored data.
  EnsureDirectory(GetDataFolder() + "db");

  if (runMainWindow) runMainWindow();
  return 1;
}
