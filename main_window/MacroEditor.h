#pragma once

#include <memory>

#include "MTypes.h"
#include "macros/MacroRecorder.h"

namespace platform {
struct RecordedKey;
}

class CRecordList;
class DListBox;
class KeySession;
class PageHost;
class MTabLayout;

// What the macro page's list, line buttons and playback settings do: new,
// delete, copy, paste and rename macros; move, delete and save the selected
// macro's lines; store its play count and delay mode. The record list is
// the working copy of the lines and is written back whole after every
// change, so the stored lines always match it. Window thread only.
class MacroEditor {
 public:
  static constexpr UINT kMenuPaste = 610;

  MacroEditor(PageHost& window, KeySession& session) : m_window(window), m_session(session) {}
  void Attach(MTabLayout* page) { m_page = page; }

  void LoadMacroList();
  void LoadMacro(int id);
  // Shows every name again in the current language.
  void RefreshNames();
  LRESULT OnControl(UINT id, UINT code, WPARAM wParam, LPARAM lParam);
  // The macro list's menu (window message 1827).
  void OnMenuResult(UINT entry);

  // The selected macro's id; 0 with none.
  int SelectedMacro();

  // Recording into the selected macro: the keyboards go to the recorder
  // until StopRecording, which saves the lines. Stopped too when the page
  // is left, the window closes or the recorder fails; no keyboard is ever
  // left taken.
  void StartRecording();
  void StopRecording();
  bool IsRecording() const { return m_recorder.IsRecording(); }
  // The key field reads single keys while its editor is open: each key
  // pressed shows its name there (and reaches nothing else).
  bool IsCapturingKey() const { return m_capturing; }

 private:
  void SelectMacro();
  void NewMacro();
  void DeleteSelectedMacro();
  void CopyMacro();
  void PasteMacro();
  void OpenMacroMenu();
  void FinishMacroRename();
  void SavePlayback();
  // The delay mode and fixed delay the page shows (the fixed delay counts
  // only in the fixed mode; 10 otherwise).
  int ChosenDelayType();
  int ChosenFixedDelay();
  void MoveLine(int step);
  void DeleteLine();
  void SaveMacroRecords();
  void EnableEditing(bool enabled);
  void OnRecordedKey(const platform::RecordedKey& key);
  void ShowRecordingButtons(bool recording);
  void StartKeyCapture();
  void StopKeyCapture();
  DListBox* List();
  CRecordList* Lines();

  PageHost& m_window;
  KeySession& m_session;
  MTabLayout* m_page = nullptr;
  int m_copySource = 0;
  MacroRecorder m_recorder;
  bool m_capturing = false;
  // Keys the recorder's thread hands over after the recording ended are
  // dropped: each recording has its own generation.
  std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};
