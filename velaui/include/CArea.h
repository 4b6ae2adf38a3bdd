#pragma once

#include "MControl.h"

// A filled rectangle that takes no input: a plain opaque panel, optionally
// framed, or a colour that fades from one transparency to another from the
// top to the bottom.
class CArea : public MControl {
 public:
  CArea(MObject* parent, UINT id, CRect rect, int visible, int enabled);

  const char* GetClassNameW() override { return "CArea"; }
  void DrawControl(HDC& dc, CRect paintRect) override;

  // Transparency in percent (0 opaque, 100 invisible) at the top and at the
  // bottom, and the fill (COLORREF). Both 0 gives an opaque fill.
  // The fade always runs from the top to the bottom.
  void SetTransparent(int fromPercent, int toPercent, COLORREF colour);
  // A 1-pixel frame round an opaque fill; the last argument is unused.
  void SetFrame(int on, ARGB colour, int = 0);

  COLORREF GetFillColor() const { return m_fill; }

 private:
  void Render(MDC& cache, const CRect& slot);

  COLORREF m_fill = 0xFFFFFF;
  int m_from = 80;
  int m_to = 80;
  int m_frame = 0;
  ARGB m_frameColour = 0xFF050505;
};
