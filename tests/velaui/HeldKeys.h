#pragma once

// Keys held down for a test. While a HeldKeys lives it stands in front of the
// window services in effect: the keys it holds read as held to everything
// that asks (controls, the paint manager, the library's message loop), every
// other question goes on to the services behind it. Holders nest; each puts
// back what it found when it goes, so nothing stays held past its scope.

#include <set>
#include <string>

#include "WindowServices.h"

class HeldKeys : public WindowServices {
 public:
  HeldKeys() : m_behind(WindowServices::Install(this)) {}
  ~HeldKeys() override { WindowServices::Install(m_behind); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

  void Hold(UINT virtualKey) { m_held.insert(virtualKey); }
  void Release(UINT virtualKey) { m_held.erase(virtualKey); }
  void Set(UINT virtualKey, bool held) { held ? Hold(virtualKey) : Release(virtualKey); }

  bool IsKeyDown(UINT virtualKey) const override {
    return m_held.count(virtualKey) != 0 || m_behind->IsKeyDown(virtualKey);
  }
  void SetCursor(Cursor cursor) override { m_behind->SetCursor(cursor); }
  std::string GetClipboardText() const override { return m_behind->GetClipboardText(); }
  bool SetClipboardText(const std::string& text) override { return m_behind->SetClipboardText(text); }
  void SetTextInput(bool on, const CRect& area) override { m_behind->SetTextInput(on, area); }
  CRect GetWindowRect(HWND hwnd) const override { return m_behind->GetWindowRect(hwnd); }
  CRect WorkArea(HWND hwnd) const override { return m_behind->WorkArea(hwnd); }
  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_behind->Post(hwnd, message, wParam, lParam);
  }

 private:
  WindowServices* m_behind;
  std::set<UINT> m_held;
};
