#include "main_window/Dispatch.h"

namespace {

constexpr unsigned kAnyCode = ~0u;
constexpr unsigned kAnyId = ~0u;
constexpr unsigned kClick = 2;
// The chooser's "assign the checked item" request, which any control may send.
constexpr unsigned kAssignCheckedItem = 1825;

struct FixedRoute {
  unsigned firstId, lastId;
  unsigned code;
  Route route;
};

// Controls that act on any code or on a code of their own, in order: the
// first row that matches wins.
constexpr FixedRoute kFixedRoutes[] = {
    {49, 49, kClick, Route::kSwitchPage},
    {56, 56, 1, Route::kDeviceSelected},
    {66, 66, kAnyCode, Route::kKeyPage},       // profile list
    {67, 67, kAnyCode, Route::kKeyPage},       // key page keyboard picture
    {69, 69, kAnyCode, Route::kKeyPage},       // key-function chooser
    {72, 72, kAnyCode, Route::kLightingPage},  // lighting page keyboard picture
    {116, 116, 27, Route::kLightingPage},      // colour wheel
    {123, 125, kAnyCode, Route::kLightingPage},
    {207, 207, kAnyCode, Route::kMacroPage},  // macro list
    {kAnyId, kAnyId, kAssignCheckedItem, Route::kKeyPage},
    {71, 71, kAnyCode, Route::kLightingPage},  // light effect list
    {213, 213, kAnyCode, Route::kMacroPage},   // single-key capture field
    {223, 223, 29, Route::kMacroPage},         // play count
    {242, 242, 29, Route::kMacroPage},         // record list delay edited
};

// Every other control acts on a click only.
constexpr FixedRoute kClickRoutes[] = {
    {41, 41, kClick, Route::kClose},
    {42, 42, kClick, Route::kMinimise},
    {44, 45, kClick, Route::kWeb},
    {60, 64, kClick, Route::kKeyPage},
    {75, 75, kClick, Route::kLightingPage},
    {77, 77, kClick, Route::kLightingPage},
    {79, 82, kClick, Route::kLightingPage},
    {84, 91, kClick, Route::kLightingPage},
    {93, 100, kClick, Route::kLightingPage},
    {102, 110, kClick, Route::kLightingPage},
    {113, 113, kClick, Route::kLightingPage},
    {120, 122, kClick, Route::kLightingPage},
    {126, 134, kClick, Route::kLightingPage},
    {136, 136, kClick, Route::kLightingPage},
    {138, 138, kClick, Route::kLightingPage},
    {140, 140, kClick, Route::kLightingPage},
    {142, 142, kClick, Route::kLightingPage},
    {144, 144, kClick, Route::kLightingPage},
    {146, 146, kClick, Route::kLightingPage},
    {148, 148, kClick, Route::kLightingPage},
    {150, 156, kClick, Route::kLightingPage},
    {158, 204, kClick, Route::kLightingPage},
    {210, 212, kClick, Route::kMacroPage},
    {217, 222, kClick, Route::kMacroPage},
    {225, 227, kClick, Route::kMacroPage},
    {230, 231, kClick, Route::kMacroPage},
    {235, 237, kClick, Route::kMacroPage},
    {243, 243, kClick, Route::kMacroPage},
    {246, 251, kClick, Route::kSettingsPage},
};

bool Matches(const FixedRoute& row, unsigned id, unsigned code) {
  const bool idMatches = row.firstId == kAnyId || (id >= row.firstId && id <= row.lastId);
  return idMatches && (row.code == kAnyCode || row.code == code);
}

}  // namespace

Route RouteOf(unsigned id, unsigned code) {
  for (const FixedRoute& row : kFixedRoutes) {
    if (Matches(row, id, code)) return row.route;
  }
  if (code != kClick) return Route::kNone;
  for (const FixedRoute& row : kClickRoutes) {
    if (Matches(row, id, code)) return row.route;
  }
  return Route::kNone;
}
