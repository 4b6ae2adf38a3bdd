/*
 * Checks RouteOf, which maps a control id and a notification code to the page or window action
 * that should handle it. Each row of the table gives an id, a code and the expected Route. Many
 * rows sit next to one with Route::kNone, either a neighbouring id or another code for the same
 * control, so both ends of each mapping are fixed. Code 1825 routes to the key page whatever the
 * id, and id 0 routes nowhere.
 */
#include "main_window/Dispatch.h"

#include <gtest/gtest.h>

TEST(Dispatch, NotificationsReachThePageThatOwnsTheControl) {
  const struct {
    unsigned id, code;
    Route route;
  } cases[] = {
      {49, 2, Route::kSwitchPage},     {49, 1, Route::kNone},           // the tab bar acts on a click only
      {56, 1, Route::kDeviceSelected}, {56, 2, Route::kNone},           // the device list on a press only
      {66, 29, Route::kKeyPage},       {67, 5, Route::kKeyPage},        {69, 1, Route::kKeyPage},
      {72, 2, Route::kLightingPage},   {71, 29, Route::kLightingPage},  {116, 27, Route::kLightingPage},
      {116, 2, Route::kNone},          {124, 29, Route::kLightingPage},
      {207, 1, Route::kMacroPage},     {213, 14, Route::kMacroPage},    {223, 29, Route::kMacroPage},
      {223, 2, Route::kNone},          {242, 29, Route::kMacroPage},    {242, 1, Route::kNone},
      {300, 1825, Route::kKeyPage},    {66, 1825, Route::kKeyPage},     // any control may ask for the assignment
      {41, 2, Route::kClose},          {41, 1, Route::kNone},           {42, 2, Route::kMinimise},
      {43, 2, Route::kNone},           {44, 2, Route::kWeb},            {45, 2, Route::kWeb},
      {60, 2, Route::kKeyPage},        {64, 2, Route::kKeyPage},        {65, 2, Route::kNone},
      {75, 2, Route::kLightingPage},   {76, 2, Route::kNone},           {91, 2, Route::kLightingPage},
      {92, 2, Route::kNone},           {110, 2, Route::kLightingPage},  {111, 2, Route::kNone},
      {148, 2, Route::kLightingPage},  {149, 2, Route::kNone},          {157, 2, Route::kNone},
      {158, 2, Route::kLightingPage},  {204, 2, Route::kLightingPage},  {216, 2, Route::kNone},
      {220, 2, Route::kMacroPage},     {234, 2, Route::kNone},          {237, 2, Route::kMacroPage},
      {243, 2, Route::kMacroPage},     {245, 2, Route::kNone},          {249, 2, Route::kSettingsPage},
      {251, 2, Route::kSettingsPage},  {252, 2, Route::kNone},          {0, 2, Route::kNone},
  };
  // The streamed id and code name the failing row; otherwise a failure inside the loop would not
  // show which case broke.
  for (const auto& c : cases) EXPECT_EQ(RouteOf(c.id, c.code), c.route) << "id " << c.id << " code " << c.code;
}
