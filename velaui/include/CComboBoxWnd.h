#pragma once

#include <string>
#include <vector>

#include "CComboBoxList.h"
#include "MDialog.h"

class MComboBox;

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
