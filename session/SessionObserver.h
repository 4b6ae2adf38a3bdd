#pragma once

#include <string>
#include <vector>

#include "lighting/LiveFrame.h"

// What a running session tells its front ends (the window, later the bus
// service). Calls come on the session's threads (the device worker, the
// hot-plug monitor, the key filter's, the update thread) and on the thread
// that asked for a change; a front end moves them onto its own thread and
// never calls back into the session from inside a call. Every method has an
// empty default so a front end overrides only what it shows.
class SessionObserver {
 public:
  virtual ~SessionObserver() = default;

  // --- The configuration as it is read: a catalogued model for the device
  // list, the version and notice lines, and the loaded model's slider maxima
  // (0: the model file names none). Called on the thread that starts the
  // session or switches the model.
  virtual void ModelAdded(const std::string& name, int deviceType) { (void)name, (void)deviceType; }
  virtual void VersionText(const std::string& text) { (void)text; }
  virtual void NoticeText(const std::string& text) { (void)text; }
  virtual void LightSliderMaxima(int brightnessMax, int speedMax) { (void)brightnessMax, (void)speedMax; }
  // Whether the model offers a firmware update at all (a version and a tool).
  virtual void FirmwareUpdateOffered(bool offered) { (void)offered; }

  // --- Keyboards: what a device refresh found, as the device list and the
  // page tabs show it.
  virtual void DeviceListReset() {}
  virtual void DeviceStateChanged(int deviceType, int state) { (void)deviceType, (void)state; }
  // The home page's status line shows language text `number`.
  virtual void StatusTextChanged(int number) { (void)number; }
  virtual void PageTabChanged(int tab, bool visible) { (void)tab, (void)visible; }
  virtual void PageTabSelected(int tab) { (void)tab; }
  virtual void PagesVisibleChanged(bool visible) { (void)visible; }
  virtual void PageFlagsChanged(unsigned flags) { (void)flags; }
  // The device title (language text `number`, 0 = none) and its picture.
  virtual void DeviceTitleChanged(int number, const std::string& picture) { (void)number, (void)picture; }
  // A keyboard interface arrived or went, before the refresh that follows:
  // what was asked about the keyboard that was there makes no sense now.
  virtual void KeyboardArrivedOrLeft() {}

  // --- The model and its stored data: the model shown was loaded (a switch,
  // the defaults restored, a keyboard found), so every page reads it again.
  virtual void ModelLoaded(int deviceType) { (void)deviceType; }
  // The profile in force changed (a switch-profile key, a bus call).
  virtual void ProfileChanged(int profileId) { (void)profileId; }

  // --- Device commands: one runs (busy) or ended; one was dropped because
  // its keyboard is not there.
  virtual void DeviceCommandBusy(bool busy, int command) { (void)busy, (void)command; }
  virtual void DeviceCommandDropped(int command) { (void)command; }

  // --- Live effects: the keys' colours of a frame that differs from the
  // last, why there are none (empty: there are again), and the loudness
  // picture of keyboards that run their own music effect.
  virtual void LiveFrameShown(const std::vector<KeyColour>& keys) { (void)keys; }
  virtual void LiveProblem(const std::string& problem) { (void)problem; }
  virtual void MusicLevelShown() {}

  // --- Updates: one is offered (status 1), a download moves (percent; -1
  // when it ended), the one the user asked for failed, and the installer
  // started, so the program ends.
  virtual void UpdateOffered(bool software, int status) { (void)software, (void)status; }
  virtual void UpdateProgress(bool software, int percent) { (void)software, (void)percent; }
  virtual void UpdateFailed(bool software, const std::string& reason) { (void)software, (void)reason; }
  virtual void ExitRequested() {}

  // --- Remapping: whether remapped keys work, and when they do not, what
  // is missing in words a user can act on.
  virtual void RemappingAvailability(bool available, const std::string& detail) { (void)available, (void)detail; }
};
