#pragma once

#include <string>
#include <vector>

#include "RecordingPictureSink.h"
#include "app/ConfigurationRecords.h"
#include "app/ConfigurationView.h"
#include "keyboard_model/KeyboardLayout.h"

// The three keyboard pictures of the main window, each recording what it
// receives.
struct PagePictures {
  RecordingPictureSink keyPage, lightPage, settingsPage;
  std::vector<KeyboardPicture> All() {
    return {{kKeyPage, &keyPage}, {kLightPage, &lightPage}, {kPageTab7, &settingsPage}};
  }
};

// A configuration view that shows nothing.
struct SilentView : ConfigurationView {
  void AddDevice(const std::string&, int, int, int, bool) override {}
  void SetVersionText(const std::string&) override {}
  void SetNoticeText(const std::string&) override {}
  void SetPageTabVisible(int, bool) override {}
  void SetLightSliderMaxima(int, int) override {}
  void SetFirmwareButtonVisible(bool) override {}
  void RegisterDeviceNotifications() override {}
};
