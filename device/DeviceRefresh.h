#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/ModeRecord.h"
#include "device/WorkerCommand.h"

class DeviceLink;
class DeviceStateView;
struct DeviceState;

// Hot-plug event codes, as the device notifications number them.
inline constexpr int kDeviceArrival = 0x8000;
inline constexpr int kDeviceRemoveComplete = 0x8004;
inline constexpr int kInterfaceBroadcast = 5;

// Keeps the device link and the main window in step with the keyboards that
// are plugged in. The view is told only once no lock of the refresh or of
// the link is held. RefreshDevices runs on the device worker; OnDeviceChange
// on the user-interface thread, where it only queues commands and clears
// present marks. The present marks of the mode records are shared between
// the two and change only under this object's lock.
class DeviceRefresh {
 public:
  DeviceRefresh(DeviceLink& link, std::vector<ModeRecord>& modes, DeviceState& state, DeviceStateView& view);

  // Closes and reopens every interface, marks the configured modes that are
  // present and shows the result; queues the firmware check and the page
  // reload when a usable keyboard is there.
  void RefreshDevices();
  // Worker command 1: the first refresh of the run only. True when it ran.
  bool FirstRefresh();
  // An arrival or removal of an interface with this identity (upper-cased
  // here): queues command 2 or 3 when it concerns a configured mode.
  // True when it did (another device, a mouse say, changes nothing).
  bool OnDeviceChange(int event, int broadcastType, const std::string& identity);

  // The present marks, in mode record order.
  std::vector<int> PresentMarks() const;

 private:
  // The refresh itself, with the link locked; what the view is to be told is
  // appended to `told`, in order.
  void Refresh(std::vector<std::function<void()>>& told);

  DeviceLink& m_link;
  std::vector<ModeRecord>& m_modes;
  DeviceState& m_state;
  DeviceStateView& m_view;
  mutable std::mutex m_lock;
  bool m_firstRefreshDone = false;
};
