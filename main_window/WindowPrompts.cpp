/*
 * Implements UserPrompts with the program's own windows, each method opening its dialog or menu
 * modally over the given parent. WindowPrompts hands out one shared instance. CustomKey passes
 * that instance on to ShowCustomKeyDialog, and WaitForDevice drops the wait dialog's result.
 */
#include "MenuWnd.h"
#include "main_window/CloseWindowTipDlg.h"
#include "main_window/CustomKeyDlg.h"
#include "main_window/MessageBox.h"
#include "main_window/UserPrompts.h"
#include "main_window/WaitDlg.h"

namespace {

constexpr int kMenuWidth = 200;
constexpr int kMenuFrame = 30;

class ProgramWindows : public UserPrompts {
 public:
  int Message(HWND parent, const std::string& title, const std::string& message, int mode) override {
    return ShowMessageBox(message, parent, title, mode);
  }

  void Menu(HWND parent, CPoint screenPoint, UINT message, const std::vector<MenuEntry>& entries) override {
    MenuWnd menu(nullptr);
    // When creation fails, the call returns without showing any menu.
    if (!menu.Create(parent, screenPoint, message, "", kMenuFrame, kMenuWidth, static_cast<enumBackMode>(1))) return;
    for (const MenuEntry& entry : entries) menu.AddMenu(entry.text, entry.id);
    // The choice is posted to the parent, which handles it once this returns.
    menu.ShowModal(SW_SHOW);
  }

  int CustomKey(HWND parent, int key, int profile, int mode) override {
    return ShowCustomKeyDialog(parent, key, profile, mode, *this);
  }

  void WaitForDevice(MWindow& parent) override { ShowWaitDialog(parent); }

  void CloseSettings(HWND parent) override { ShowCloseWindowTipDialog(parent); }
};

}  // namespace

// The static is built on the first call, and every later call returns that same object.
UserPrompts& WindowPrompts() {
  static ProgramWindows windows;
  return windows;
}
