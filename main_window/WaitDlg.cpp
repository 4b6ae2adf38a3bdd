/*
 * Shows a kSize-square spinner popup centred over a parent and blocks in its modal loop until
 * something closes it. ShowWaitDialog takes the parent's window rectangle, Open creates the popup
 * where PlaceOver puts it, and the window is destroyed once ShowModal returns its result.
 */
#include "main_window/WaitDlg.h"

#include "CGifPicture.h"

namespace {
constexpr UINT kIdSpinner = 30;
constexpr COLORREF kBackground = 0x333333;
}  // namespace

CRect WaitDlg::PlaceOver(const CRect& parentRect) {
  // For a parent from 100 to 500 wide: left = 100 + (400 - 102) / 2 = 249, and right = 351.
  const int left = parentRect.left + (parentRect.Width() - kSize) / 2;
  const int top = parentRect.top + (parentRect.Height() - kSize) / 2;
  return CRect(left, top, left + kSize, top + kSize);
}

bool WaitDlg::Open(HWND parent, const CRect& parentRect) {
  return Create(parent, "WaitDlg", WS_POPUP | WS_VISIBLE | 0x06000000, WS_EX_TOOLWINDOW, PlaceOver(parentRect)) !=
         nullptr;
}

int WaitDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  m_manager.SetBackColor(kBackground, kBackground);
  ModifyExStyle(0, WS_EX_TOPMOST);
  SetMTimer(10);
  EnableWndDrag(1);
  return 1;
}

void WaitDlg::InitUI(CRect) {
  SetLayeredWindow(1);
  if (auto* spinner = static_cast<CGifPicture*>(CreateControl("CGifPicture", kIdSpinner, CRect(1, 1, 101, 101), "", 1, 1))) {
    spinner->SetImage("loading.gif", 1);
    spinner->SetRunState(1, 0);
    spinner->AddMTimer();
  }
}

UINT ShowWaitDialog(MWindow& parent) {
  CRect rect;
  parent.GetWindowRect(rect);
  WaitDlg dialog;
  // Returns 0 when creation fails.
  if (!dialog.Open(parent.GetSafeHwnd(), rect)) return 0;
  const UINT result = dialog.ShowModal(SW_SHOW);
  dialog.DestroyWindow();
  return result;
}
