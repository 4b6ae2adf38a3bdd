#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MRowList.h"

// One event line of a macro, owned by the record list.
struct RecordItem {
  std::string text;  // event name, first column
  int type = 0;      // 2 key down, 3 key up; any other kind shows no action
  int value = 0;     // key or button code; not shown
  int delay = 0;     // milliseconds, third column, editable
};

// The macro page's list of recorded events: one row per event with its name,
// its action ("Key Down", "Key Up") and its delay in milliseconds, in three
// centred columns. The recorder appends rows (the view follows the newest)
// and patches the last row's delay; the editor selects, deletes, reorders
// and re-reads them.
//
// A press in the delay column of a row edits the delay in place: digits
// only, at most five; an emptied field commits 10.
//
// Notifications: kNotifyPressed on a left press inside the list (wParam =
// the new selection, −1 when the press hit no row); kNotifyRightUp on a
// right release over a row (wParam = the row); kNotifyEditEnded when an
// edited delay changed (lParam = the row); and the scroll bar's
// kNotifyPositionChanging (under the bar's id 1, wParam = position) after
// the list repainted.
class CRecordList : public MRowList {
 public:
  static constexpr int kDefaultRowHeight = 41;
  static constexpr int kDelayDigits = 5;
  static constexpr int kEmptyDelay = 10;
  // Columns, from the list's left edge.
  static constexpr int kNameLeft = 0, kNameWidth = 160;
  static constexpr int kActionLeft = 180, kActionWidth = 100;
  static constexpr int kDelayLeft = 300, kDelayWidth = 120;

  CRecordList(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CRecordList"; }
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlRButtonUp(UINT flags, CPoint point) override;

  // Appends a row and scrolls it into view; its index.
  int AddString(const std::string& text, int type, int value, int delay);
  // The last row's delay; false for an empty list.
  bool UpdateDelayTime(int delay);
  // 1 after deleting the row, 0 for an index outside the list.
  int DeleteItem(int index);
  void DeleteAllItems();
  // Exchanges two rows (valid and different indices) without repainting:
  // the editor moves a row and then selects it, which repaints.
  void SwapItem(int a, int b);
  // The rows in order; they stay owned by the list and change with it.
  std::vector<const RecordItem*> GetRecordItems() const;
  // "Key Down" for kind 2, "Key Up" for 3, else "".
  static const char* ActionText(int type);

 protected:
  int RowCount() const override { return static_cast<int>(m_items.size()); }
  void DrawRow(MDC& dc, int index, const CRect& row) override;
  CRect EditRectFor(const CRect& row) const override;
  std::string EditTextOf(int index) const override;
  bool ApplyEdit(int index, const std::string& text) override;
  void PrepareEdit(MEdit& edit) override;

 private:
  std::vector<std::unique_ptr<RecordItem>> m_items;
};
