#pragma once

#include "MDialog.h"

// The spinner the main window shows while the device worker sends a
// command. Modal over the main window; it ends when another party posts
// WM_CLOSE to the window titled "WaitDlg" (the worker after its command).
class WaitDlg : public MDialog {
 public:
  static constexpr int kSize = 102;

  // Creates the spinner centred on `parentRect` (screen coordinates).
  bool Open(HWND parent, const CRect& parentRect);

  void InitUI(CRect client) override;
  int OnInitDialog() override;
  LRESULT OnMessage(UINT, UINT, WPARAM, LPARAM) override { return 0; }

  // Where the spinner goes over a parent.
  static CRect PlaceOver(const CRect& parentRect);
};

// Shows the spinner over `parent` until it is closed from outside; returns
// the modal result.
UINT ShowWaitDialog(MWindow& parent);
