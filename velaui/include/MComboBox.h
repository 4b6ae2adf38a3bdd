#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CComboBoxList.h"
#include "CComboBoxWnd.h"
#include "MControlFont.h"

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
