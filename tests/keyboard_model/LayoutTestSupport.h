#pragma once

#include <string>
#include <vector>

#include "RecordingPictureSink.h"
#include "keyboard_model/ModelState.h"
#include "support/SilentConfigurationView.h"
#include "keyboard_model/KeyboardLayout.h"

// The three keyboard pictures of the main window, each recording what it
// receives.
struct PagePictures {
  RecordingPictureSink keyPage, lightPage, settingsPage;
  std::vector<KeyboardPicture> All() {
    return {{kKeyPage, &keyPage}, {kLightPage, &lightPage}, {kPageTab7, &settingsPage}};
  }
};

using SilentView = SilentConfigurationView;
