#pragma once

// Where a control notification of the main window goes. The main window
// looks a notification up here and hands it to the frame or to the page
// that owns the control; a notification that finds no route changes nothing.
enum class Route {
  kNone,
  kSwitchPage,      // tab bar
  kDeviceSelected,  // home page device list
  kClose,           // close button
  kMinimise,
  kWeb,             // web buttons 44 and 45
  kKeyPage,
  kMacroPage,
  kLightingPage,
  kSettingsPage,
};

// First the controls that act on any code (or on a code of their own), in
// table order; then every other control acts only on a click (code 2).
Route RouteOf(unsigned id, unsigned code);
