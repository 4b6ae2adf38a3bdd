#pragma once

#include <string>

#include "app/ConfigurationView.h"

// A main window that shows nothing of what reading the configuration tells
// it; for tests and fuzzing that look only at the records.
struct SilentConfigurationView : ConfigurationView {
  void AddDevice(const std::string&, int, int, int, bool) override {}
  void SetVersionText(const std::string&) override {}
  void SetNoticeText(const std::string&) override {}
  void SetPageTabVisible(int, bool) override {}
  void SetLightSliderMaxima(int, int) override {}
  void SetFirmwareButtonVisible(bool) override {}
  void RegisterDeviceNotifications() override {}
};
