/*
 * Acts on each of the program's windows in Manager's list whose title exactly equals one of the
 * given titles, either posting WM_CLOSE with a code or hiding it.
 */
#include "main_window/WindowCloser.h"

#include "MWindow.h"
#include "Manager.h"

namespace {

template <class Action>
void ForWindowsTitled(std::initializer_list<const char*> titles, Action action) {
  for (MWindow* window : Manager::GetWindows()) {
    std::string title;
    // Skips null entries and windows whose title cannot be read.
    if (!window || !window->GetWindowTextW(title)) continue;
    for (const char* wanted : titles) {
      if (title == wanted) {
        action(*window);
        // Acts at most once per window, even when a title is listed twice.
        break;
      }
    }
  }
}

}  // namespace

void CloseWindowsTitled(std::initializer_list<const char*> titles, unsigned code) {
  ForWindowsTitled(titles, [code](MWindow& window) { window.PostMessageW(WM_CLOSE, code, 0); });
}

void CloseOtherWindows() {
  CloseWindowsTitled({"CloseWindowTipDlg", "CustomKeyDlg", "WaitDlg", "Menu Window"}, 0);
  CloseWindowsTitled({"MessageBox"}, 2);
  ForWindowsTitled({"KeyboardTip Window", "ComboWnd"}, [](MWindow& window) { window.ShowWindow(SW_HIDE); });
}
