#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MRowList.h"
#include "MSkinCache.h"

// One row of a list box, owned by the list.
struct ListBoxItem {
  std::string text;
  int iconState = 0;  // kept for the program; the icon shows the selection
  long data = 0;      // the program's id of what the row stands for
};

// The list of named items with an icon column and in-place renaming: the
// profile list, the macro list and the light effect list. Rows show the
// control's skin strip (SetImage) as their icon, frame 1 for the selected
// row and 0 for the others, centred in a 50-pixel column, and their text
// after it; the hovered and the selected row are filled.
//
// Renaming (ShowEdit, when editing is enabled) edits the selected row's text
// in place, at most ten characters unless SetEditLimit says otherwise, over
// the edit-marker picture. The list accepts any text, an empty one too: what
// a name may be is the page's rule, and the page that hears
// kNotifyEditEnded puts the old name back (and tells the user why) when it
// refuses the new one.
//
// Notifications: kNotifyPressed on a left press over a row and
// kNotifyClicked on a left release over a row (wParam = the row);
// kNotifyRightUp on a right release inside the list (wParam = the row, −1
// below the rows); kNotifyEditEnded when a rename changed a row (lParam =
// the row); and the scroll bar's kNotifyPositionChanging (under the bar's
// id 1, wParam = position) after the list repainted.
class DListBox : public MRowList {
 public:
  static constexpr int kDefaultRowHeight = 32;
  static constexpr int kIconColumn = 50;
  static constexpr int kDefaultEditLimit = 10;
  static constexpr COLORREF kEditBackColour = 0x351806;
  static constexpr int kEditMarkerCorner = 6;

  DListBox(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "DListBox"; }
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;

  int AddString(const std::string& text, int iconState = 0);
  int AddString(const std::string& text, long itemData, int iconState);
  // Inserts before row `index` (−1 appends, and so does 0 on an empty list)
  // and scrolls to the end; the new row's index, or −1 for any other index.
  int InsertString(int index, const std::string& text, int iconState, long itemData);
  // 1, or 0 for an invalid index.
  int SetItemData(int index, long data);
  // 0 for an invalid index.
  long GetItemData(int index) const;
  // 1, or 0 for an invalid index.
  int ModifyItemString(int index, const std::string& text);
  // "" for an invalid index.
  std::string GetItemText(int index) const;
  // 0 for an invalid index.
  int GetItemIconState(int index) const;
  // The first row with exactly this text (this data), else −1.
  int FindString(const std::string& text) const;
  int FindItemData(long data) const;
  // Selects the first row with this data: its index, or −1 (the selection
  // stays) when no row has it.
  int SetCurData(long data);
  // The selected row's data; 0 without a selection.
  long GetCurData() const;
  // 1 after deleting the row, 0 for an index outside the list.
  int DeleteItem(int index);
  void DeleteAllItems();
  // Exchanges two rows (valid and different indices) without repainting.
  void SwapItem(int a, int b);
  // The picture behind the field while a row is renamed, drawn as a frame
  // with corners of 6; 0 when it cannot be loaded.
  int SetEditImage(const std::string& name, int count);
  // Characters a rename may have (at least 0).
  void SetEditLimit(int limit) { m_editLimit = limit < 0 ? 0 : limit; }
  int GetEditLimit() const { return m_editLimit; }
  // Renames the selected row in place; nothing without a selection.
  using MRowList::ShowEdit;

 protected:
  int RowCount() const override { return static_cast<int>(m_items.size()); }
  void DrawRow(MDC& dc, int index, const CRect& row) override;
  CRect EditRectFor(const CRect& row) const override;
  std::string EditTextOf(int index) const override { return m_items[index]->text; }
  bool ApplyEdit(int index, const std::string& text) override;
  void PrepareEdit(MEdit& edit) override;

 private:
  std::vector<std::unique_ptr<ListBoxItem>> m_items;
  std::shared_ptr<const ImgResInfo> m_editImage;
  int m_editLimit = kDefaultEditLimit;
};
