#pragma once

#include "MControlFont.h"

// How a picture fills its control.
enum enumShowMode : int {
  kShowNatural = 0,   // natural size, placed by the alignment
  kShowTile = 1,      // tiled from the top-left corner
  kShowStretch = 2,   // stretched to the control
  kShowFrame = 3,     // nine-patch with one corner size
  kShowFrameMID = 4,  // nine-patch with four margins
  kShowCustom = 5,    // a part of the picture stretched to the control
};

// The first frame of the skin picture, drawn by a show mode.
class MPicture : public MControlFont {
 public:
  MPicture(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MPicture"; }
  void DrawControl(HDC& dc, CRect paintRect) override;

  // 0 when nothing changes (same mode, and for kShowFrame the same corner).
  int SetShowMode(enumShowMode mode, int corner = 4);
  // Selects kShowFrameMID with these margins.
  void SetShowModeMID(int left, int top, int right, int bottom);
  // The part of the picture kShowCustom shows; empty shows the whole frame.
  void SetCustomRect(CRect rect);
  enumShowMode GetShowMode() const { return m_mode; }

 private:
  void Render(MDC& cache, const CRect& slot);

  enumShowMode m_mode = kShowNatural;
  int m_corner = 4;
  int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  CRect m_custom;
};
