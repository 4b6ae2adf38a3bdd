#pragma once

#include <string>

// What reading the configuration shows on the main window. The main window
// implements it; every call comes on the user-interface thread.
class ConfigurationView {
 public:
  virtual ~ConfigurationView() = default;

  // Appends a model to the device list control.
  virtual void AddDevice(const std::string& name, int value1, int value2, int deviceType, bool flag) = 0;
  // The version label ("Ver: 1.0.3") and the notice label.
  virtual void SetVersionText(const std::string& text) = 0;
  virtual void SetNoticeText(const std::string& text) = 0;
  // Shows or hides one of the page tabs (1 key page, 2 macro page, 3 light
  // page, 7).
  virtual void SetPageTabVisible(int tab, bool visible) = 0;
  // Maxima of the light page's brightness and speed sliders.
  virtual void SetLightSliderMaxima(int brightnessMax, int speedMax) = 0;
  virtual void SetFirmwareButtonVisible(bool visible) = 0;
  // Starts following keyboard arrival and removal.
  virtual void RegisterDeviceNotifications() = 0;
};
