/*
 * Runs the dialog that binds one key of one profile to a macro or a shortcut chord. The
 * constructor fixes the function kind. InitUI lays out the controls and fills the choice list from
 * the store's macros or the chord table. ApplyCustomKey reads the selected choice, writes a
 * KeyAssignment row to the store and ends the dialog. m_choices mirrors the choice combo box item
 * for item, so a selected index also picks the text saved as the key's description.
 */
#include "main_window/CustomKeyDlg.h"

#include "CArea.h"
#include "CCheckButton.h"
#include "CImageButton.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MText.h"
#include "app/LanguageText.h"
#include "keyboard_model/KeyFunction.h"
#include "keyboard_model/KeyNames.h"
#include "main_window/KeyMarks.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "storage/DataStore.h"

namespace {

constexpr UINT kIdTitleBand = 30;
constexpr UINT kIdTitle = 31;
constexpr UINT kIdClose = 32;
constexpr UINT kIdKeyArea = 33;
constexpr UINT kIdKeyName = 34;
constexpr UINT kIdTypeLabel = 35;
constexpr UINT kIdType = 36;
constexpr UINT kIdChoice = 37;
constexpr UINT kIdEdit = 38;
constexpr UINT kIdShift = 39;
constexpr UINT kIdAlt = 42;
constexpr UINT kIdOpenFile = 43;
constexpr UINT kIdApply = 44;
constexpr COLORREF kBandColour = 0x78500C;
constexpr ARGB kWhite = 0xFFFFFFFF;

// Dialog text number for the title and the type list: one for macros, another for every other
// kind.
int TitleOf(int type) { return type == kFunctionMacro ? 206 : 209; }

}  // namespace

CustomKeyDlg::CustomKeyDlg(int key, int profile, int mode, UserPrompts& prompts)
    : m_prompts(prompts),
      m_key(key), m_profile(profile), m_type(mode == kFunctionMacro ? kFunctionMacro : kFunctionShortcut) {}

bool CustomKeyDlg::Open(HWND parent) {
  m_parent = parent;
  if (!Create(parent, "CustomKeyDlg", WS_POPUP | WS_VISIBLE | 0x06000000, WS_EX_TOOLWINDOW,
              CRect(0, 0, kWidth, kHeight))) {
    return false;
  }
  CenterWindow();
  return true;
}

void CustomKeyDlg::InitUI(CRect client) {
  const int w = client.Width();
  const int h = client.Height();
  LoadBKImage("bk_prompt.png");
  SetBackMode(kBackFrame, 30);
  EnableWndDrag(1);
  if (auto* band = static_cast<CArea*>(CreateArea("CArea", kIdTitleBand, CRect(1, 1, w - 1, 51), "", 1, 1))) {
    band->SetTransparent(50, 50, kBandColour);
  }
  if (auto* title = static_cast<MText*>(
          CreateArea("MText", kIdTitle, CRect(w / 2 - 100, 1, w / 2 + 100, 51), DialogText(TitleOf(m_type)), 1, 1))) {
    title->SetFontWidth(16);
    title->SetAlignment(kTextCenter, kTextVCenter);
    title->SetTextColor(kWhite);
  }
  if (auto* close = static_cast<CImageButton*>(CreateControl("CImageButton", kIdClose, CRect(w - 50, 10, w - 20, 40),
                                                             "", 1, 1))) {
    close->SetImage("main_sysbtn_close.png", 4);
  }
  // The tinted area and the key's name share this rectangle.
  const CRect keyRect(50, 130, 170, 198);
  if (auto* area = static_cast<CArea*>(CreateArea("CArea", kIdKeyArea, keyRect, "", 1, 1))) {
    area->SetTransparent(30, 30, kBandColour);
  }
  if (auto* name = static_cast<MText*>(CreateArea("MText", kIdKeyName, keyRect, KeyCodeLabel(m_key), 1, 1))) {
    name->SetAlignment(kTextCenter, kTextVCenter);
    name->SetTextColor(kWhite);
  }
  if (auto* label = static_cast<MText*>(
          CreateArea("MText", kIdTypeLabel, CRect(200, 130, 320, 160), DialogText(204), 1, 1))) {
    label->SetTextColor(kWhite);
  }
  if (auto* type = static_cast<MComboBox*>(CreateControl("MComboBox", kIdType, CRect(200, 160, 400, 198), "", 1, 1))) {
    type->SetImage("img_combobox.png", 4);
    // The type list holds only the dialog's own kind, with the kind as its item data.
    type->AddItem(DialogText(TitleOf(m_type)), m_type);
    type->SetCurSel(0);
  }
  if (auto* choice = static_cast<MComboBox*>(CreateControl("MComboBox", kIdChoice, CRect(410, 160, 610, 198), "", 1, 1))) {
    choice->SetImage("img_combobox.png", 4);
  }
  // The fields of the other function kinds exist but stay hidden here.
  CreateControl("MEdit", kIdEdit, CRect(410, 210, 610, 240), "", 0, 1);
  const char* modifiers[] = {"Shift", "Ctrl", "Win", "Alt"};
  // Ids 39 to 42 map to modifiers[0..3] through id - kIdShift, so the ids must stay consecutive
  // and in the array's order.
  for (UINT id = kIdShift; id <= kIdAlt; ++id) {
    if (auto* box = static_cast<CCheckButton*>(
            CreateControl("CCheckButton", id, CRect(), modifiers[id - kIdShift], 0, 1))) {
      box->SetImage("btn_checkbox.png", 4);
    }
  }
  if (auto* file = static_cast<CImageButton*>(CreateControl("CImageButton", kIdOpenFile, CRect(), "", 0, 1))) {
    file->SetImage("btn_openfile.png", 4);
  }
  if (auto* apply = static_cast<MButton*>(
          CreateControl("MButton", kIdApply, CRect(w - 170, h - 50, w - 50, h - 12), DialogText(20), 1, 1))) {
    apply->SetImage("btn_apply.png", 4);
    apply->SetFrameSize(8);
    apply->SetTextColor(kWhite);
  }
  // Filled last, once the choice box exists, so the box receives the items.
  FillChoices();
}

void CustomKeyDlg::FillChoices() {
  // Both lists are rebuilt together, which keeps list index i naming m_choices[i].
  m_choices.clear();
  auto* choice = static_cast<MComboBox*>(GetControl(kIdChoice));
  if (choice) choice->DelAllItems();
  auto add = [&](const std::string& text, int data) {
    m_choices.push_back(text);
    if (choice) choice->AddItem(text, data);
  };
  if (m_type == kFunctionMacro) {
    std::vector<Macro> macros;
    GetDataStore().GetMacros(macros);
    for (const Macro& macro : macros) {
      // The item data is the macro id, which ApplyCustomKey saves as macro_value.
      add(MacroDisplayName(macro.name, GetLanguageId(), DialogText(331)), macro.macro_id);
    }
  } else {
    // The item data is the chord value, so ApplyCustomKey saves the chord itself.
    for (const ShortcutChord& chord : ShortcutChords()) add(DialogText(ShortcutTextId(chord.value)), chord.value);
  }
  if (choice && !m_choices.empty()) choice->SetCurSel(0);
}

void CustomKeyDlg::Choose(int index) {
  if (auto* choice = static_cast<MComboBox*>(GetControl(kIdChoice))) choice->SetCurSel(index);
}

LRESULT CustomKeyDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  if (code != kNotifyClicked) return 0;
  switch (id) {
    case kIdClose: DoCancel(); return 1;
    // The type list holds one kind only, so a click refills the same choices and resets the
    // selection to the first one.
    case kIdType: FillChoices(); return 1;
    case kIdApply: ApplyCustomKey(); return 1;
    default: return 0;
  }
}

void CustomKeyDlg::ApplyCustomKey() {
  auto* choice = static_cast<MComboBox*>(GetControl(kIdChoice));
  const int index = choice ? choice->GetCurSel() : -1;
  // With no selection, the index is -1, the value 0 and the description empty.
  const int value = index >= 0 ? static_cast<int>(choice->GetItemData(index)) : 0;
  const std::string text = index >= 0 && index < static_cast<int>(m_choices.size()) ? m_choices[index] : "";
  // A macro without events is refused with a message and the dialog stays open; shortcuts are
  // saved without a check.
  if (m_type == kFunctionMacro && GetDataStore().CountMacroEvents(value) == 0) {
    m_prompts.Message(GetSafeHwnd(), DialogText(206), DialogText(293), CUIMessageBox::kOk);
    return;
  }
  KeyAssignment row;
  row.profile = m_profile;
  // Always the base layer: the dialog offers no layer choice.
  row.fn_layer = 0;
  row.key_code = m_key;
  row.macro_type = m_type;
  row.macro_value = value;
  row.macro_desc = text;
  GetDataStore().SaveKeyAssignment(row);
  DoOK();
}

int ShowCustomKeyDialog(HWND parent, int key, int profile, int mode, UserPrompts& prompts) {
  CustomKeyDlg dialog(key, profile, mode, prompts);
  // A dialog that could not be created counts as closed.
  if (!dialog.Open(parent)) return 2;
  const UINT result = dialog.ShowModal(SW_SHOW);
  dialog.DestroyWindow();
  // Any end other than OK, such as the close button's cancel, maps to 2.
  return result == 1 ? 1 : 2;
}
