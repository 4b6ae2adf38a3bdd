#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MControlFont.h"
#include "MDialog.h"

class MComboBox;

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

// The drop-down window of a combo box ("ComboWnd"): holds one list and
// passes its pick to the combo; it closes on a pick and when it loses
// activation, and tells the combo when its window is gone.
class CComboBoxWnd : public MDialog {
 public:
  static constexpr UINT kListId = 88;
  static constexpr UINT kClosedCode = 22;

  explicit CComboBoxWnd(MComboBox* combo);
  ~CComboBoxWnd() override;

  // The combo no longer exists (or no longer wants to hear from us).
  void Detach() { m_combo = nullptr; }
  CComboBoxList* GetList() const { return m_list; }
  int Open(const CRect& screenRect, const std::vector<ComboItem>& items, ARGB textColour,
           const std::string& backImage);

  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNcActivate(bool active) override;
  void OnDestroyMessage(HWND hwnd) override;

 private:
  void Close();

  MComboBox* m_combo;
  CComboBoxList* m_list = nullptr;
  bool m_closing = false;
};

// A drop-down selector: a button-like field (four frames drawn as
// nine-patches) showing the selected item's text. A click opens a drop-down
// list under the field (above it when there is no room below); picking a
// row selects it and sends kNotifyClicked with the index. SetCurSel changes
// the selection silently.
class MComboBox : public MControlFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };
  static constexpr int kMaxRows = 5;

  MComboBox(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);
  ~MComboBox() override;

  const char* GetClassNameW() override { return "MComboBox"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlEnabled(int enabled) override;
  void SetControlRect(CRect rect) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  int AddItem(const std::string& text, long data = 0, const std::string& icon = "", ARGB colour = 0);
  // −1 appends; an index outside −1 … count − 1 gives −1.
  int InsertItem(int index, const std::string& text, long data = 0, const std::string& icon = "", ARGB colour = 0);
  // The selection keeps pointing at the same item; deleting the selected
  // item clears it.
  void DeleteItem(int index);
  void DelAllItems();
  void SetItemText(int index, const std::string& text);
  void SetItemData(int index, long data);
  long GetItemData(int index);
  int GetItemCount();
  // 1, or 0 for an index outside −1 … count − 1 (−1 clears the selection).
  int SetCurSel(int index);
  int GetCurSel() const { return m_curSel; }
  long GetCurData();
  int FindData(long data);
  int SelectData(long data);
  void SetBackImage(const std::string& name) { m_backImage = name; }
  void SetScrollResID(UINT vertical, UINT horizontal) {
    m_scrollVertical = vertical;
    m_scrollHorizontal = horizontal;
  }
  // Where the text goes, relative to the control's top-left corner.
  void SetTextRect(CRect rect);
  bool IsOpen() const { return m_open; }
  CComboBoxWnd* GetDropDown() const { return m_dropDown.get(); }
  int GetState() const { return m_state; }
  // The drop-down's screen rectangle for the current items.
  CRect DropDownRect();

 private:
  friend class CComboBoxWnd;
  void OpenDropDown();
  void SetState(int state);
  void RenderState(MDC& cache, const CRect& slot, int state);
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }

  std::recursive_mutex m_lock;
  std::vector<ComboItem> m_items;
  int m_curSel = -1;
  int m_state = kNormal;
  bool m_pressed = false;
  bool m_open = false;
  std::unique_ptr<CComboBoxWnd> m_dropDown;
  std::string m_backImage;
  UINT m_scrollVertical = 0, m_scrollHorizontal = 0;
  CRect m_textRect;
  bool m_customTextRect = false;
};
