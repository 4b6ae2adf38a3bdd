/*
 * A panel registered as "MTabLayout" that returns 0 when a point falls on any child and 1
 * otherwise. It tests children whose ids IsScrollBarId accepts against the raw point, and the
 * others against the point after OnMousePointChange.
 */
#include "MTabLayout.h"

#include "ControlFactory.h"

namespace {
const bool kRegistered = ControlFactory::Register<MTabLayout>("MTabLayout");
}  // namespace

MTabLayout::MTabLayout(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MPanel(parent, id, rect, title, visible, enabled) {}

int MTabLayout::OnCheckMouseResponse(UINT, CPoint point) {
  CPoint content = point;
  OnMousePointChange(content);
  for (MControl* child : Snapshot(kControlList)) {
    if (child->PtInRect(IsScrollBarId(child->GetControlID()) ? point : content)) return 0;
  }
  return 1;
}
