#pragma once

#include <string>
#include <utility>

#include "MControlFont.h"

// A text label. One line aligned by the control's alignment, or text
// wrapped inside the control; optionally with a drop shadow, a background
// fill, an icon (the first frame of the skin strip) in front of it, and one
// marked occurrence of a search string drawn in its own colour.
class MText : public MControlFont {
 public:
  MText(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MText"; }
  void DrawControl(HDC& dc, CRect paintRect) override;

  void EnableMultiLine(int on);
  // Centres wrapped text vertically (one line follows the vertical alignment).
  void EnableVCenter(int on);
  void EnableShadow(int on);
  void SetShadowColor(ARGB colour);
  void EnableTextBack(int on, ARGB colour);
  // Marks the first occurrence of `mark` in the title at or after the
  // character index `start`; an empty mark marks nothing.
  void SetMarkText(const std::string& mark);
  void SetMarkText(const std::string& mark, ARGB colour, int start);
  void SetMarkText(const std::string& title, const std::string& mark, ARGB colour, int start);
  void SetTitleMarkText(const std::string& title, const std::string& mark, int start);
  // The height the wrapped title needs at the control's width (after the icon).
  int GetVirtualHeight();

  // Byte range [first, last) of the marked part of the title; empty
  // (first == last) when nothing is marked.
  std::pair<size_t, size_t> MarkedRange() const;

 private:
  void Render(MDC& cache, const CRect& slot);
  void DrawLine(MDC& dc, CRect rect, ARGB colour, ARGB markColour);
  CRect TextRect(const CRect& slot) const;

  int m_multiLine = 0;
  int m_vCenter = 0;
  int m_shadow = 0;
  ARGB m_shadowColour = 0xFF505050;
  int m_textBack = 0;
  ARGB m_textBackColour = 0xFF008000;
  std::string m_mark;
  ARGB m_markColour = 0xFFED801B;
  int m_markStart = 0;
};
