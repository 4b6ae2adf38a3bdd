/*
 * Connects the key page's keyboard picture, function chooser and key menu to the stored key
 * assignments of layer 0 of the current profile. A click on the picture records the key in m_key
 * and checks the chooser item of its stored key function; a right release also opens the key menu
 * under the key. A chooser press or a menu entry then goes through AssignKeyFunction, which saves
 * the row, updates the key's check mark and tip, and re-applies the key table. Until Attach is
 * called, the picture and chooser updates are skipped.
 */
#include "main_window/KeyAssigner.h"

#include <vector>

#include "KeyFuncControl.h"
#include "KeyboardCtrl.h"
#include "app/LanguageText.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyMarks.h"
#include "main_window/PageHost.h"
#include "session/PageInterfaces.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "storage/DataStore.h"

namespace {

constexpr int kFnMessageText = 365;
constexpr int kFnMessageTitle = 366;

// Copies the five function fields of a stored row, so the chooser can be matched against it.
KeyFunction FunctionOf(const KeyAssignment& row) {
  return {row.macro_type, row.macro_value, row.macro_value2, row.macro_value3, row.macro_desc};
}

}  // namespace

void KeyAssigner::Attach(KeyboardCtrl* keyboard, KeyFuncControl* chooser) {
  m_keyboard = keyboard;
  m_chooser = chooser;
}

void KeyAssigner::ShowFnMessage() {
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(kFnMessageTitle), DialogText(kFnMessageText),
                             CUIMessageBox::kOk);
}

void KeyAssigner::MarkChooserFor(const KeyFunction& f) {
  if (!m_chooser) return;
  const ChooserItemKey item = ChooserItemFor(f);
  m_chooser->SetItemCheckByItemData(item.itemData, item.value, item.value2);
}

void KeyAssigner::OnKeyboardKeyClick(UINT code) {
  // Only a left click or a right release selects a key; other notifications are ignored.
  if (code != kNotifyClicked && code != kNotifyRightUp) return;
  if (!m_keyboard) return;
  // The chooser is cleared first, so a key without a stored key function shows no checked item.
  if (m_chooser) m_chooser->SetItemCheckByItemData(0, 0, 0);
  m_key = static_cast<int>(m_keyboard->GetCurrentKeyValue());
  // m_key is kept even when below 1, so a later menu or chooser choice sees no key and
  // AssignKeyFunction stores nothing.
  if (m_key < 1) return;
  // The Fn key is deselected on the picture and answered with a message; it never gets a function.
  if (m_key == kFnKey) {
    m_keyboard->SetSelectItem(-1);
    ShowFnMessage();
    return;
  }
  KeyAssignment row;
  // Only a stored plain key function checks a chooser item; other types leave the chooser clear.
  if (GetDataStore().GetKeyAssignment(m_profile, 0, m_key, row) && row.macro_type == kFunctionKey) {
    MarkChooserFor(FunctionOf(row));
  }
  // A left click ends here; a right release goes on to the menu.
  if (code != kNotifyRightUp) return;
  // The menu opens under the key it is about.
  CPoint at(0, 0);
  const std::vector<KEY_INFO*> keys = m_keyboard->GetKeyItems();
  const int selected = m_keyboard->GetSelectItem();
  if (selected >= 0 && selected < static_cast<int>(keys.size())) {
    const CRect rect = m_keyboard->KeyWindowRect(*keys[selected]);
    at = CPoint(rect.left, rect.bottom);
  }
  m_window.ToScreen(at);
  // The chosen entry comes back under kMsgKeyMenuResult, and its id is one of MenuEntry.
  m_window.Prompts().Menu(m_window.Hwnd(), at, kMsgKeyMenuResult,
                          {{kMenuRestore, DialogText(201)},
                           {kMenuMacro, DialogText(206)},
                           {kMenuShortcut, DialogText(209)},
                           {kMenuDisable, DialogText(kDisabledTextId)}});
}

void KeyAssigner::OnKeyMenuResult(UINT entry) {
  switch (entry) {
    // Restore stores an empty function; when that yields no row id, AssignKeyFunction clears the
    // key's check and tip.
    case kMenuRestore: AssignKeyFunction({}); break;
    case kMenuDisable: AssignKeyFunction({kFunctionDisabled, 1, 0, 0, DialogText(kDisabledTextId)}); break;
    case kMenuMacro:
    case kMenuShortcut: {
      // Macro and shortcut go to the custom-key dialog rather than AssignKeyFunction, so they
      // check the key themselves.
      if (m_key < 1 || m_key == kFnKey) return;
      const int mode = entry == kMenuMacro ? kFunctionMacro : kFunctionShortcut;
      // Only a result of 1 counts as saved; then the marks of the whole profile are rebuilt and
      // the key table applied, otherwise nothing changes.
      if (m_window.Prompts().CustomKey(m_window.Hwnd(), m_key, m_profile, mode) == 1) {
        RefreshKeyMarks(m_profile);
        m_session.ApplyKeyTable();
      }
      break;
    }
    default: break;
  }
}

void KeyAssigner::OnKeyFunctionChosen() {
  if (m_key == kFnKey) {
    ShowFnMessage();
    return;
  }
  int first = 0, itemData = 0, value = 0, value2 = 0;
  std::string text;
  // With no chooser or no current item, nothing is assigned.
  if (!m_chooser || !m_chooser->GetCurItemData(first, itemData, value, value2, text)) return;
  AssignKeyFunction(FunctionForChooserItem(itemData, value, value2, text));
}

int KeyAssigner::AssignKeyFunction(const KeyFunction& f) {
  KeyAssignment row;
  row.profile = m_profile;
  // Every assignment from this page goes to layer 0 of the current profile.
  row.fn_layer = 0;
  row.key_code = m_key;
  row.macro_type = f.macro_type;
  row.macro_value = f.macro_value;
  row.macro_value2 = f.macro_value2;
  row.macro_value3 = f.macro_value3;
  row.macro_desc = f.macro_desc;
  // A key that is no key (nothing selected) is never stored.
  const int id = m_key >= 1 && m_key != kFnKey ? GetDataStore().SaveKeyAssignment(row) : 0;
  if (m_keyboard) {
    // With no row (nothing selected, Fn, or the store returned below 1), the key loses its mark
    // and tip, and the selection and the chooser are cleared.
    if (id < 1) {
      m_keyboard->SetTipKey(m_key, "", "");
      m_keyboard->SetKeyCheck(m_key, 0);
      m_keyboard->SetSelectItem(-1);
      m_keyboard->UpdateControl(1, 0);
      if (m_chooser) m_chooser->SetItemCheckByItemData(0, 0, 0);
    } else {
      m_keyboard->SetKeyCheck(m_key, 1);
      m_keyboard->UpdateControl(1, 0);
      if (const int title = KeyTipTitle(f.macro_type); title != 0) {
        // A disabled key's tip shows the title with an empty second line.
        const std::string text = f.macro_type == kFunctionDisabled ? "" : f.macro_desc;
        m_keyboard->SetTipKey(m_key, DialogText(title), text);
      }
      // The chooser is marked only for key and consumer functions.
      if (f.macro_type == kFunctionKey || f.macro_type == kFunctionConsumer) MarkChooserFor(f);
    }
  }
  // The key table is applied in every case, including when no row was stored.
  m_session.ApplyKeyTable();
  return id;
}

// Rebuilds from scratch: every mark and tip is cleared, then each layer-0 row of `profile` gets a
// check, and a tip when its type has a title; the picture redraws once at the end.
void KeyAssigner::RefreshKeyMarks(int profile) {
  if (!m_keyboard) return;
  if (m_chooser) m_chooser->SetItemCheckByItemData(0, 0, 0);
  m_keyboard->ResetAllItemCheck();
  m_keyboard->ResetTipKey();
  std::vector<KeyAssignment> rows;
  GetDataStore().GetKeyAssignments(profile, 0, rows);
  const auto text = [](int number) { return DialogText(number); };
  for (const KeyAssignment& row : rows) {
    m_keyboard->SetKeyCheck(row.key_code, 1);
    const int title = KeyTipTitle(row.macro_type);
    if (title == 0) continue;
    m_keyboard->SetTipKey(row.key_code, DialogText(title),
                          row.macro_type == kFunctionDisabled ? "" : BuildKeyTipText(row, GetLanguageId(), text));
  }
  m_keyboard->UpdateControl(1, 0);
}
