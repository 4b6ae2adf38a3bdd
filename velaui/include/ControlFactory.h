#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MControl.h"

// Creates controls by class name, so pages can be built from lists of
// (class name, id, rectangle, text, visible, enabled). Each control class
// registers itself in its own source file. Two levels know different names:
// dialogs (the paint manager) and containers (panels and tab pages); a name
// its level does not know, or whose class is not registered, gives null.
class ControlFactory {
 public:
  using Creator = std::function<std::unique_ptr<MControl>(MObject* parent, UINT id, CRect rect,
                                                          const std::string& text, int visible, int enabled)>;
  enum class Level { kDialog, kContainer };

  // Registers a class; returns true so it can initialise a static.
  static bool Register(const std::string& className, Creator creator);
  // The same for a class built from (parent, id, rect, text, visible,
  // enabled), the constructor most controls have.
  template <class T>
  static bool Register(const std::string& className) {
    return Register(className, [](MObject* parent, UINT id, CRect rect, const std::string& text, int visible,
                                  int enabled) { return std::make_unique<T>(parent, id, rect, text, visible, enabled); });
  }
  static bool Knows(Level level, const std::string& className);
  static std::unique_ptr<MControl> Create(Level level, const std::string& className, MObject* parent, UINT id,
                                          CRect rect, const std::string& text, int visible, int enabled);
};
