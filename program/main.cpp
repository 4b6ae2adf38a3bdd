// Clavio: configures a USB RGB gaming keyboard.
//
//   Clavio                      run with the keyboards found on this machine
//   Clavio --demo               run with a simulated keyboard, plugged in
//   Clavio --screenshot FILE    draw the main window off-screen after start-up
//          [--page N]           and write it as a PNG; N is the tab (0-4)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "MDC.h"
#include "app/ProductName.h"
#include "app/Configuration.h"
#include "app/ProgramFolders.h"
#include "app/Startup.h"
#include "device/DeviceLink.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "lighting/ScreenColours.h"
#include "update/UpdateChannel.h"
#include "main_window/DemoKeyLine.h"
#include "main_window/KeyboardDlg.h"
#include "session/Session.h"
#include "main_window/PageBuilder.h"
#include "platform/Clock.h"
#include "platform/linux/FileSettingsStore.h"
#include "platform/linux/HidapiBackend.h"
#include "platform/linux/EvdevKeyFilter.h"
#include "platform/linux/EvdevKeyboardRecorder.h"
#include "platform/linux/LinuxUserEnvironment.h"
#include "platform/linux/PkexecAccessSetup.h"
#include "platform/linux/SocketSingleInstance.h"
#include "platform/linux/UdevHotplugMonitor.h"
#include "platform/linux/PulseLoopback.h"
#include "platform/linux/SdBusTrayIcon.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/linux/ZenityFileDialog.h"
#include "platform/linux/UinputVirtualDevice.h"
#include "platform/linux/XdgShell.h"
#include "platform/sim/SimAccessSetup.h"
#include "platform/sim/SimHotplugMonitor.h"
#include "platform/sim/SimKeyFilter.h"
#include "platform/sim/SimKeyboardRecorder.h"
#include "platform/sim/SimKeyboard.h"
#include "platform/sim/SimSingleInstance.h"
#include "platform/sim/SimVirtualDevice.h"

namespace {

struct Options {
  bool demo = false;
  const char* screenshot = nullptr;
  int page = 0;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) {
      options.demo = true;
    } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      options.screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long page = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || page < 0 || page > 4) {
        std::fprintf(stderr, "Clavio: --page takes a tab from 0 to 4\n");
        return false;
      }
      options.page = static_cast<int>(page);
    } else {
      std::fprintf(stderr,
                   "Clavio: unknown option '%s'\nusage: Clavio [--demo] [--screenshot FILE [--page N]]\n", argv[i]);
      return false;
    }
  }
  return true;
}

// The demo plugs in a keyboard of every catalogued model on its cable, as a
// user plugging them in would, so that each model's pages can be tried.
void PlugDemoKeyboard(const Session& session, platform::sim::SimKeyboard& keyboard,
                      platform::sim::SimHotplugMonitor& hotplug) {
  for (const auto& mode : session.Config().Modes()) {
    if (mode.connectionMode != 0) continue;
    const auto vendor = static_cast<uint16_t>(mode.vendorId);
    const auto product = static_cast<uint16_t>(mode.productId);
    keyboard.Plug(vendor, product);
    for (const auto& info : keyboard.InterfacesOf(vendor, product)) {
      hotplug.Deliver(platform::HotplugMonitor::Event::kArrival, platform::CanonicalInterfaceIdentity(info));
    }
  }
}

// The demo keyboard: keys typed into the window are pressed on the simulated
// keyboard, and what reaches the computer for them (the key itself, or the
// function a remapped key performs) shows in the caption bar.
class DemoKeys {
 public:
  DemoKeys(platform::sim::SimKeyFilter& filter, platform::sim::SimVirtualDevice& device,
           platform::sim::SimKeyboard& keyboard, platform::sim::SimKeyboardRecorder& recorder)
      : m_filter(filter), m_recorder(recorder) {
    // What the program sends the simulated keyboard shows too; the keyboard
    // keeps only its newest frames.
    keyboard.SetFrameLimit(1000);
    keyboard.SetFrameObserver([this](const platform::sim::Frame& frame) {
      if (!frame.accepted) return;
      m_line.KeyboardFrame(frame.bytes);
      Show();
    });
    filter.SetPassThroughObserver([this](int keyCode, bool pressed) {
      m_line.SystemKey(keyCode, pressed);
      Show();
    });
    device.SetObserver([this](const platform::sim::SimInput& input) {
      switch (input.kind) {
        case platform::sim::SimInput::kKey: m_line.VirtualKey(input.code, input.pressed); break;
        case platform::sim::SimInput::kMouseButton: m_line.VirtualButton(input.code, input.pressed); break;
        case platform::sim::SimInput::kConsumer: m_line.VirtualConsumer(input.code, input.pressed); break;
      }
      Show();
    });
  }
  ~DemoKeys() { Detach(nullptr); }
  // The keyboard's observer goes before the keyboard does.
  void Release(platform::sim::SimKeyboard& keyboard) { keyboard.SetFrameObserver(nullptr); }

  std::function<void(int, bool)> Keyboard() {
    return [this](int keyCode, bool pressed) {
      // While a macro records, the recorder has the keyboard.
      if (m_recorder.IsRecording()) {
        m_recorder.Press(KeyCodeToLinux(keyCode), pressed, platform::SystemClock().NowMicroseconds());
        return;
      }
      if (pressed) m_line.KeyPressed(keyCode);
      m_filter.PressKey(keyCode, pressed);
      Show();
    };
  }
  void Detach(KeyboardDlg* window) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = window;
  }
  void Attach(KeyboardDlg* window) { Detach(window); }

 private:
  void Show() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_window) m_window->ShowDemoLine(m_line.Text(DialogText(1104)));
  }

  platform::sim::SimKeyFilter& m_filter;
  platform::sim::SimKeyboardRecorder& m_recorder;
  DemoKeyLine m_line;
  std::mutex m_lock;
  KeyboardDlg* m_window = nullptr;
};

bool WriteScreenshot(KeyboardDlg& window, const Options& options) {
  window.Settle();
  window.SelectTab(options.page);
  window.Settle();
  window.InvalidateRect(nullptr, false);
  if (!window.GetPaintManager().OnPaint()) return false;
  MDC* frame = window.GetPaintManager().GetLastFrame();
  return frame && frame->SaveToPng(options.screenshot);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  // A still picture needs no display.
  if (options.screenshot) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  platform::LinuxUserEnvironment environment;
  platform::sim::SimKeyboard simulated(platform::SystemClock());
  platform::HidapiBackend hidapi;
  DeviceLink& link = DeviceLink::Get();
  link.SetBackend(options.demo ? static_cast<platform::HidBackend*>(&simulated) : &hidapi, nullptr);
  platform::FileSettingsStore settings(environment.ConfigHome());
  platform::SocketSingleInstance socketInstance(environment.RuntimeDir());
  // A still picture may be taken while the program runs.
  platform::sim::SimSingleInstance pictureInstance(platform::sim::SimSingleInstance::NewRegistry());
  platform::SingleInstance& instance =
      options.screenshot ? static_cast<platform::SingleInstance&>(pictureInstance) : socketInstance;
  platform::UdevHotplugMonitor udev;
  platform::sim::SimHotplugMonitor simulatedHotplug;
  platform::HotplugMonitor& hotplug =
      options.demo ? static_cast<platform::HotplugMonitor&>(simulatedHotplug) : udev;
  platform::XdgShell shell;
  // Remapped keys: the keyboard's own input devices filtered through evdev
  // and performed on a uinput device; simulated in the demo.
  const std::vector<platform::InputCode> inputCodes = InputCodesOfKeyTable();
  // The window tells the filter its keyboards once it has read the catalogue.
  platform::EvdevKeyFilter evdevFilter(inputCodes, {});
  platform::UinputVirtualDevice uinputDevice(inputCodes);
  platform::sim::SimKeyFilter simulatedFilter;
  platform::sim::SimVirtualDevice simulatedDevice;
  platform::sim::SimAccessSetup simulatedSetup;
  platform::KeyFilterDevice& filter =
      options.demo ? static_cast<platform::KeyFilterDevice&>(simulatedFilter) : evdevFilter;
  platform::VirtualHidDevice& virtualDevice =
      options.demo ? static_cast<platform::VirtualHidDevice&>(simulatedDevice) : uinputDevice;
  // Recording a macro takes the keyboards from evdev; the demo's from the
  // window.
  platform::EvdevKeyboardRecorder evdevRecorder;
  platform::sim::SimKeyboardRecorder simulatedRecorder;
  platform::KeyboardRecorder& recorder =
      options.demo ? static_cast<platform::KeyboardRecorder&>(simulatedRecorder) : evdevRecorder;
  DemoKeys demoKeys(simulatedFilter, simulatedDevice, simulated, simulatedRecorder);
  // The desktop's file dialogs, in the demo too: the files are real.
  platform::ZenityFileDialog files;
  // The screen effect's picture, shrunk to each model's key grid.
  platform::X11ScreenCapture screenCapture;
  ScreenColours screenColours(screenCapture);
  // The music effect hears the default output through the sound server, in
  // the demo too: the sound is real.
  platform::PulseLoopback sound;
  // The icon in the desktop's tray, through the session bus.
  platform::SdBusTrayIcon tray;
  // Updates come from the configured server; CLAVIO_UPDATE_URL and
  // CLAVIO_FIRMWARE_URL name another (a local one, to try an update).
  const char* softwareAddress = std::getenv("CLAVIO_UPDATE_URL");
  const char* firmwareAddress = std::getenv("CLAVIO_FIRMWARE_URL");
  UpdateChannel updates(softwareAddress ? softwareAddress : "", firmwareAddress ? firmwareAddress : "");

  bool failed = false;
  const int result = RunProgram({environment, settings, instance}, [&] {
    platform::PkexecAccessSetup pkexecSetup(SetupHelperPath());
    platform::AccessSetup& setup =
        options.demo ? static_cast<platform::AccessSetup&>(simulatedSetup) : pkexecSetup;
    SessionServices core{link,     hotplug, shell, filter, virtualDevice, setup,
                         recorder, platform::SystemClock(), options.screenshot == nullptr};
    core.sound = &sound;
    // A still picture looks nothing up on the network.
    if (!options.screenshot) core.updates = &updates;
    Session session(core);
    // The screen effect reads the X screen at the pace frames go out.
    session.SetLiveColourSources(nullptr, &screenColours);
    MainWindowServices services{session, instance, shell, files};
    if (options.demo) services.demoKeyboard = demoKeys.Keyboard();
    services.tray = &tray;
    services.environment = &environment;
    services.offerAccessSetup = options.screenshot == nullptr;
    KeyboardDlg window(services);
    demoKeys.Attach(&window);
    if (!window.Open()) {
      std::fprintf(stderr, "Clavio: no window can be opened here (no display? try --screenshot FILE)\n");
      failed = true;
      return;
    }
    if (options.demo) {
      PlugDemoKeyboard(session, simulated, simulatedHotplug);
      window.ShowDemoLine(DialogText(1104) + " " + DialogText(1105));
    }
    if (options.screenshot) {
      failed = !WriteScreenshot(window, options);
      if (failed) std::fprintf(stderr, "Clavio: cannot write %s\n", options.screenshot);
    } else {
      window.ShowModal(SW_SHOW);
    }
    window.Shutdown();
    demoKeys.Detach(nullptr);
    window.DestroyWindow();
  });
  if (result == 0) std::printf("%s is already running; it was asked to come to the front.\n",
                               ProductName().c_str());
  demoKeys.Release(simulated);
  // The link must let go of the simulated keyboard before it goes away.
  link.SetBackend(nullptr, nullptr);
  // 1 is a normal run and 0 the hand-over to a running copy; both are
  // successes for the shell.
  return failed ? 1 : 0;
}
