#pragma once

#include <string>
#include <vector>

#include "MDialog.h"

class UserPrompts;

// The small dialog that gives one key of one profile a macro (mode 3) or a
// shortcut (mode 7, and any other mode). It stores the chosen function as
// the key's assignment itself and ends with 1 when it stored one, 2 when it
// was closed.
class CustomKeyDlg : public MDialog {
 public:
  static constexpr int kWidth = 660;
  static constexpr int kHeight = 360;

  // `prompts` shows the message when a macro cannot be assigned.
  CustomKeyDlg(int key, int profile, int mode, UserPrompts& prompts);

  // Creates the dialog centred over `parent`. False when no window can be made.
  bool Open(HWND parent);

  void InitUI(CRect client) override;
  LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

  // The function type the dialog offers (3 or 7).
  int Type() const { return m_type; }
  // The texts of the choices, in list order.
  const std::vector<std::string>& Choices() const { return m_choices; }
  // Picks choice `index` as the user would in the list.
  void Choose(int index);
  // The apply button: stores the chosen function and ends with 1, or says
  // why it cannot (a macro without events) and stays open.
  void ApplyCustomKey();

 private:
  void FillChoices();

  UserPrompts& m_prompts;
  int m_key;
  int m_profile;
  int m_type;
  HWND m_parent = nullptr;
  std::vector<std::string> m_choices;
};

// Shows the dialog and waits for it: 1 when it stored a function, else 2.
int ShowCustomKeyDialog(HWND parent, int key, int profile, int mode, UserPrompts& prompts);
