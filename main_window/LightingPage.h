#pragma once

#include "main_window/PageHandler.h"

class MTabLayout;

class LightingPage : public PageHandler {
 public:
  using PageHandler::PageHandler;
  void Build(MTabLayout& page) override;
  void Layout(const CRect& page) override;
  void RefreshTexts() override;

 private:
  MTabLayout* m_page = nullptr;
};
