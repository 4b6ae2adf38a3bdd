#pragma once

#include <string>

#include "MEdit.h"
#include "MPanel.h"

class MImageList;

// The part the macro record list and the editable list box share: a column
// of equal rows that the list draws itself, a vertical scroll bar (the
// panel's child 1) shown exactly when the rows do not fit, an outline or
// fill for the hovered and the selected row, and an in-place edit field
// over one row.
//
// Only the rows in view are laid out and drawn, and the layout is computed
// from the scroll position alone, so a list of ten thousand rows scrolls as
// fast as one of ten. The scroll position is in pixels of the whole column
// of rows (row index × row height); a wheel notch moves it by ten scroll
// steps of a tenth of a row each.
//
// In-place editing uses the library's MEdit as a hidden child that takes the
// window's focus while it edits. An edit ends
//   - committed: Enter, the field losing the focus (a press anywhere outside
//     it, another control taking the focus), the list scrolling under it
//     (wheel, or a new row scrolled into view), the list being hidden or
//     disabled;
//   - cancelled: Escape, or its row being deleted.
// A committed text that changes the row sends kNotifyEditEnded with the row
// index in lParam; a text left as the field showed it (even where the field
// had to cut a longer value to its limit) changes nothing and sends nothing. The field's own
// notifications stay inside the list.
//
// Indices outside the list are ignored. Deleting rows clears the hover and
// the selection; inserting keeps the selection on its row. A page may change
// or clear the list from inside any notification the list sends.
//
// Threads: the user-interface thread only, like every control; the rows
// need no lock of their own.
class MRowList : public MPanel {
 public:
  static constexpr int kWheelSteps = 10;
  // The edit field's id among the list's children: not 1 or 2 (the bars),
  // and far from the ids pages give their controls.
  static constexpr UINT kEditId = 0x7FFF0E01;

  MRowList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled, int rowHeight);

  void DrawControl(HDC& dc, CRect paintRect) override;
  void DrawSubControls(HDC& dc, CRect paintRect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlScroll(int bar, UINT down, CPoint point) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  void SetControlRect(CRect rect) override;
  void SetControlVisible(int visible) override;
  void SetControlEnabled(int enabled) override;
  // The edit field stays; the scroll bars stay as the panel keeps them.
  void RemoveControl(MControl* control) override;
  void RemoveAllControl() override;

  int GetItemCount() const { return RowCount(); }
  int GetCurSel() const { return m_curSel; }
  // 1 after selecting `index` (−1 clears the selection), repainting when it
  // changed; 0, changing nothing, for an index below −1 or past the last row.
  int SetCurSel(int index);
  // Pixels per row (at least 1).
  void SetItemHeight(int height);
  int GetItemHeight() const { return m_rowHeight; }
  // Stored for the program; the lists draw nothing from it.
  virtual void SetImageList(MImageList* list) { m_imageList = list; }
  MImageList* GetImageList() const { return m_imageList; }
  void EnableEdit(int on);
  int IsEditEnabled() const { return m_editEnabled; }
  // Outline (record list) or fill (list box) colours, ARGB.
  void SetSelectColor(ARGB colour);
  void SetHoverColor(ARGB colour);
  // Text of ordinary rows and of the selected row, ARGB.
  void SetItemTextColor(ARGB normal, ARGB highlighted);

  int GetHoverIndex() const { return m_hover; }
  int GetEditIndex() const { return m_editIndex; }
  // The rows in view now; −1 and −1 for an empty list.
  int GetFirstVisible() const { return Layout().first; }
  int GetLastVisible() const { return Layout().last; }
  // Row `index` in window coordinates at the current scroll position (it
  // lies outside the list when scrolled out of view); empty for an invalid
  // index.
  CRect GetItemRect(int index) const;
  // The row under a window point; −1 outside the rows (below the last one,
  // over the scroll bar, outside the list).
  int RowAt(CPoint point) const;
  // Pixels the rows are scrolled by.
  int GetScrollPos() const;
  // The in-place edit field; null until the first edit.
  MEdit* GetEditWindow() const { return m_edit; }

 protected:
  virtual int RowCount() const = 0;
  // Draws row `index` into `row` (coordinates of `dc`).
  virtual void DrawRow(MDC& dc, int index, const CRect& row) = 0;
  // Where the edit field goes over a row, in the row's coordinates.
  virtual CRect EditRectFor(const CRect& row) const = 0;
  virtual std::string EditTextOf(int index) const = 0;
  // Stores an edited text; true when the row changed.
  virtual bool ApplyEdit(int index, const std::string& text) = 0;
  // Limits, colours and font of the field, before every edit (so the
  // field follows later changes of the list's font and colours).
  virtual void PrepareEdit(MEdit& edit) = 0;

  // Opens the field over the selected row (when editing is enabled, the
  // list is enabled and a row is selected).
  void ShowEdit();
  // Commits an open edit, unless `force` is 0 and the selected row is the
  // one being edited (a press on the edited row keeps it open).
  void HideEdit(int force);

  // Bookkeeping after the derived class changed its rows. Each updates the
  // scroll bar and repaints.
  void RowInserted(int index);
  void RowRemoved(int index);
  void RowsCleared();
  void RowsSwapped(int a, int b);
  // Moves the view to the last row; an edit open under the moving rows is
  // committed.
  void ScrollToEnd();
  // Sets the selection from a press; true when it changed (and repainted).
  bool Select(int index);
  // Follows the pointer; true when the hovered row changed (and repainted).
  bool TrackHover(CPoint point);
  bool IsValidIndex(int index) const { return index >= 0 && index < RowCount(); }
  int RowWidth() const;

  int m_hover = -1;
  int m_curSel = -1;
  int m_editIndex = -1;
  int m_rowHeight;
  int m_editEnabled = 1;
  ARGB m_selectColour;
  ARGB m_hoverColour;
  ARGB m_normalText = 0xFFFFFFFF;
  ARGB m_highlightText = 0xFFFFFFFF;
  MImageList* m_imageList = nullptr;
  MEdit* m_edit = nullptr;

 private:
  struct Range {
    int first = -1;
    int last = -1;
  };
  Range Layout() const;
  int ContentHeight() const;
  void UpdateScrollBar();
  void OnBarMoved();
  void EndEdit(bool commit);
  void PlaceEdit();
  void Repaint() { UpdateControl(1, 0); }

  std::string m_editOpenedWith;
};
