/*
 * Builds controls by class name. A name must be known at the requested level and also have a
 * registered creator, or Create returns null. Register calls may run in static initializers of
 * other files, so the map sits in a function-local static that is built on first use. A mutex
 * guards it.
 */
#include "ControlFactory.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// The names each level knows, in the order they are looked up.
constexpr const char* kDialogNames[] = {
    "CArea",        "MText",        "MPicture",      "CPhotoFrame",  "CSliderPicture", "CGifPicture",
    "MProgress",    "MSlider",      "MLevelCtrl",    "MButton",      "CImageButton",   "CTextButton",
    "CCheckButton", "CRadioButton", "CColorButton",  "MSpinButton",  "CSpinButton",    "CSwitchButton",
    "CIconButton",  "CTimerButton", "CHelpButton",   "MEdit",        "MRichEdit",      "MEditEx",
    "MComboBox",    "MTabCtrl",     "MTabLayout",    "MListBox",     "MPalette",       "CColorPalette",
    "CColorSelect", "CirclePalette", "CComboBoxList", "MenuItem",    "KeyboardCtrl",   "CDeviceCtrl",
    "BatteryCtrl",
};
constexpr const char* kContainerOnlyNames[] = {"KeyFuncControl", "DListBox", "CRecordList", "UpgradeButton",
                                               "DownloadButton"};
constexpr const char* kDialogOnlyNames[] = {"CComboBoxList", "BatteryCtrl"};

struct Registry {
  std::mutex lock;
  std::map<std::string, ControlFactory::Creator> creators;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

template <size_t N>
bool In(const char* const (&names)[N], const std::string& name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

bool ControlFactory::Register(const std::string& className, Creator creator) {
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  // Registering a name again replaces its creator.
  TheRegistry().creators[className] = std::move(creator);
  return true;
}

bool ControlFactory::Knows(Level level, const std::string& className) {
  if (className.empty()) return false;
  if (level == Level::kDialog) return In(kDialogNames, className);
  // Non-dialog levels take the dialog names minus the dialog-only ones, plus the container-only
  // ones. So "MButton" is known at both levels, "BatteryCtrl" only at dialog level, and
  // "UpgradeButton" only at the other.
  return (In(kDialogNames, className) && !In(kDialogOnlyNames, className)) || In(kContainerOnlyNames, className);
}

std::unique_ptr<MControl> ControlFactory::Create(Level level, const std::string& className, MObject* parent, UINT id,
                                                 CRect rect, const std::string& text, int visible, int enabled) {
  if (!Knows(level, className)) return nullptr;
  // The creator is copied out so that it runs with the lock released; a creator that called
  // Register would otherwise block on the non-recursive mutex.
  Creator creator;
  {
    std::lock_guard<std::mutex> guard(TheRegistry().lock);
    auto found = TheRegistry().creators.find(className);
    if (found == TheRegistry().creators.end()) return nullptr;
    creator = found->second;
  }
  return creator(parent, id, rect, text, visible, enabled);
}
