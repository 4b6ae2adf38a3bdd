// The list controls under the pointer: what scrolling the macro record list
// by one page (a press on the scroll bar's track, then the repaint of the
// list) costs with a hundred and with ten thousand rows, how much of that is
// the list's own drawing, and what moving the pointer from one row of a list
// box to the next costs with the icons of the skin.
//
// The lists stand on a page, as in the program, and wear the skin the build
// renders beside the program. A benchmark whose set-up fails (no skin, no
// window, a list or picture missing, a press that does not scroll) stops
// with the reason instead of measuring something else.

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CRecordList.h"
#include "DListBox.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "MTabLayout.h"
#include "Manager.h"

namespace {

namespace fs = std::filesystem;

struct ListsRig {
  explicit ListsRig(int records) { error = Build(records); }
  // False (and the benchmark stopped with the reason) when the rig could
  // not be built as it should be.
  bool Ready(benchmark::State& state) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }
  std::string Build(int records) {
    const std::string folder = BuiltProgramFolder("icon/icon_circle.png");
    if (folder.empty()) return "no built skin beside the program or above it (build the whole tree first)";
    MSkinCache::SetModuleFolder(folder);
    if (!dialog.Create(nullptr, "BenchDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 800, 400))) {
      return "the dialog's window cannot be created";
    }
    auto* page = dynamic_cast<MTabLayout*>(dialog.CreateControl("MTabLayout", 50, CRect(0, 0, 800, 400), "", 1, 1));
    if (!page) return "the page cannot be created";
    recordList = dynamic_cast<CRecordList*>(page->CreateControl("CRecordList", 242, CRect(20, 20, 480, 389), "", 1, 1));
    listBox = dynamic_cast<DListBox*>(page->CreateControl("DListBox", 207, CRect(520, 20, 780, 340), "", 1, 1));
    if (!recordList || !listBox) return "a list cannot be created on the page";
    if (!listBox->SetImage("icon//icon_circle.png", 2) || !listBox->SetEditImage("img_edit.png", 1)) {
      return "a skin picture cannot be loaded from " + MSkinCache::GetSkinFolder();
    }
    for (int i = 0; i < records; ++i) {
      recordList->AddString("Key " + std::to_string(i % 100), 2 + i % 2, 65 + i % 26, 10 + i % 990);
    }
    for (int i = 0; i < 10; ++i) listBox->AddString("Macro " + std::to_string(i + 1), static_cast<long>(i), 0);
    listBox->SetCurSel(0);
    Paint(nullptr);
    return {};
  }
  void Pointer(UINT message, CPoint at) {
    dialog.SendMessageW(message, message == WM_LBUTTONDOWN ? UINT{MK_LBUTTON} : 0, MAKELPARAM(at.x, at.y));
  }
  void Press(CPoint at) {
    Pointer(WM_MOUSEMOVE, at);
    Pointer(WM_LBUTTONDOWN, at);
    Pointer(WM_LBUTTONUP, at);
  }
  void Paint(const CRect* rect) {
    dialog.InvalidateRect(rect, false);
    dialog.GetPaintManager().OnPaint();
  }
  MDialog dialog;
  CRecordList* recordList = nullptr;
  DListBox* listBox = nullptr;
  std::string error;
};

void BM_RecordListPageScroll(benchmark::State& state) {
  ListsRig rig(static_cast<int>(state.range(0)));
  if (!rig.Ready(state)) return;
  MScrollBar* bar = rig.recordList->GetScrollVertical();
  if (!bar->IsVisible()) {
    state.SkipWithError("the rows fit: there is no scroll bar to press");
    return;
  }
  // From the middle, presses on the track above and below the thumb page
  // up and down in turn.
  bar->SetPos(bar->GetRange() / 2);
  const CRect track = bar->GetRect();
  const CRect rect = rig.recordList->GetRect();
  int i = 0;
  for (auto _ : state) {
    const int before = rig.recordList->GetScrollPos();
    rig.Press(CPoint(track.left + 3, (i++ % 2) ? track.top + 2 : track.bottom - 3));
    if (rig.recordList->GetScrollPos() == before) {
      state.SkipWithError("the press on the track did not scroll");
      break;
    }
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_RecordListPageScroll)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The list's own share of the above: laying out and drawing the rows of a
// new page into an off-screen surface, without the window's paint.
void BM_RecordListDrawPage(benchmark::State& state) {
  ListsRig rig(static_cast<int>(state.range(0)));
  if (!rig.Ready(state)) return;
  MScrollBar* bar = rig.recordList->GetScrollVertical();
  bar->SetPos(bar->GetRange() / 2);
  const CRect rect = rig.recordList->GetRect();
  MDC surface(800, 400);
  HDC dc = &surface;
  int i = 0;
  for (auto _ : state) {
    if (!bar->SetPos(bar->GetPos() + ((i++ % 2) ? rect.Height() : -rect.Height()))) {
      state.SkipWithError("the rows did not scroll");
      break;
    }
    // What a new scroll position asks for: the list's look is drawn again.
    rig.recordList->SetUpdate(0, 0);
    rig.recordList->Draw(dc, rect);
  }
}
BENCHMARK(BM_RecordListDrawPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListBoxHoverStep(benchmark::State& state) {
  ListsRig rig(0);
  if (!rig.Ready(state)) return;
  const CRect rect = rig.listBox->GetRect();
  int i = 0;
  for (auto _ : state) {
    const int row = 1 + i++ % 2;
    rig.Pointer(WM_MOUSEMOVE, CPoint(rect.left + 100, rect.top + row * DListBox::kDefaultRowHeight + 10));
    if (rig.listBox->GetHoverIndex() != row) {
      state.SkipWithError("the pointer did not hover the row");
      break;
    }
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_ListBoxHoverStep)->Unit(benchmark::kMicrosecond);

}  // namespace

