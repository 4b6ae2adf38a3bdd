#pragma once

#include "main_window/MacroEditor.h"
#include "main_window/PageHandler.h"

class KeySession;
class MTabLayout;

// The macro page: the macro list with its buttons on the left, the selected
// macro's event lines in the middle, and its playback settings and the
// event insertion on the right.
class MacroPage : public PageHandler {
 public:
  MacroPage(PageHost& window, KeySession& session) : PageHandler(window), m_editor(window, session) {}
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
    return m_editor.OnControl(id, code, wParam, lParam);
  }
  void Reload() override { m_editor.LoadMacroList(); }

  MacroEditor& Editor() { return m_editor; }

 private:
  MacroEditor m_editor;
  MTabLayout* m_page = nullptr;
};
