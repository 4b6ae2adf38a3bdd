#pragma once

#include <string>

#include "MMessages.h"
#include "MTypes.h"

class MControl;

// The root of everything that receives notifications: dialogs and controls.
// A control reports a user action to its parent as (control id, code,
// wParam, lParam) through OnBaseMessage.
class MObject {
 public:
  virtual ~MObject() = default;

  // 1 when GetClassNameW() is exactly `name` (case counts).
  virtual int IsClass(const std::string& name);
  // The class name; null for a plain object.
  virtual const char* GetClassNameW();
  virtual const char* GetObjectClass();
  virtual const char* BaseObjectClassName();
  virtual LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  // A control asks for (part of) itself to be repainted.
  virtual int OnControlUpdate(CRect rect, int redrawCache, MControl* control);
};
