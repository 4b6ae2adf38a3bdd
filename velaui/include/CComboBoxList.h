#pragma once

#include <string>
#include <vector>

#include "MControlFont.h"

// One entry of a combo box and of its drop-down list.
struct ComboItem {
  std::string text;
  std::string icon;
  long data = 0;
  ARGB colour = 0;
  CRect rect;
};

// The list inside a combo box's drop-down: rows 30 pixels high, the hovered
// and the pressed row highlighted, the wheel scrolling two rows per notch
// when the rows do not fit. A click on a row sends kNotifyClicked with the
// row index in wParam and 19 in lParam.
class CComboBoxList : public MControlFont {
 public:
  static constexpr int kRowHeight = 30;
  static constexpr LPARAM kPickTag = 19;

  CComboBoxList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CComboBoxList"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlScroll(int bar, UINT down, CPoint point) override;

  void SetItems(std::vector<ComboItem> items);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  // The first row shown.
  int GetTopRow() const { return m_top; }
  int RowAt(CPoint point) const;

 private:
  int VisibleRows() const { return m_rect.Height() / kRowHeight; }

  std::vector<ComboItem> m_items;
  int m_top = 0;
  int m_hover = -1;
  int m_pressed = -1;
};
