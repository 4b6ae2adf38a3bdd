#pragma once

#include <functional>

#include "MMessages.h"
#include "MTypes.h"

class ExchangeFiles;
class KeyPage;
class LightingPage;
class MWindow;
class MacroPage;
class UserPrompts;
namespace platform {
class FileDialog;
class UserEnvironment;
}  // namespace platform

// What the pages of the main window ask of the window itself: its prompts
// and dialogs, its thread, its other pages. What they ask of the running
// program goes to the session interface each page is given. Window thread
// only, but for RunOnWindowThread.
class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual UserPrompts& Prompts() = 0;
  // The window as a parent of dialogs.
  virtual HWND Hwnd() = 0;
  virtual MWindow& Window() = 0;
  // A point of the window's client area in screen coordinates.
  virtual void ToScreen(CPoint& point) = 0;
  // Runs `work` on the window's thread, after what was handed over before.
  // Any thread.
  virtual void RunOnWindowThread(std::function<void()> work) = 0;
  // Looks every text of the window up again (the language changed).
  virtual void RefreshTexts() = 0;
  virtual ExchangeFiles& Exchange() = 0;
  virtual platform::FileDialog& Files() = 0;
  // The user's folders and language; null: those settings do nothing.
  virtual platform::UserEnvironment* Environment() = 0;
  // The other pages, for what one page's change shows on another.
  virtual KeyPage& Keys() = 0;
  virtual LightingPage& Lighting() = 0;
  virtual MacroPage& Macros() = 0;
};
