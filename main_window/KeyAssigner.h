#pragma once

#include "MTypes.h"
#include "keyboard_model/KeyCodes.h"
#include "keyboard_model/KeyFunction.h"

class KeyboardCtrl;
class KeySession;
class PageHost;
class KeyFuncControl;

// Gives keys of the current profile new functions from the key page: the
// user picks a key on the keyboard picture and a function in the chooser or
// the key's menu. Every assignment is stored, marked on the picture and
// applied to the key filter at once. Window thread only.
class KeyAssigner {
 public:
  // Key value of the Fn key, which cannot be given another function.
  // The layouts give the Fn key this code; the keyboard handles it itself.
  static constexpr int kFnKey = kKeyCodeFn;
  // Ids of the key menu's entries.
  enum MenuEntry : UINT { kMenuRestore = 606, kMenuDisable = 607, kMenuMacro = 608, kMenuShortcut = 609 };

  KeyAssigner(PageHost& window, KeySession& session) : m_window(window), m_session(session) {}

  void Attach(KeyboardCtrl* keyboard, KeyFuncControl* chooser);

  int Profile() const { return m_profile; }
  void SetProfile(int profile) { m_profile = profile; }
  int CurrentKey() const { return m_key; }

  // A left (2) or right (5) release on the keyboard picture.
  void OnKeyboardKeyClick(UINT code);
  // The chooser reported a press: the pressed item becomes the key's.
  void OnKeyFunctionChosen();
  // The key menu's choice.
  void OnKeyMenuResult(UINT entry);

  // Stores `f` for the current key of the current profile, marks the key
  // and applies the key table. The new row id, or 0 (no row: the key has
  // its own function again).
  int AssignKeyFunction(const KeyFunction& f);
  // Check marks and tips of every key of `profile`.
  void RefreshKeyMarks(int profile);

 private:
  void ShowFnMessage();
  void MarkChooserFor(const KeyFunction& f);

  PageHost& m_window;
  KeySession& m_session;
  KeyboardCtrl* m_keyboard = nullptr;
  KeyFuncControl* m_chooser = nullptr;
  int m_profile = 0;
  int m_key = 0;
};
