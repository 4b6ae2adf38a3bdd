// The standard controls under the pointer and the keyboard: what one step
// of a slider drag, one keystroke in an edit field, one move of a mouse
// selection and one opening of a combo box's drop-down (window and first
// paint) cost, each with the repaint it causes.
//
// The controls wear the skin the build renders beside the program. A
// benchmark whose set-up fails (no skin, no window, a picture missing, a
// press that does not take) stops with the reason instead of measuring
// something else.

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "MComboBox.h"
#include "MDialog.h"
#include "MEdit.h"
#include "MSkinCache.h"
#include "MSlider.h"
#include "Manager.h"

namespace {

namespace fs = std::filesystem;

struct ControlsRig {
  ControlsRig() { error = Build(); }
  // False (and the benchmark stopped with the reason) when the rig could
  // not be built as it should be.
  bool Ready(benchmark::State& state) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }
  std::string Build() {
    const std::string folder = BuiltProgramFolder("img_thumb.png");
    if (folder.empty()) return "no built skin beside the program or above it (build the whole tree first)";
    MSkinCache::SetModuleFolder(folder);
    if (!dialog.Create(nullptr, "BenchDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 800, 400))) {
      return "the dialog's window cannot be created";
    }
    slider = dynamic_cast<MSlider*>(dialog.CreateControl("MSlider", 10, CRect(20, 20, 420, 56), "Speed ", 1, 1));
    edit = dynamic_cast<MEdit*>(dialog.CreateControl("MEdit", 11, CRect(20, 80, 320, 112), "", 1, 1));
    combo = dynamic_cast<MComboBox*>(dialog.CreateControl("MComboBox", 12, CRect(20, 140, 320, 178), "", 1, 1));
    if (!slider || !edit || !combo) return "a control cannot be created";
    if (!slider->SetImage("img_slider_back.png", 1) || !slider->SetThumbImage("img_thumb.png") ||
        !edit->SetImage("img_edit.png", 1) || !combo->SetImage("img_combobox.png", 4)) {
      return "a skin picture cannot be loaded from " + MSkinCache::GetSkinFolder();
    }
    for (const char* item : {"33ms", "66ms", "99ms", "English", "简体中文", "Português"}) combo->AddItem(item);
    Paint(nullptr);
    return {};
  }
  void Pointer(UINT message, int x, int y) {
    dialog.SendMessageW(message, message == WM_LBUTTONDOWN ? UINT{MK_LBUTTON} : 0, MAKELPARAM(x, y));
  }
  void Paint(const CRect* rect) {
    dialog.InvalidateRect(rect, false);
    dialog.GetPaintManager().OnPaint();
  }
  // Fills the edit field with `length` characters and holds the left button
  // down in it, which starts editing and a selection.
  CRect PressInEdit(int64_t length) {
    edit->SetEditText(std::string(static_cast<size_t>(length), 'W'));
    const CRect rect = edit->GetRect();
    Pointer(WM_MOUSEMOVE, rect.left + 10, rect.top + 10);
    Pointer(WM_LBUTTONDOWN, rect.left + 10, rect.top + 10);
    return rect;
  }
  bool EditHasFocus() { return dialog.GetPaintManager().GetFocusControl() == edit; }
  MDialog dialog;
  MSlider* slider = nullptr;
  MEdit* edit = nullptr;
  MComboBox* combo = nullptr;
  std::string error;
};

void BM_SliderDragStep(benchmark::State& state) {
  ControlsRig rig;
  if (!rig.Ready(state)) return;
  const CRect thumb = rig.slider->GetThumbRect();
  rig.Pointer(WM_MOUSEMOVE, thumb.left + 5, thumb.top + 5);
  rig.Pointer(WM_LBUTTONDOWN, thumb.left + 5, thumb.top + 5);
  if (!rig.slider->IsDragging()) {
    state.SkipWithError("the press missed the slider's thumb");
    return;
  }
  const CRect rect = rig.slider->GetRect();
  int i = 0;
  for (auto _ : state) {
    // Every step lands on another value, so the slider rebuilds its look.
    const int before = rig.slider->GetProgress();
    rig.Pointer(WM_MOUSEMOVE, (i++ % 2) ? rect.left + 40 : rect.right - 40, rect.top + 10);
    if (rig.slider->GetProgress() == before) {
      state.SkipWithError("the thumb did not move");
      break;
    }
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_SliderDragStep)->Unit(benchmark::kMicrosecond);

void BM_EditKeystroke(benchmark::State& state) {
  ControlsRig rig;
  if (!rig.Ready(state)) return;
  const CRect rect = rig.PressInEdit(state.range(0));
  rig.Pointer(WM_LBUTTONUP, rect.left + 10, rect.top + 10);
  if (!rig.EditHasFocus()) {
    state.SkipWithError("the press did not focus the edit field");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    if (i++ % 2) {
      rig.dialog.SendMessageW(WM_CHAR, U'a', 1);
    } else {
      rig.dialog.SendMessageW(WM_KEYDOWN, VK_BACK, 1);
    }
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_EditKeystroke)->Arg(10)->Arg(119)->Unit(benchmark::kMicrosecond);

void BM_EditSelectionMove(benchmark::State& state) {
  ControlsRig rig;
  if (!rig.Ready(state)) return;
  const CRect rect = rig.PressInEdit(state.range(0));
  if (!rig.EditHasFocus()) {
    state.SkipWithError("the press did not focus the edit field");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    rig.Pointer(WM_MOUSEMOVE, (i++ % 2) ? rect.left + 60 : rect.right - 60, rect.top + 10);
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_EditSelectionMove)->Arg(10)->Arg(120)->Unit(benchmark::kMicrosecond);

void BM_ComboOpenAndPick(benchmark::State& state) {
  ControlsRig rig;
  if (!rig.Ready(state)) return;
  const CRect rect = rig.combo->GetRect();
  int i = 0;
  for (auto _ : state) {
    rig.Pointer(WM_MOUSEMOVE, rect.left + 10, rect.top + 10);
    rig.Pointer(WM_LBUTTONDOWN, rect.left + 10, rect.top + 10);
    rig.Pointer(WM_LBUTTONUP, rect.left + 10, rect.top + 10);
    CComboBoxWnd* dropDown = rig.combo->GetDropDown();
    if (!dropDown) {
      state.SkipWithError("the drop-down did not open");
      break;
    }
    dropDown->InvalidateRect(nullptr, false);
    dropDown->GetPaintManager().OnPaint();
    const CPoint row(30, 6 + 30 * (i++ % 5) + 15);
    dropDown->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(row.x, row.y));
    dropDown->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
    dropDown->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
    // The pick posts the drop-down's close; the next opening destroys it.
  }
}
BENCHMARK(BM_ComboOpenAndPick)->Unit(benchmark::kMicrosecond);

}  // namespace
