/*
 * Lists the stored macros, shows the selected macro's recorded lines and playback settings, and
 * writes each edit back to the data store, then reapplies the key table through the session after
 * changes that affect it. OnControl routes the page's notifications to the handlers below.
 * Recording uses two recorders: m_recorder turns keys into lines and delays, while the session's
 * recorder delivers raw keys on its own thread. Each delivered key is posted to the window thread
 * and dropped unless the generation it captured is still m_generation, which every start, and
 * every stop that has something to stop, replaces. m_copySource holds the macro picked by Copy,
 * and the paste menu opens only while it is set; loading the list or a macro clears it.
 */
#include "main_window/MacroEditor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CRadioButton.h"
#include "CRecordList.h"
#include "DListBox.h"
#include "MEdit.h"
#include "MTabLayout.h"
#include "app/LanguageText.h"
#include "main_window/ControlIds.h"
#include "main_window/KeyMarks.h"
#include "main_window/KeyPage.h"
#include "main_window/ExchangeFiles.h"
#include "main_window/PageHost.h"
#include "session/PageInterfaces.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/UserPrompts.h"
#include "keyboard_model/KeyNames.h"
#include "keyboard_model/LinuxKeyTable.h"
#include "platform/KeyboardRecorder.h"
#include "profiles/ProfileNames.h"
#include "storage/DataStore.h"

namespace {

constexpr UINT kIdMacroList = 207;
constexpr UINT kIdNew = 217, kIdDelete = 218, kIdCopy = 219, kIdImport = 220, kIdExport = 221, kIdRename = 222;
constexpr UINT kIdPlayCount = 223;
constexpr UINT kIdRecordDelays = 225, kIdNoDelays = 226, kIdFixedDelays = 227;
constexpr UINT kIdFixedDelay = 228;
constexpr UINT kIdLineUp = 235, kIdLineDown = 236, kIdLineDelete = 237;
constexpr UINT kIdRecordList = 242;
constexpr UINT kIdSaveLines = 243;
constexpr UINT kIdStartRecording = 230, kIdStopRecording = 231;
constexpr UINT kIdKeyField = 213;
constexpr int kMacroPageTitle = 52;
constexpr int kMacroWordText = 331;
// SavePlayback clamps the play count into this range.
constexpr int kMinPlayTimes = 1, kMaxPlayTimes = 99;
constexpr int kDefaultFixedDelay = 10;

// The controls that act on the selected macro.
constexpr UINT kEditingControls[] = {kIdDelete,      kIdCopy,        kIdExport,     kIdRename,   kIdPlayCount,
                                     kIdRecordDelays, kIdNoDelays,    kIdFixedDelays, kIdLineUp,  kIdLineDown,
                                     kIdLineDelete,  kIdRecordList,  kIdSaveLines};

// Reads the leading digits and stops at the first non-digit, capping the value at 1000000 so the
// sum cannot overflow: "12ab" gives 12, "" and "-5" give 0, "9999999" gives 1000000.
int Decimal(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<long long>(value * 10 + (c - '0'), 1000000);
  }
  return static_cast<int>(value);
}

std::string Shown(const std::string& stored) {
  return MacroDisplayName(stored, GetLanguageId(), DialogText(kMacroWordText));
}

}  // namespace

DListBox* MacroEditor::List() {
  return m_page ? static_cast<DListBox*>(m_page->GetControl(kIdMacroList)) : nullptr;
}

CRecordList* MacroEditor::Lines() {
  return m_page ? static_cast<CRecordList*>(m_page->GetControl(kIdRecordList)) : nullptr;
}

// The list stores each macro's id as item data. No list, no selection or negative data all give 0,
// so callers treat any id <= 0 as nothing selected.
int MacroEditor::SelectedMacro() {
  DListBox* list = List();
  if (!list || list->GetCurSel() < 0) return 0;
  return std::max(0, static_cast<int>(list->GetItemData(list->GetCurSel())));
}

void MacroEditor::EnableEditing(bool enabled) {
  for (UINT id : kEditingControls) {
    if (MControl* control = m_page->GetControl(id)) control->SetEnabled(enabled ? 1 : 0);
  }
  // The fixed delay is editable only while the fixed delay mode is chosen.
  auto* fixed = static_cast<CRadioButton*>(m_page->GetControl(kIdFixedDelays));
  if (MControl* field = m_page->GetControl(kIdFixedDelay)) field->SetEnabled(enabled && fixed && fixed->GetCheck());
}

// ---------------------------------------------------------------- the list

void MacroEditor::LoadMacroList() {
  DListBox* list = List();
  if (!list) return;
  // A reloaded list forgets the copied macro, so the paste menu stays closed until Copy is used
  // again.
  m_copySource = 0;
  list->DeleteAllItems();
  if (CRecordList* lines = Lines()) lines->DeleteAllItems();
  // Editing stays disabled when the store has no macros; otherwise the first row is selected and
  // its lines are loaded.
  EnableEditing(false);
  std::vector<Macro> macros;
  GetDataStore().GetMacros(macros);
  for (const Macro& macro : macros) list->AddString(Shown(macro.name), static_cast<long>(macro.macro_id), 0);
  if (macros.empty()) return;
  list->SetCurSel(0);
  LoadMacro(macros.front().macro_id);
  EnableEditing(true);
}

void MacroEditor::RefreshNames() {
  DListBox* list = List();
  if (!list) return;
  Macro macro;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    // A row whose macro the store can no longer read keeps its current text.
    if (GetDataStore().GetMacro(static_cast<int>(list->GetItemData(row)), macro)) {
      list->ModifyItemString(row, Shown(macro.name));
    }
  }
}

// Resets every control first (play once, recorded delays, fixed delay 10 and disabled), so a macro
// that cannot be read shows these defaults and no lines.
void MacroEditor::LoadMacro(int id) {
  CRecordList* lines = Lines();
  if (!lines) return;
  lines->DeleteAllItems();
  m_copySource = 0;
  auto* count = static_cast<MEdit*>(m_page->GetControl(kIdPlayCount));
  auto* fixed = static_cast<MEdit*>(m_page->GetControl(kIdFixedDelay));
  auto check = [this](UINT id) {
    if (auto* radio = static_cast<CRadioButton*>(m_page->GetControl(id))) radio->SetCheck(1);
  };
  if (count) count->SetEditText("1");
  check(kIdRecordDelays);
  if (fixed) {
    fixed->SetEditText(std::to_string(kDefaultFixedDelay));
    fixed->SetEnabled(0);
  }
  Macro macro;
  if (!GetDataStore().GetMacro(id, macro)) return;
  if (count) count->SetEditText(std::to_string(macro.play_times));
  // Delay type 2 checks no delays and 3 checks fixed delays; any other value keeps recorded delays
  // checked.
  if (macro.delay_type == 2) check(kIdNoDelays);
  if (macro.delay_type == 3) {
    check(kIdFixedDelays);
    if (fixed) {
      fixed->SetEditText(std::to_string(macro.delay_time));
      fixed->SetEnabled(1);
    }
  }
  std::vector<MacroRecord> records;
  GetDataStore().GetMacroRecords(id, records);
  for (const MacroRecord& record : records) lines->AddString(record.desc, record.type, record.value, record.delay_time);
  lines->UpdateControl(1, 0);
}

void MacroEditor::SelectMacro() {
  const int id = SelectedMacro();
  // With nothing selected, editing is disabled and the lines are cleared, but the store is left
  // untouched.
  if (id <= 0) {
    EnableEditing(false);
    if (CRecordList* lines = Lines()) lines->DeleteAllItems();
    return;
  }
  EnableEditing(true);
  LoadMacro(id);
}

void MacroEditor::NewMacro() {
  DListBox* list = List();
  if (!list) return;
  std::vector<std::string> taken;
  // Names are taken from the listed texts, so the new name differs from every name shown.
  for (int i = 0; i < list->GetItemCount(); ++i) taken.push_back(list->GetItemText(i));
  const std::string name = NextProfileName(taken, DialogText(kMacroWordText));
  const int id = GetDataStore().AddMacro(name);
  // An id <= 0 means the store added nothing, so nothing is listed.
  if (id <= 0) return;
  // AddString returns the new row, which becomes the selection.
  list->SetCurSel(list->AddString(name, static_cast<long>(id), 0));
  LoadMacro(id);
  EnableEditing(true);
}

void MacroEditor::DeleteSelectedMacro() {
  DListBox* list = List();
  const int id = SelectedMacro();
  if (!list || id <= 0) return;
  const int row = list->GetCurSel();
  // The macro goes with its lines and every key that plays it.
  if (!GetDataStore().DeleteMacro(id)) return;
  list->DeleteItem(row);
  // The row above becomes selected; deleting the first row selects -1, which is no selection.
  list->SetCurSel(row - 1);
  if (CRecordList* lines = Lines()) lines->DeleteAllItems();
  // Keys that played the macro lose their marks, and the device gets the changed key table.
  m_window.Keys().Keys().RefreshKeyMarks(m_window.Keys().CurrentProfile());
  m_session.ApplyKeyTable();
  if (list->GetItemCount() == 0) EnableEditing(false);
}

void MacroEditor::CopyMacro() {
  // Copy pastes at once; the remembered id also lets the list's context menu paste it again later.
  m_copySource = SelectedMacro();
  PasteMacro();
}

void MacroEditor::PasteMacro() {
  DListBox* list = List();
  Macro source;
  if (!list || m_copySource <= 0 || !GetDataStore().GetMacro(m_copySource, source)) return;
  std::vector<std::string> taken;
  for (int i = 0; i < list->GetItemCount(); ++i) taken.push_back(list->GetItemText(i));
  Macro copy = source;
  // The copy's name is the source name followed by " -", made distinct from every listed name by
  // NextProfileName.
  copy.name = NextProfileName(taken, source.name + " -");
  copy.link_count = 0;
  const int id = GetDataStore().AddMacroFull(copy);
  if (id <= 0) return;
  list->AddString(copy.name, static_cast<long>(id), 0);
  std::vector<MacroRecord> records;
  GetDataStore().GetMacroRecords(m_copySource, records);
  // The source's lines are repointed at the new id before being stored; a source without lines
  // adds none.
  for (MacroRecord& record : records) record.macro_id = id;
  if (!records.empty()) GetDataStore().AddMacroRecords(records);
}

void MacroEditor::OpenMacroMenu() {
  // The menu opens only after a Copy. It appears under the selected row's left edge, or at the
  // list's origin when no row is selected, and its choice returns through kMsgMacroMenuResult to
  // OnMenuResult.
  if (m_copySource <= 0) return;
  CPoint at(0, 0);
  if (DListBox* list = List(); list && list->GetCurSel() >= 0) {
    const CRect row = list->GetItemRect(list->GetCurSel());
    at = CPoint(row.left, row.bottom);
  }
  m_window.ToScreen(at);
  m_window.Prompts().Menu(m_window.Hwnd(), at, kMsgMacroMenuResult, {{kMenuPaste, DialogText(32)}});
}

void MacroEditor::OnMenuResult(UINT entry) {
  if (entry == kMenuPaste) PasteMacro();
}

void MacroEditor::FinishMacroRename() {
  DListBox* list = List();
  const int id = SelectedMacro();
  if (!list || id <= 0) return;
  const int row = list->GetCurSel();
  // The in-place edit has already put the new text in the row, so the name is read back from the
  // list.
  const std::string name = list->GetItemText(row);
  int refusal = 0;
  if (name.empty()) {
    refusal = 330;
  } else if (!IsAcceptableProfileName(name)) {
    refusal = 621;
  }
  if (refusal == 0) {
    GetDataStore().RenameMacro(id, name);
    return;
  }
  // On refusal, the message is shown and the row gets back the stored name.
  m_window.Prompts().Message(m_window.Hwnd(), DialogText(33), DialogText(refusal), CUIMessageBox::kOk);
  Macro macro;
  if (GetDataStore().GetMacro(id, macro)) list->ModifyItemString(row, Shown(macro.name));
}

// ---------------------------------------------------------------- playback settings

int MacroEditor::ChosenDelayType() {
  // Fixed delays win over no delays; with neither checked, recorded delays are used.
  auto checked = [this](UINT radio) {
    auto* button = static_cast<CRadioButton*>(m_page->GetControl(radio));
    return button && button->GetCheck();
  };
  if (checked(kIdFixedDelays)) return MacroRecorder::kFixedDelay;
  return checked(kIdNoDelays) ? MacroRecorder::kNoDelays : MacroRecorder::kRecordDelays;
}

int MacroEditor::ChosenFixedDelay() {
  auto* field = static_cast<MEdit*>(m_page->GetControl(kIdFixedDelay));
  // The field's number counts only in fixed-delay mode; otherwise the default of 10 is returned.
  if (ChosenDelayType() != MacroRecorder::kFixedDelay || !field) return kDefaultFixedDelay;
  return Decimal(field->GetEditText());
}

void MacroEditor::SavePlayback() {
  const int id = SelectedMacro();
  auto* count = static_cast<MEdit*>(m_page->GetControl(kIdPlayCount));
  if (id <= 0 || !count) return;
  Macro macro;
  macro.macro_id = id;
  // "0" becomes 1, "250" becomes 99 and "abc" becomes 1. The field is rewritten whenever the text
  // differs, so "007" shows as "7".
  macro.play_times = std::clamp(Decimal(count->GetEditText()), kMinPlayTimes, kMaxPlayTimes);
  if (count->GetEditText() != std::to_string(macro.play_times)) count->SetEditText(std::to_string(macro.play_times));
  // Only the id, play times and delay fields of this fresh Macro are filled for
  // UpdateMacroPlayback.
  macro.delay_type = ChosenDelayType();
  macro.delay_time = ChosenFixedDelay();
  GetDataStore().UpdateMacroPlayback(macro);
  m_session.ApplyKeyTable();
}

// ---------------------------------------------------------------- lines

void MacroEditor::MoveLine(int step) {
  CRecordList* lines = Lines();
  if (!lines) return;
  const int at = lines->GetCurSel();
  const int to = at + step;
  // Moves past either end are ignored. The moved line stays selected and the new order is stored
  // at once.
  if (at < 0 || to < 0 || to >= lines->GetItemCount()) return;
  lines->SwapItem(at, to);
  lines->SetCurSel(to);
  lines->UpdateControl(1, 0);
  SaveMacroRecords();
}

void MacroEditor::DeleteLine() {
  CRecordList* lines = Lines();
  if (!lines) return;
  const int at = lines->GetCurSel();
  if (at < 0) return;
  lines->DeleteItem(at);
  // The line that moved into the deleted line's place is selected; deleting the last line clears
  // the selection.
  lines->SetCurSel(at < lines->GetItemCount() ? at : -1);
  SaveMacroRecords();
}

// Replaces the macro's stored lines with the list's: the old ones are deleted, then each line is
// written with its position as record_index.
void MacroEditor::SaveMacroRecords() {
  const int id = SelectedMacro();
  CRecordList* lines = Lines();
  if (id <= 0 || !lines) return;
  DataStore& store = GetDataStore();
  store.DeleteMacroRecords(id);
  const std::vector<const RecordItem*> items = lines->GetRecordItems();
  if (items.empty()) return;
  std::vector<MacroRecord> records;
  for (size_t i = 0; i < items.size(); ++i) {
    MacroRecord record;
    record.macro_id = id;
    record.type = items[i]->type;
    record.record_index = static_cast<int>(i);
    record.value = items[i]->value;
    record.delay_time = items[i]->delay;
    record.desc = items[i]->text;
    records.push_back(record);
  }
  store.AddMacroRecords(records);
  m_session.ApplyKeyTable();
}

// ---------------------------------------------------------------- recording

void MacroEditor::ShowRecordingButtons(bool recording) {
  // Start and stop swap places, and the list, New, Import and editing controls are disabled until
  // recording ends.
  if (MControl* start = m_page->GetControl(kIdStartRecording)) start->SetVisible(!recording);
  if (MControl* stop = m_page->GetControl(kIdStopRecording)) stop->SetVisible(recording);
  // Nothing else on the page changes while keys are recorded.
  if (DListBox* list = List()) list->SetEnabled(!recording);
  if (MControl* create = m_page->GetControl(kIdNew)) create->SetEnabled(!recording);
  if (MControl* import = m_page->GetControl(kIdImport)) import->SetEnabled(!recording);
  EnableEditing(!recording);
  m_page->UpdateControl(1, 0);
}

void MacroEditor::StartRecording() {
  const int id = SelectedMacro();
  if (id <= 0 || m_recorder.IsRecording() || !m_page) return;
  // m_recorder starts before the session's recorder so that the first keys delivered already have
  // a recording to join. If the session's recorder fails, m_recorder is stopped and the recorder's
  // error is shown.
  m_recorder.Start(ChosenDelayType(), ChosenFixedDelay());
  // A new generation makes keys still queued from an earlier capture or recording fail the check
  // below and be dropped.
  m_generation = std::make_shared<int>(*m_generation + 1);
  std::weak_ptr<int> generation = m_generation;
  const bool started = m_session.Recorder().Start([this, generation](const platform::RecordedKey& key) {
    // The recorder's thread: the lines are the window's.
    m_window.RunOnWindowThread([this, generation, key] {
      if (generation.lock() == m_generation) OnRecordedKey(key);
    });
  });
  if (!started) {
    m_recorder.Stop();
    m_window.Prompts().Message(m_window.Hwnd(), DialogText(kMacroPageTitle), m_session.Recorder().LastError(),
                               CUIMessageBox::kOk);
    return;
  }
  ShowRecordingButtons(true);
}

void MacroEditor::StartKeyCapture() {
  if (m_recorder.IsRecording() || m_capturing || !m_page) return;
  auto* field = static_cast<MEdit*>(m_page->GetControl(kIdKeyField));
  if (!field) return;
  field->SetEditText("");
  m_generation = std::make_shared<int>(*m_generation + 1);
  std::weak_ptr<int> generation = m_generation;
  // Capturing is on only if the recorder started. Only key presses count, and each replaces the
  // field's text, so the field shows the last key pressed.
  m_capturing = m_session.Recorder().Start([this, generation](const platform::RecordedKey& key) {
    if (!key.pressed) return;
    m_window.RunOnWindowThread([this, generation, key] {
      if (generation.lock() != m_generation || !m_capturing) return;
      if (auto* field = static_cast<MEdit*>(m_page->GetControl(kIdKeyField))) {
        field->SetEditText(LayoutKeyName(LinuxToVirtualKey(key.linuxCode), nullptr));
      }
    });
  });
}

void MacroEditor::StopKeyCapture() {
  if (!m_capturing) return;
  m_capturing = false;
  // Replacing the generation drops keys already posted to the window thread before the recorder
  // stops.
  m_generation = std::make_shared<int>(*m_generation + 1);
  m_session.Recorder().Stop();
}

void MacroEditor::StopRecording() {
  // The keyboards come back first, whatever else happens.
  StopKeyCapture();
  // The session's recorder is stopped even when no macro is recording, for example after a key
  // capture.
  m_session.Recorder().Stop();
  if (!m_recorder.IsRecording()) return;
  m_recorder.Stop();
  // The generation changes before the lines are saved, so keys posted late cannot add lines
  // afterwards.
  m_generation = std::make_shared<int>(*m_generation + 1);
  ShowRecordingButtons(false);
  SaveMacroRecords();
}

void MacroEditor::OnRecordedKey(const platform::RecordedKey& key) {
  CRecordList* lines = Lines();
  if (!lines || !m_recorder.IsRecording()) return;
  const int virtualKey = LinuxToVirtualKey(key.linuxCode);
  // Microseconds become milliseconds (1500000 gives 1500). OnKey decides whether the key makes a
  // line; a nonzero previousDelay is first written into the last line already listed.
  const MacroRecorder::Step step =
      m_recorder.OnKey(virtualKey, key.pressed, key.timeMicroseconds / 1000, LayoutKeyName(virtualKey, nullptr));
  if (!step.recorded) return;
  if (step.previousDelay != 0 && lines->GetItemCount() > 0) lines->UpdateDelayTime(step.previousDelay);
  lines->AddString(step.line.desc, step.line.type, step.line.value, step.line.delay);
  lines->UpdateControl(1, 0);
}

// ---------------------------------------------------------------- notifications

LRESULT MacroEditor::OnControl(UINT id, UINT code, WPARAM, LPARAM) {
  // The list, play count, key field and line list are handled by id for any code; every other
  // control acts only on kNotifyClicked. A return of 1 means handled.
  if (!m_page) return 0;
  switch (id) {
    case kIdMacroList:
      if (code == kNotifyPressed) SelectMacro();
      if (code == kNotifyRightUp) OpenMacroMenu();
      if (code == kNotifyEditEnded) FinishMacroRename();
      return 1;
    case kIdPlayCount:
      if (code == kNotifyEditEnded) SavePlayback();
      return 1;
    case kIdKeyField:
      if (code == kNotifyEditStarted) StartKeyCapture();
      if (code == kNotifyEditEnded) StopKeyCapture();
      return 1;
    case kIdRecordList:
      // Edited lines are stored only while a macro is selected.
      if (code == kNotifyEditEnded && SelectedMacro() > 0) SaveMacroRecords();
      return 1;
    default: break;
  }
  if (code != kNotifyClicked) return 0;
  switch (id) {
    case kIdNew: NewMacro(); return 1;
    case kIdDelete: DeleteSelectedMacro(); return 1;
    case kIdCopy: CopyMacro(); return 1;
    case kIdRename:
      // Starts the in-place edit; its end arrives as kNotifyEditEnded on the list and goes to
      // FinishMacroRename.
      if (DListBox* list = List()) list->ShowEdit();
      return 1;
    // These clicks only enable or disable the field; the store gets the delay setting when the
    // play count edit ends.
    case kIdRecordDelays:
    case kIdNoDelays:
      if (MControl* field = m_page->GetControl(kIdFixedDelay)) field->SetEnabled(0);
      return 1;
    case kIdFixedDelays:
      if (MControl* field = m_page->GetControl(kIdFixedDelay)) field->SetEnabled(1);
      return 1;
    case kIdLineUp: MoveLine(-1); return 1;
    case kIdLineDown: MoveLine(1); return 1;
    case kIdLineDelete: DeleteLine(); return 1;
    case kIdSaveLines: SaveMacroRecords(); return 1;
    case kIdStartRecording: StartRecording(); return 1;
    case kIdExport: m_window.Exchange().ExportMacro(SelectedMacro()); return 1;
    case kIdImport:
      m_window.Exchange().ImportMacro([this](int id) {
        DListBox* list = List();
        // The window stays usable while the dialog shows: a recording begun
        // since keeps its macro selected and its lines; the new one is listed.
        if (m_recorder.IsRecording()) {
          Macro macro;
          if (list && GetDataStore().GetMacro(id, macro)) list->AddString(Shown(macro.name), static_cast<long>(id), 0);
          return;
        }
        // Otherwise the whole list is reloaded, which selects the first macro, and then the
        // imported macro is selected and loaded if it is listed.
        LoadMacroList();
        if (list && list->FindItemData(id) >= 0) {
          list->SetCurSel(list->FindItemData(id));
          LoadMacro(id);
        }
      });
      return 1;
    case kIdStopRecording: StopRecording(); return 1;
    default: return 0;
  }
}
