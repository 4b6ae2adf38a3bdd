#pragma once

#include <string>

#include "MMessages.h"
#include "MTypes.h"

// What a control may ask of the window system beyond its own window's
// drawing: the pointer's shape, the keyboard's state, the desktop clipboard,
// text input, where windows are and the usable screen area, and posting a
// message to another window. Controls reach it through their paint manager
// (PaintManager::Services()); the backend implements it, and a test can put a
// stand-in in front of it (Install) to hold keys or watch requests.
//
// Threads: every function belongs to the user-interface thread, except Post,
// which works from any thread. Install belongs to the user-interface thread
// and must not run while another thread is inside a call.
class WindowServices {
 public:
  enum class Cursor { kArrow, kHand, kWait, kCross, kSizeWE, kSizeNS, kHelp };

  virtual ~WindowServices() = default;

  virtual void SetCursor(Cursor cursor) = 0;
  // Whether a key (virtual-key code, mouse buttons included) is held now.
  virtual bool IsKeyDown(UINT virtualKey) const = 0;
  // The clipboard's text (UTF-8); empty when it holds none.
  virtual std::string GetClipboardText() const = 0;
  // False when the clipboard cannot take it.
  virtual bool SetClipboardText(const std::string& text) = 0;
  // Text entry (input methods included) is on while an edit field has the
  // focus; `area` (client coordinates) is where the text appears.
  virtual void SetTextInput(bool on, const CRect& area) = 0;
  // A window's rectangle in screen coordinates; empty for no window.
  virtual CRect GetWindowRect(HWND hwnd) const = 0;
  // The usable area of the display `hwnd` is on (the first display for
  // none); empty when no display is known.
  virtual CRect WorkArea(HWND hwnd) const = 0;
  // Queues a message for a window; false when it cannot be queued.
  virtual bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // The services in effect: the backend's, unless a stand-in is installed.
  static WindowServices& Current();
  // Puts `services` in effect (null restores the backend's) and returns the
  // one that was in effect (never null), so a stand-in can forward to it and
  // put it back when it goes.
  static WindowServices* Install(WindowServices* services);
};
