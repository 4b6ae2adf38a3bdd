#pragma once

#include "MPanel.h"

// A page: a panel that shows only its children and wants the mouse only
// where one of them does, so that clicks on the empty parts of a page reach
// the controls beneath it.
class MTabLayout : public MPanel {
 public:
  MTabLayout(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MTabLayout"; }
  int OnCheckMouseResponse(UINT flags, CPoint point) override;
};
