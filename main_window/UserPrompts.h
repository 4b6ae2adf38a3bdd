#pragma once

#include <string>
#include <vector>

#include "MTypes.h"

class MWindow;

// The small modal windows a page opens to ask the user something. The main
// window shows the program's own; tests put answers of their own in their
// place, since a modal window waits for a person.
class UserPrompts {
 public:
  struct MenuEntry {
    UINT id;
    std::string text;
  };

  virtual ~UserPrompts() = default;
  // The message box (CUIMessageBox modes): 1 for OK, 2 for Cancel or closed.
  virtual int Message(HWND parent, const std::string& title, const std::string& message, int mode) = 0;
  // A pop-up menu at `screenPoint`. The chosen entry comes back to `parent`
  // as window message `message` with the entry's id in lParam.
  virtual void Menu(HWND parent, CPoint screenPoint, UINT message, const std::vector<MenuEntry>& entries) = 0;
  // The custom key dialog for `key` of `profile` in `mode` (3 macro, 7
  // shortcut): 1 when it stored a function, 2 when closed.
  virtual int CustomKey(HWND parent, int key, int profile, int mode) = 0;
  // The spinner over `parent` while the device worker sends; the worker
  // closes it.
  virtual void WaitForDevice(MWindow& parent) = 0;
  // The dialog that sets what the close button does; it stores the choice
  // ("exit_mode") itself.
  virtual void CloseSettings(HWND parent) = 0;
};

// The program's own windows.
UserPrompts& WindowPrompts();
