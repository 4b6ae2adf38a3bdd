// Clavio: configures a USB RGB gaming keyboard.
//
//   Clavio            run with the keyboards found on this machine
//   Clavio --demo     run with a simulated keyboard and simulated drivers

#include <cstdio>
#include <cstring>
#include <string>

#include "Manager.h"
#include "app/Configuration.h"
#include "app/ConfigurationView.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "device/DeviceCatalogue.h"
#include "platform/linux/FileSettingsStore.h"
#include "platform/linux/LinuxUserEnvironment.h"
#include "platform/linux/SocketSingleInstance.h"

namespace {

struct Options {
  bool demo = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) {
      options.demo = true;
    } else {
      std::fprintf(stderr, "Clavio: unknown option '%s'\nusage: Clavio [--demo]\n", argv[i]);
      return false;
    }
  }
  return true;
}

// Until the main window exists the program reports on the terminal what it
// read at start-up.
class TerminalView : public ConfigurationView {
 public:
  void AddDevice(const std::string& name, int, int, int deviceType, bool) override {
    std::printf("  keyboard model: %s (device type %d)\n", name.c_str(), deviceType);
  }
  void SetVersionText(const std::string& text) override { std::printf("  %s\n", text.c_str()); }
  void SetNoticeText(const std::string& text) override { std::printf("  %s\n", text.c_str()); }
  void SetPageTabVisible(int, bool) override {}
  void SetLightSliderMaxima(int, int) override {}
  void SetFirmwareButtonVisible(bool) override {}
  void RegisterDeviceNotifications() override {}
};

void ShowStartupSummary(bool demo) {
  std::printf("%s%s\n", Manager::GetDeviceName().c_str(), demo ? " (demo: simulated keyboard)" : "");
  std::printf("  language %d, data folder %s\n", GetLanguageId(), GetDataFolder().c_str());
  TerminalView view;
  DeviceCatalogue catalogue;
  Configuration configuration(GetProgramFolder(), view, catalogue, nullptr);
  configuration.ReadConfiguration();
  std::printf("  %zu connection modes catalogued; model %d has %zu light effects\n", catalogue.Size(),
              configuration.Model().deviceType, configuration.Model().lightModes.size());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  platform::LinuxUserEnvironment environment;
  platform::FileSettingsStore settings(environment.ConfigHome());
  platform::SocketSingleInstance instance(environment.RuntimeDir());

  const int result = RunProgram({environment, settings, instance}, [&] { ShowStartupSummary(options.demo); });
  if (result == 0) std::printf("%s is already running; it was asked to come to the front.\n",
                               Manager::GetDeviceName().c_str());
  // 1 is a normal run and 0 the hand-over to a running copy; both are
  // successes for the shell.
  return 0;
}
