#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "MMessages.h"
#include "MTypes.h"

// One native top-level or pop-up window. Subclasses handle its messages in
// OnWindowMessage; a window object is bound to its window from the first
// message to the last (WM_NCDESTROY), after which GetSafeHwnd() is null
// again. Every wrapper below does nothing (and returns 0, false or an empty
// value) when there is no window.
//
// Windows belong to the user-interface thread; only PostMessageW and
// SendMessageW may be called from other threads.
class MWindow {
 public:
  MWindow();
  virtual ~MWindow();
  MWindow(const MWindow&) = delete;
  MWindow& operator=(const MWindow&) = delete;

  // --- Creating. Each returns the window, or null; OnInitDialog runs after
  // every attempt. A window that exists already is returned as it is.
  HWND Create(HWND parent);  // "VelaClient", style 0x80B, (0, 0, 800, 600)
  HWND Create(HWND parent, const CRect& rect);
  HWND Create(HWND parent, const std::string& title, uint32_t style, uint32_t exStyle, const CRect& rect);

  // --- Overridables.
  virtual const char* GetWindowClassName();  // "VelaClient"
  virtual const char* GetSuperClassName();   // null: no superclassing here
  virtual void ShowWindow(int showCommand);
  virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // 1 when the message was handled before dispatch (modal loops ask).
  virtual int PreTranslateMessage(MSG* msg);
  virtual int OnInitDialog();
  // The window is gone (after WM_NCDESTROY).
  virtual void OnDestroyMessage(HWND hwnd);

  // --- Wrappers.
  HWND GetSafeHwnd() const;
  HWND GetParentHwnd() const;
  uint32_t GetStyle() const;
  uint32_t GetExStyle() const;
  // 0 when the style does not change; with non-zero position flags the frame
  // is applied again.
  int ModifyStyle(uint32_t remove, uint32_t add, UINT positionFlags = 0);
  int ModifyExStyle(uint32_t remove, uint32_t add, UINT positionFlags = 0);
  bool GetClientRect(CRect& rect) const;
  bool GetWindowRect(CRect& rect) const;
  bool SetWindowTextW(const std::string& text);
  bool GetWindowTextW(std::string& text) const;
  int GetWindowTextLengthW() const;
  bool EnableWindow(bool enable);
  bool IsWindowEnabled() const;
  bool IsWindowVisible() const;
  bool IsIconic() const;
  bool IsZoomed() const;
  bool InvalidateRect(const CRect* rect, bool erase);
  void SetCapture();
  void ReleaseCapture();
  void SetFocus();
  bool SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);
  void ClientToScreen(CPoint& point) const;
  void ClientToScreen(CRect& rect) const;
  void ScreenToClient(CPoint& point) const;
  void ScreenToClient(CRect& rect) const;
  bool MoveWindow(const CRect& rect);
  bool MoveWindow(int x, int y, int width, int height);
  bool DestroyWindow();
  LRESULT SendMessageW(UINT message, WPARAM wParam, LPARAM lParam);
  bool PostMessageW(UINT message, WPARAM wParam, LPARAM lParam);

  // Shows the window and runs messages until it is gone, with its owner
  // disabled meanwhile. Returns the wParam of the last WM_CLOSE that reached
  // the window (1 OK, 2 Cancel/Close, 6 Yes, 7 No), or 0xFFFFFFFF without a
  // window. A WM_QUIT on the way ends the loop and is posted again.
  UINT ShowModal(int showCommand);
  // Centres the window over `over` (or its owner), kept inside the work area
  // of the display.
  void CenterWindow(MWindow* over = nullptr);
  // Brings the window to the foreground, restored when minimised.
  void BringToTop();

  // The window procedure: binds, unbinds and hands messages to
  // OnWindowMessage. For the backend.
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The default handling of a message (closing destroys the window).
  LRESULT DefaultWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  struct Binding;
  std::unique_ptr<Binding> m_binding;
  HWND m_hWnd = nullptr;
  HWND m_hParent = nullptr;
};
