#pragma once

#include <string>

#include "MDialog.h"

// The program's skinned message box: a title, a message and an OK button,
// or OK and Cancel. Modal over its parent.
class CUIMessageBox : public MDialog {
 public:
  enum Mode { kOk = 0, kOkCancel = 4 };
  static constexpr int kWidth = 380;
  static constexpr int kHeight = 200;

  CUIMessageBox(std::string title, std::string message, int mode);

  // Creates the box over `parent` (may be null), centred. False when no
  // window can be made.
  bool Open(HWND parent);

  void InitUI(CRect client) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string m_title;
  std::string m_message;
  int m_mode;
};

// Shows a message box and waits for it: 1 when OK was pressed, 2 when Cancel
// was pressed or the box was closed otherwise (also when it could not be
// shown at all).
int ShowMessageBox(const std::string& message, HWND parent, const std::string& title, int mode);
