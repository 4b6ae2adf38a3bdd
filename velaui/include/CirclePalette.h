#pragma once

#include "MControlFont.h"

// A colour wheel: the skin image (one frame) stretched over the control and
// a small round thumb on it. Pressing or dragging inside the wheel's circle
// (65 pixels around the centre) picks the wheel's colour under the pointer
// and sends kNotifyColourPicked with it (COLORREF) in lParam.
class CirclePalette : public MControlFont {
 public:
  static constexpr int kRadius = 65;
  static constexpr int kThumbSize = 10;

  CirclePalette(MObject* parent, UINT id, CRect rect, int visible, int enabled);

  const char* GetClassNameW() override { return "CirclePalette"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  COLORREF GetSelectColor() const { return m_colour; }
  // Picks the colour at `point` (window coordinates) when it lies on the
  // wheel; a point farther than kRadius from the centre changes nothing.
  void MoveThumbPos(CPoint point);
  // Distance of `point` from the control's centre, truncated.
  int GetDistanse(CPoint point) const;
  CRect GetThumbRect() const { return m_thumb; }
  bool IsDragging() const { return m_dragging; }

 private:
  // The wheel's colour at a window point, as COLORREF; false without a
  // wheel image.
  bool SampleWheel(CPoint point, COLORREF& colour) const;

  COLORREF m_colour = 0x0000FF;
  CRect m_thumb;
  CPoint m_last;
  bool m_dragging = false;
};
