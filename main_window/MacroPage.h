#pragma once

#include "main_window/PageHandler.h"

class MTabLayout;

// The macro page: the macro list with its buttons on the left, the selected
// macro's event lines in the middle, and its playback settings and the
// event insertion on the right.
class MacroPage : public PageHandler {
 public:
  using PageHandler::PageHandler;
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;

 private:
  MTabLayout* m_page = nullptr;
};
