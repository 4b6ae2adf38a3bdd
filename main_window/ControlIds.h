#pragma once

// Control ids of the main window. The frame and the home page are the main
// window's own; each other page names its controls in its own file, in the
// ranges below.

enum FrameControl : unsigned {
  kIdBackground = 30,
  kIdBorderLeft = 31,
  kIdBorderTop = 32,
  kIdBorderRight = 33,
  kIdBorderBottom = 34,
  kIdFrameArea = 35,
  kIdCaption = 36,
  kIdLogo = 37,
  kIdTitle = 38,
  kIdPageTitle = 39,
  kIdPageIcon = 40,
  kIdClose = 41,
  kIdMinimise = 42,
  kIdDemoLine = 43,  // demo mode: what the simulated keyboard last produced
  kIdWeb = 44,
  kIdWeb2 = 45,
  kIdBattery = 46,
  kIdConnectionMode = 47,
  kIdTabArea = 48,
  kIdTabBar = 49,
  kIdHomePage = 50,
  kIdKeyPage = 51,
  kIdMacroPage = 52,
  kIdLightPage = 53,
  kIdSettingsPage = 54,
};

enum HomeControl : unsigned {
  kIdHomeText = 55,
  kIdDeviceList = 56,
  kIdStatusLeft = 57,
  kIdStatusLine = 58,
};

// Tab ids: the index of a tab is its position; its id names the page.
enum TabId : int {
  kTabHome = 0,
  kTabKeys = 1,
  kTabMacros = 2,
  kTabLighting = 3,
  kTabAdvanced = 4,  // no tab of this program carries it
  kTabSettings = 5,
};

// Private messages of the main window.
enum MainWindowMessage : unsigned {
  kMsgTrayCallback = 0x400 + 666,     // 1690
  kMsgEndNow = 0x400 + 667,           // 1691, with wParam kEndNowCode
  kMsgKeyMenuResult = 0x400 + 801,    // 1825
  kMsgMacroMenuResult = 0x400 + 803,  // 1827
  kMsgLanguageChanged = 0x400 + 998,  // 2022
  // Work another thread hands to the window's thread (hot-plug, the worker's
  // view changes, a second start asking for the front).
  kMsgRunQueuedWork = 0x400 + 700,
};
inline constexpr unsigned kEndNowCode = 610;
