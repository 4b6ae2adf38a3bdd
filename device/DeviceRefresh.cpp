/*
 * Rebuilds the link's view of the keyboards and reports the result to the main window.
 * RefreshDevices holds the link lock for all of Refresh, which closes and re-enumerates the
 * interfaces, marks the present mode records and decides what the window shows. Those decisions
 * are collected as closures and run only after the lock is released. OnDeviceChange handles
 * hot-plug notifications by matching the upper-cased identity against each mode's interface text
 * and queuing an arrival or removal command. Both paths touch the present marks only under m_lock.
 */
#include "device/DeviceRefresh.h"

#include <cctype>

#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/DeviceStateView.h"
#include "platform/HidBackend.h"

namespace {

constexpr int kTextConnected = 60;
constexpr int kTextNoKeyboard = 61;
constexpr int kTextKeyboardTitle = 51;
constexpr char kKeyboardPicture[] = "icon/icon_keyboard.png";
constexpr unsigned kFeatureModelPageFlags = 0x47;

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsBluetoothLe(const std::string& identity) {
  return identity.find(platform::kBluetoothLeHidService) != std::string::npos;
}

}  // namespace

DeviceRefresh::DeviceRefresh(DeviceLink& link, std::vector<ModeRecord>& modes, DeviceState& state,
                             DeviceStateView& view)
    : m_link(link), m_modes(modes), m_state(state), m_view(view) {}

bool DeviceRefresh::FirstRefresh() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The flag is tested and set under one lock, so two simultaneous callers cannot both run the
    // first refresh; the refresh itself runs outside m_lock.
    if (m_firstRefreshDone) return false;
    m_firstRefreshDone = true;
  }
  RefreshDevices();
  return true;
}

void DeviceRefresh::RefreshDevices() {
  // What the view is told waits until every lock here is released: the view
  // hands it on to other threads, which may be waiting for the link.
  std::vector<std::function<void()>> told;
  {
    // Commands from other threads must not run while the interfaces are
    // closed and opened again.
    auto linkLock = m_link.Lock();
    Refresh(told);
  }
  for (const auto& call : told) call();
}

void DeviceRefresh::Refresh(std::vector<std::function<void()>>& told) {
  auto tell = [&](std::function<void()> call) { told.push_back(std::move(call)); };
  m_state.configuredModePresent = false;
  m_link.CloseAll();
  m_link.Enumerate();
  m_link.SetOpen(true);
  // Selecting type 0 makes GetEntries return the entries of every model; the shown model is
  // selected further down.
  m_link.SelectDeviceType(0);

  const std::vector<DeviceEntry> entries = m_link.GetEntries();
  tell([this] { m_view.ResetDeviceStates(); });
  bool present = false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (ModeRecord& mode : m_modes) {
      // Refresh only ever sets marks; a mode whose keyboard has gone keeps its mark until
      // OnDeviceChange clears it.
      if (m_link.FindEntry(mode.vendorId, mode.productId, mode.productName, mode.connectionMode) == -1) continue;
      present = true;
      mode.present = 1;
      // The device type is captured by value because the closure runs after this loop and the lock
      // have ended.
      tell([this, type = mode.deviceType] { m_view.SetDeviceState(type, 1); });
    }
  }
  m_state.configuredModePresent = present;
  m_state.anyInterfaceOpen = !entries.empty();

  if (entries.empty()) {
    tell([this] {
      m_view.SetStatusText(kTextNoKeyboard);
      m_view.SetPagesVisible(false);
      m_view.SelectPageTab(0);
      m_view.SetDeviceTitle(0, "");
    });
    return;
  }

  // The model the main window shows: 201 at start, the chosen one after a
  // switch in the device list.
  const int deviceType = m_state.deviceType;
  m_link.SelectDeviceType(deviceType);
  // The result is -1 when no entry of the shown type is open, and throughReceiver is then false.
  const int connectionMode = m_link.GetConnectionMode();
  m_state.connectionMode = connectionMode;
  tell([this] { m_view.SetStatusText(kTextConnected); });
  const bool throughReceiver = connectionMode == 1 || connectionMode == 2;
  // Example: type 150 gives output reports and tab 1; type 201 gives feature reports with the page
  // flags; type 300 leaves the tabs untouched.
  const CommandFamily family = FamilyOf(deviceType);
  if (family != CommandFamily::kNone) {
    tell([this] {
      for (int tab = 1; tab <= 4; ++tab) m_view.SetPageTabVisible(tab, true);
    });
    if (family == CommandFamily::kOutputReports) {
      tell([this] { m_view.SelectPageTab(1); });
    } else {
      tell([this, throughReceiver] {
        m_view.SetPageFlags(kFeatureModelPageFlags);
        m_view.SelectPageTab(throughReceiver ? 0 : 1);
        m_view.SetResetButtonVisible(true);
      });
    }
  }
  // A receiver connection with no configured mode present is shown the same way as no keyboard at
  // all.
  if (throughReceiver && !present) {
    tell([this] {
      m_view.SetStatusText(kTextNoKeyboard);
      m_view.SetPagesVisible(false);
      m_view.SelectPageTab(0);
    });
    return;
  }
  tell([this] {
    m_view.SetPagesVisible(true);
    m_view.SetDeviceTitle(kTextKeyboardTitle, kKeyboardPicture);
    // The firmware check and page reload are queued only on this last path.
    m_view.QueueCommand(kFirmwareCheckCommand);
    m_view.QueueCommand(kReloadPagesCommand);
  });
}

bool DeviceRefresh::OnDeviceChange(int event, int broadcastType, const std::string& identity) {
  // Any other event or broadcast type is ignored and reports false.
  if ((event != kDeviceArrival && event != kDeviceRemoveComplete) || broadcastType != kInterfaceBroadcast) return false;
  const std::string path = UpperCase(identity);
  int command = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (ModeRecord& mode : m_modes) {
      // On removal, modes not marked present are skipped, so a second removal of the same
      // interface queues nothing.
      if (event == kDeviceRemoveComplete && !mode.present) continue;
      // This is reached only for a mode that passes the removal check, and a Bluetooth LE identity
      // then ends the whole call with nothing queued.
      if (IsBluetoothLe(path)) return false;
      if (path.find(mode.interfaceText) == std::string::npos) continue;
      if (event == kDeviceArrival) {
        command = kArrivalCommand;
      } else {
        mode.present = 0;
        command = kRemovalCommand;
      }
      // The first matching mode decides the command.
      break;
    }
  }
  if (command == 0) return false;
  // The command is queued after m_lock is released.
  m_view.QueueCommand(command);
  return true;
}

std::vector<int> DeviceRefresh::PresentMarks() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> marks;
  for (const ModeRecord& mode : m_modes) marks.push_back(mode.present);
  return marks;
}
