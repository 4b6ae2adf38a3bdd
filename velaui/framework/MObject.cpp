/*
 * Base defaults: no class names, message hooks that return 0, and IsClass giving 1 only on an
 * exact match with GetClassNameW.
 */
#include "MObject.h"

int MObject::IsClass(const std::string& name) {
  const char* own = GetClassNameW();
  return own && name == own ? 1 : 0;
}

const char* MObject::GetClassNameW() { return nullptr; }

const char* MObject::GetObjectClass() { return nullptr; }

const char* MObject::BaseObjectClassName() { return nullptr; }

LRESULT MObject::OnBaseMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

int MObject::OnControlUpdate(CRect, int, MControl*) { return 0; }
