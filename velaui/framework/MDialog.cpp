/*
 * Implements a top-level window that owns a PaintManager and acts as the root of its control tree.
 * OnWindowMessage routes each window message to a virtual handler, then offers it to the manager,
 * and passes it to the default procedure when the manager returns 0. Controls are created through
 * the manager with this dialog as parent. Their notifications arrive here through OnBaseMessage
 * and go to OnMessage, and their repaint requests go back to the manager. Closing is asynchronous:
 * the Do* methods post an end message with a code, and handling it posts WM_CLOSE with that same
 * code.
 */
#include "MDialog.h"

#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

MDialog::MDialog() = default;

MDialog::~MDialog() {
  // The window goes before the manager that paints it.
  DestroyWindow();
  m_manager.DestroyData();
}

LRESULT MDialog::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The point is read from lParam for every message, but only the mouse cases use it.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  const auto flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_CREATE:
      // The handler results in these cases are dropped, and the message still reaches the manager
      // and the default procedure.
      OnCreate();
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_CLOSE:
      OnClose();
      break;
    case WM_WINDOWPOSCHANGING:
      OnWindowPosChanging();
      break;
    case WM_WINDOWPOSCHANGED:
      OnWindowPosChanged();
      break;
    case WM_NCACTIVATE:
      OnNcActivate(wParam != 0);
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(flags, point);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(flags, point);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, point);
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(flags, point);
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(flags, point);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(flags, point);
      break;
    case WM_RBUTTONDBLCLK:
      OnRButtonDblClk(flags, point);
      break;
    case WM_MOUSEHOVER:
      OnMouseHover(flags, point);
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      break;
    case WM_ERASEBKGND:
      // Background erasing is answered here, and neither the manager nor the default procedure
      // sees it.
      return 1;
    case kEndDialogMessage:
      // The result code from EndWith arrives in wParam and is forwarded with the WM_CLOSE.
      return OnUserCloseWindow(wParam, lParam);
    default:
      break;
  }
  if (const LRESULT handled = m_manager.OnWindowMessage(message, wParam, lParam)) return handled;
  return DefaultWindowProc(message, wParam, lParam);
}

int MDialog::PreTranslateMessage(MSG* msg) { return m_manager.PreTranslateMessage(msg); }

int MDialog::OnInitDialog() {
  const HWND hwnd = GetSafeHwnd();
  // The manager is bound to the window before InitUI, so controls created there already have a
  // manager to register with.
  m_manager.Init(hwnd, this);
  GetClientRect(m_clientRect);
  InitUI(m_clientRect);
  return 1;
}

void MDialog::OnDestroyMessage(HWND hwnd) {
  // Data is dropped only when the destroyed window is the one the manager paints.
  if (hwnd == m_manager.GetPaintWnd()) m_manager.DestroyData();
  PostNcDestroy();
}

CPoint MDialog::GetAirBladderPoint(MControl* control, UINT type) {
  // type 0, and any type other than 1 or 2, anchors the point at the control's bottom-left corner.
  // type 1 anchors it at the bottom centre and type 2 at the bottom right. The result is in screen
  // coordinates.
  if (!control) return {0, 0};
  const CRect rect = control->GetRect();
  CPoint point(rect.left, rect.bottom);
  if (type == 1) point.x = (rect.left + rect.right) / 2;
  if (type == 2) point.x = rect.right;
  ClientToScreen(point);
  return point;
}

void MDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void MDialog::OnMaximize() { ShowWindow(IsZoomed() ? SW_RESTORE : SW_SHOWMAXIMIZED); }

void MDialog::InitUI(CRect) {}

void MDialog::UISize(CRect) {}

LRESULT MDialog::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MDialog::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
  PostMessageW(WM_CLOSE, wParam, lParam);
  return 1;
}

LRESULT MDialog::OnCreate() {
  // The library draws every frame itself: no caption, border or sizing frame.
  const uint32_t style = GetStyle();
  ModifyStyle(style & ~0xFF3BFFFFu, 0x06000008u);
  return 1;
}

LRESULT MDialog::OnSize(UINT, int, int) {
  // Size changes while minimised are ignored. A client area of 1 pixel or less in either direction
  // still repaints but skips UISize.
  if (IsIconic()) return 0;
  // The layered mark is checked again on every size change.
  SetupBackTranslucent();
  GetClientRect(m_clientRect);
  if (m_clientRect.Width() > 1 && m_clientRect.Height() > 1) UISize(m_clientRect);
  InvalidateRect(nullptr, false);
  return 0;
}

LRESULT MDialog::OnMouseMove(UINT, CPoint) { return 0; }
LRESULT MDialog::OnMouseLeave() { return 0; }
LRESULT MDialog::OnMouseHover(UINT, CPoint) { return 0; }
LRESULT MDialog::OnLButtonDown(UINT, CPoint) { return 0; }
LRESULT MDialog::OnLButtonUp(UINT, CPoint) { return 0; }
LRESULT MDialog::OnLButtonDblClk(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonDown(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonUp(UINT, CPoint) { return 0; }
LRESULT MDialog::OnRButtonDblClk(UINT, CPoint) { return 0; }
LRESULT MDialog::OnNcActivate(bool) { return 0; }
LRESULT MDialog::OnWindowPosChanging() { return 1; }
LRESULT MDialog::OnWindowPosChanged() { return 1; }
LRESULT MDialog::OnPaint() { return 0; }
void MDialog::OnTimer(UINT) {}
LRESULT MDialog::OnClose() { return 1; }
LRESULT MDialog::OnDestroy() { return 0; }
void MDialog::PostNcDestroy() {}

const char* MDialog::GetClassNameW() { return "MDialog"; }

LRESULT MDialog::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
  return OnMessage(id, code, wParam, lParam);
}

int MDialog::OnControlUpdate(CRect rect, int redrawCache, MControl* control) {
  return m_manager.OnControlUpdate(rect, redrawCache, control);
}

MControl* MDialog::CreateControl(const std::string& className, UINT id, CRect rect, const std::string& text,
                                 int visible, int enabled) {
  return m_manager.CreateControl(1, this, className, id, rect, text, visible, enabled);
}

MControl* MDialog::CreateArea(const std::string& className, UINT id, CRect rect, const std::string& text, int visible,
                              int enabled) {
  return m_manager.CreateControl(0, this, className, id, rect, text, visible, enabled);
}

void MDialog::SetFocusControl(MControl* control) { m_manager.SetFocusControl(control); }

void MDialog::SetMessage(const std::string& text, CRect rect, MsgLevel level) {
  // With no rectangle given, the message gets a 200×58 strip centred near the bottom, moved by
  // m_messageOffset. In an 800×600 client with offset 0 this is (300, 540, 500, 598).
  if ((rect.IsRectEmpty() || rect.IsRectNull()) && GetSafeHwnd()) {
    CRect client;
    GetClientRect(client);
    const int left = (client.Width() - 200) / 2;
    rect = CRect(left, client.bottom - 60, left + 200, client.bottom - 2);
    rect.OffsetRect(0, m_messageOffset);
  }
  m_manager.SetMessage(text, rect, level);
}

void MDialog::SetProgress(int percent, const std::string& text, CRect rect) {
  m_manager.SetProgress(percent, text, rect);
}

void MDialog::SetupBackTranslucent() {
  // Windows are composited by the desktop where it can; without a compositor
  // a translucent or colour-keyed window is drawn opaque, so only the
  // layered mark is kept for the painter.
  if (m_alpha != 255 || m_colourKey != 0xFFFFFF) ModifyExStyle(0, WS_EX_LAYERED);
}

void MDialog::EndWith(WPARAM code) {
  const HWND hwnd = GetSafeHwnd();
  // With no window yet, nothing is posted and the call has no effect.
  if (hwnd) PostMessageW(kEndDialogMessage, code, 0);
}

// DoCancel and DoClose both end the dialog with code 2.
void MDialog::DoOK() { EndWith(1); }
void MDialog::DoCancel() { EndWith(2); }
void MDialog::DoClose() { EndWith(2); }
void MDialog::DoYes() { EndWith(6); }
void MDialog::DoNo() { EndWith(7); }

int MDialog::SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type) {
  // A point with either coordinate equal to 0 is rejected and 0 is returned.
  if (screenPoint.x == 0 || screenPoint.y == 0) return 0;
  m_manager.SetAirBladderMsg(text, screenPoint, type, 3);
  return 1;
}

int MDialog::SetSize(int size) {
  // Each shadow setter returns 0 and leaves the shadow unchanged when its value is out of range:
  // size within ±35, sharpness up to 35, darkness up to 255, offsets within ±35 on each axis.
  if (size < -35 || size > 35) return 0;
  m_shadow.size = size;
  return 1;
}

int MDialog::SetSharpness(UINT sharpness) {
  if (sharpness > 35) return 0;
  m_shadow.sharpness = sharpness;
  return 1;
}

int MDialog::SetDarkness(UINT darkness) {
  if (darkness > 255) return 0;
  m_shadow.darkness = darkness;
  return 1;
}

int MDialog::SetPosition(int x, int y) {
  if (x < -35 || x > 35 || y < -35 || y > 35) return 0;
  m_shadow.x = x;
  m_shadow.y = y;
  return 1;
}

int MDialog::SetShadowColor(COLORREF colour) {
  m_shadow.colour = colour;
  return 1;
}
