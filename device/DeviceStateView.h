#pragma once

#include <atomic>
#include <string>

// What the main window knows about the connected keyboard. Written by the
// device refresh on the device worker, read by the worker and the
// user-interface thread.
struct DeviceState {
  std::atomic<bool> anyInterfaceOpen{false};
  std::atomic<bool> configuredModePresent{false};
  std::atomic<int> connectionMode{-1};  // 0, 1, 2, or -1 when none
  // The model the main window shows; decides which page tabs a refresh
  // shows. Kept in step with the loaded model by the main window.
  std::atomic<int> deviceType{201};
};

// What a device refresh changes on the main window. The refresh runs on the
// device worker; the main window carries these changes over to its own
// thread.
class DeviceStateView {
 public:
  virtual ~DeviceStateView() = default;

  // The device list control: all entries back to state 0, or one model's.
  virtual void ResetDeviceStates() = 0;
  virtual void SetDeviceState(int deviceType, int state) = 0;
  // The status line shows language text `number`.
  virtual void SetStatusText(int number) = 0;
  virtual void SetPageTabVisible(int tab, bool visible) = 0;
  virtual void SelectPageTab(int tab) = 0;
  virtual void SetPagesVisible(bool visible) = 0;
  virtual void SetPageFlags(unsigned flags) = 0;
  // The settings page's reset button.
  virtual void SetResetButtonVisible(bool visible) = 0;
  // The device title (language text `number`, 0 = none) and its picture.
  virtual void SetDeviceTitle(int number, const std::string& picture) = 0;
  // Appends a numbered command to the device worker's queue.
  virtual void QueueCommand(int command) = 0;
};
