#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MMessages.h"
#include "MTypes.h"
#include "WindowServices.h"

class MDC;

namespace vela::backend {

// Receives the messages of one window; MWindow implements it.
class WindowProcedure {
 public:
  virtual ~WindowProcedure() = default;
  virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

struct WindowCreateParams {
  std::string className;
  std::string title;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  CRect rect;  // screen coordinates
  HWND owner = nullptr;
  WindowProcedure* procedure = nullptr;
};

// The native windows of the process and the message loop of the user
// interface thread, on SDL2. Every window is borderless and drawn entirely by
// the library: the library paints into an MDC and presents it.
//
// Messages follow the classic desktop rules the library is written against:
// posted messages queue up; WM_PAINT is generated for invalid windows when
// the queue is empty (for a paced window, no sooner than its next frame);
// WM_TIMER when a timer is due and nothing else waits;
// SendMessage runs the procedure at once on the user-interface thread and
// waits for it from any other thread. Post works from any thread and wakes
// the loop.
//
// All other functions belong to the user-interface thread (the thread that
// first called Get()).
//
// It is also the window services the framework hands to controls; the
// functions of that interface are marked as overrides below.
class WindowSystem : public WindowServices {
 public:
  static WindowSystem& Get();

  // False when no video driver can be started (no display and no offscreen
  // driver); windows cannot be created then.
  bool Ready();

  HWND Create(const WindowCreateParams& params);
  // Sends WM_DESTROY and WM_NCDESTROY, then forgets the window.
  bool Destroy(HWND hwnd);
  bool IsWindow(HWND hwnd) const;

  bool Show(HWND hwnd, int command);
  bool IsVisible(HWND hwnd) const;
  bool IsIconic(HWND hwnd) const;
  bool IsZoomed(HWND hwnd) const;
  bool Enable(HWND hwnd, bool enable);
  bool IsEnabled(HWND hwnd) const;
  // Moves and sizes the window (screen coordinates); sends WM_MOVE/WM_SIZE.
  bool SetWindowRect(HWND hwnd, const CRect& rect);
  CRect GetWindowRect(HWND hwnd) const override;
  CRect GetClientRect(HWND hwnd) const;
  bool SetTitle(HWND hwnd, const std::string& title);
  std::string GetTitle(HWND hwnd) const;
  std::string GetClassName(HWND hwnd) const;
  uint32_t GetStyle(HWND hwnd) const;
  uint32_t GetExStyle(HWND hwnd) const;
  bool SetStyle(HWND hwnd, uint32_t style, uint32_t exStyle);
  HWND GetOwner(HWND hwnd) const;
  // The first window with this class and title; null when none.
  HWND Find(const std::string& className, const std::string& title) const;
  std::vector<HWND> Windows() const;

  // Painting: the invalid part of a window, generated into WM_PAINT.
  void Invalidate(HWND hwnd, const CRect* rect);
  CRect GetUpdateRect(HWND hwnd) const;
  void Validate(HWND hwnd);
  // Paces the loop's WM_PAINT for the window: at most one per `periodMs`,
  // on deadlines that advance by whole periods (FramePacer); invalidations in
  // between gather into that paint. 0, the default, paints as soon as the
  // queue is empty. The loop never sleeps for it: messages and input that
  // arrive before the deadline are handled at once.
  void SetFramePeriod(HWND hwnd, UINT periodMs);
  // Shows `rect` of `dc` (client coordinates) in the window.
  bool Present(HWND hwnd, MDC& dc, const CRect& rect);
  // What the window shows now, as straight ARGB; 0 outside.
  ARGB ReadPixel(HWND hwnd, int x, int y) const;
  // Writes what the window shows to a PNG file.
  bool SaveWindowImage(HWND hwnd, const std::string& path) const;

  void SetFocus(HWND hwnd);
  HWND GetFocus() const;
  void SetCapture(HWND hwnd);
  void ReleaseCapture();
  HWND GetCapture() const;
  void SetForeground(HWND hwnd);
  HWND GetForeground() const;

  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the caller runs on the user-interface thread.
  bool IsUiThread() const;
  // Waits for the next message; false when it is WM_QUIT.
  bool GetMessage(MSG& msg);
  // The next message if there is one, without waiting.
  bool PeekMessage(MSG& msg);
  LRESULT Dispatch(const MSG& msg);
  void PostQuit(int exitCode);
  // The default handling of a message: WM_CLOSE destroys the window.
  LRESULT DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // A periodic WM_TIMER for (window, id); setting it again re-arms it.
  bool SetTimer(HWND hwnd, UINT id, UINT elapseMs);
  bool KillTimer(HWND hwnd, UINT id);

  // Whether a key (virtual-key code) is held now.
  bool IsKeyDown(UINT virtualKey) const override;
  // The usable area of the display the window is on (or the first display).
  CRect WorkArea(HWND hwnd) const override;
  void SetCursor(Cursor cursor) override;
  // Text input (for edit fields): on while a field has the focus.
  void SetTextInput(bool on, const CRect& area) override;
  // The desktop clipboard's text (UTF-8); empty when it holds none.
  std::string GetClipboardText() const override;
  bool SetClipboardText(const std::string& text) override;

  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // The state behind the interface; named here so the event translation in
  // the implementation file can reach it.
  struct Impl;

 private:
  WindowSystem();
  ~WindowSystem() override;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vela::backend
