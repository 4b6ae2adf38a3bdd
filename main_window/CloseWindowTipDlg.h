#pragma once

#include "MDialog.h"

// The small dialog that asks what the close button does: hide the window to
// the tray (the program keeps running) or end the program. OK stores the
// choice as "exit_mode" (1 or 2) and ends the dialog with 1.
class CloseWindowTipDlg : public MDialog {
 public:
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 200;

  // Creates the dialog centred over `parent`, on top of every other window.
  bool Open(HWND parent);

  void InitUI(CRect client) override;
  int OnInitDialog() override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  // Picks an option as a click would: 1 keeps running in the tray, 2 ends.
  void Choose(int exitMode);
  // The OK button.
  void Confirm();
};

// Runs the dialog over `parent` until it ends.
void ShowCloseWindowTipDialog(HWND parent);
