// Clavio: configures a USB RGB gaming keyboard.
//
//   Clavio            run with the keyboards found on this machine
//   Clavio --demo     run with a simulated keyboard

#include <cstdio>
#include <cstring>
#include <string>

#include "Manager.h"
#include "app/Configuration.h"
#include "app/ConfigurationView.h"
#include "app/LanguageText.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "device/DeviceLink.h"
#include "device/DeviceRefresh.h"
#include "device/DeviceStateView.h"
#include "platform/Clock.h"
#include "platform/linux/FileSettingsStore.h"
#include "platform/linux/HidapiBackend.h"
#include "platform/linux/LinuxUserEnvironment.h"
#include "platform/linux/SocketSingleInstance.h"
#include "platform/sim/SimKeyboard.h"
#include "storage/DataStore.h"

namespace {

struct Options {
  bool demo = false;
};

// Any argument other than "--demo" ends parsing with a usage message, and main then returns 2. A
// repeated "--demo" is accepted.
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
  // Only the model name and device type reach the terminal; the remaining arguments are ignored.
  void AddDevice(const std::string& name, int, int, int deviceType, bool) override {
    std::printf("  keyboard model: %s (device type %d)\n", name.c_str(), deviceType);
  }
  void SetVersionText(const std::string& text) override { std::printf("  %s\n", text.c_str()); }
  void SetNoticeText(const std::string& text) override { std::printf("  %s\n", text.c_str()); }
  // Calls that only shape the window do nothing on the terminal.
  void SetPageTabVisible(int, bool) override {}
  void SetLightSliderMaxima(int, int) override {}
  void SetFirmwareButtonVisible(bool) override {}
  void RegisterDeviceNotifications() override {}
};

class TerminalDeviceView : public DeviceStateView {
 public:
  void ResetDeviceStates() override {}
  void SetDeviceState(int deviceType, int state) override {
    std::printf("  model %d: %s\n", deviceType, state ? "connected" : "not connected");
  }
  void SetStatusText(int number) override { std::printf("  status text %d\n", number); }
  void SetPageTabVisible(int, bool) override {}
  void SelectPageTab(int) override {}
  void SetPagesVisible(bool) override {}
  void SetPageFlags(unsigned) override {}
  void SetResetButtonVisible(bool) override {}
  void SetDeviceTitle(int, const std::string&) override {}
  void QueueCommand(int command) override { std::printf("  device worker command %d queued\n", command); }
};

// The order matters here. The configuration is read first, so its connection modes exist. The demo
// then plugs in the first mode's ids before FirstRefresh, so the refresh finds the simulated
// keyboard. The local view, state and refresh all end with this call.
void ShowStartupSummary(bool demo, platform::sim::SimKeyboard& simulated) {
  std::printf("%s%s\n", Manager::GetDeviceName().c_str(), demo ? " (demo: simulated keyboard)" : "");
  std::printf("  language %d, data folder %s\n", GetLanguageId(), GetDataFolder().c_str());
  TerminalView view;
  DeviceLink& link = DeviceLink::Get();
  // The callback opens the database for the named model inside the data folder, prints whether it
  // opened, and hands that result back to the configuration.
  Configuration configuration(GetProgramFolder(), view, link.Catalogue(), [](const std::string& model) {
    const bool opened = GetDataStore().OpenStore(GetDataFolder(), model);
    std::printf("  database %s: %s\n", GetDataStore().DatabasePath().c_str(), opened ? "open" : "cannot be opened");
    return opened;
  });
  configuration.ReadConfiguration();
  std::printf("  %zu connection modes catalogued; model %d has %zu light effects\n", link.Catalogue().Size(),
              configuration.Model().deviceType, configuration.Model().lightModes.size());

  // The demo plugs in the cable mode of the first model.
  if (demo && !configuration.Modes().empty()) {
    const ModeRecord& mode = configuration.Modes().front();
    // Converting to uint16_t keeps the low 16 bits of each id.
    simulated.Plug(static_cast<uint16_t>(mode.vendorId), static_cast<uint16_t>(mode.productId));
  }
  DeviceState state;
  TerminalDeviceView deviceView;
  // The refresh takes the link, modes, state and view it is given; all of them outlive it within
  // this function.
  DeviceRefresh refresh(link, configuration.Modes(), state, deviceView);
  refresh.FirstRefresh();
  std::printf("  %zu keyboard interface(s) open, connection mode %d\n", link.GetEntries().size(),
              state.connectionMode.load());
}

}  // namespace

// Exits with 2 for a bad option and 0 for every run that started.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  platform::LinuxUserEnvironment environment;
  // The simulated keyboard is built even without --demo, because the summary takes it by
  // reference.
  platform::sim::SimKeyboard simulated(platform::SystemClock());
  platform::HidapiBackend hidapi;
  // The cast gives both branches of the conditional the common type HidBackend*.
  DeviceLink::Get().SetBackend(options.demo ? static_cast<platform::HidBackend*>(&simulated) : &hidapi, nullptr);
  platform::FileSettingsStore settings(environment.ConfigHome());
  platform::SocketSingleInstance instance(environment.RuntimeDir());

  // A result of 0 means another copy was running, and then the summary never runs.
  const int result = RunProgram({environment, settings, instance}, [&] { ShowStartupSummary(options.demo, simulated); });
  if (result == 0) std::printf("%s is already running; it was asked to come to the front.\n",
                               Manager::GetDeviceName().c_str());
  // The link must let go of the simulated keyboard before it goes away.
  DeviceLink::Get().SetBackend(nullptr, nullptr);
  // 1 is a normal run and 0 the hand-over to a running copy; both are
  // successes for the shell.
  return 0;
}
