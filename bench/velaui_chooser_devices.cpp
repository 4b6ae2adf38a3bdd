// The key-function chooser and the home page's device list under the
// pointer: what one hover step over the chooser costs (its keyboard comes
// from the cache, only the items whose look changed are drawn again), what
// rebuilding the whole keyboard costs (a changed text or skin), what marking
// an item costs, and what a connection change of the device list costs, each
// with the repaint it causes.
//
// The controls wear the skin the build renders beside the program. A
// benchmark whose set-up fails (no skin, no window, a picture missing, a
// hover that does not take) stops with the reason instead of measuring
// something else.

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CDeviceCtrl.h"
#include "KeyFuncControl.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "MTabLayout.h"
#include "Manager.h"

namespace {

namespace fs = std::filesystem;

struct StatusRig {
  StatusRig() { error = Build(); }
  bool Ready(benchmark::State& state) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }
  std::string Build() {
    const std::string folder = BuiltProgramFolder("img_customkey.png");
    if (folder.empty()) return "no built skin beside the program or above it (build the whole tree first)";
    MSkinCache::SetModuleFolder(folder);
    if (!dialog.Create(nullptr, "BenchDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 960, 560))) {
      return "the dialog's window cannot be created";
    }
    auto* page = dynamic_cast<MTabLayout*>(dialog.CreateControl("MTabLayout", 51, CRect(0, 0, 960, 560), "", 1, 1));
    if (!page) return "the page cannot be created";
    chooser = dynamic_cast<KeyFuncControl*>(
        page->CreateControl("KeyFuncControl", 69, CRect(20, 20, 940, 270), "", 1, 1));
    devices = dynamic_cast<CDeviceCtrl*>(page->CreateControl("CDeviceCtrl", 56, CRect(20, 300, 420, 550), "", 1, 1));
    if (!chooser || !devices) return "a control cannot be created";
    if (!chooser->SetImage("img_customkey.png", 4) || !devices->SetImage("img_device_state.png", 2)) {
      return "a skin picture cannot be loaded from " + MSkinCache::GetSkinFolder();
    }
    chooser->SetFontWidth(10);
    chooser->InitItemInfo();
    KeyFuncControl::Item pc;
    if (chooser->GetItemCount() != 122 || !chooser->GetItem(0, pc) || !pc.icon) {
      return "the chooser's items or icons are missing";
    }
    for (int type = 1; type <= 5; ++type) devices->AddDevice("Keyboard model " + std::to_string(type), 0, 0, type, false);
    Paint(nullptr);
    return {};
  }
  void Pointer(UINT message, CPoint p) {
    dialog.SendMessageW(message, message == WM_LBUTTONDOWN ? UINT{MK_LBUTTON} : 0, MAKELPARAM(p.x, p.y));
  }
  void Paint(const CRect* rect) {
    dialog.InvalidateRect(rect, false);
    dialog.GetPaintManager().OnPaint();
  }
  MDialog dialog;
  KeyFuncControl* chooser = nullptr;
  CDeviceCtrl* devices = nullptr;
  std::string error;
};

void BM_ChooserHoverStep(benchmark::State& state) {
  StatusRig rig;
  if (!rig.Ready(state)) return;
  // Between "Space" (nine-patch, wide) and "A" (stretched, one label).
  const int items[] = {112, 77};
  int i = 0;
  for (auto _ : state) {
    const int index = items[i++ % 2];
    rig.Pointer(WM_MOUSEMOVE, rig.chooser->GetItemRect(index).CenterPoint());
    if (rig.chooser->GetHoverIndex() != index) {
      state.SkipWithError("the hover did not follow the pointer");
      break;
    }
    const CRect rect = rig.chooser->GetRect();
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_ChooserHoverStep)->Unit(benchmark::kMicrosecond);

void BM_ChooserMark(benchmark::State& state) {
  StatusRig rig;
  if (!rig.Ready(state)) return;
  const int codes[] = {4, 44};
  int i = 0;
  for (auto _ : state) {
    rig.chooser->SetItemCheckByItemData(codes[i++ % 2], 0, 0);
    const CRect rect = rig.chooser->GetRect();
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_ChooserMark)->Unit(benchmark::kMicrosecond);

void BM_ChooserRebuild(benchmark::State& state) {
  StatusRig rig;
  if (!rig.Ready(state)) return;
  int i = 0;
  for (auto _ : state) {
    // A new text asks for the whole keyboard to be drawn again.
    rig.chooser->SetItemDesc(249, (i++ % 2) ? "My Computer" : "Computer");
    const CRect rect = rig.chooser->GetRect();
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_ChooserRebuild)->Unit(benchmark::kMicrosecond);

void BM_DeviceListConnect(benchmark::State& state) {
  StatusRig rig;
  if (!rig.Ready(state)) return;
  int i = 0;
  for (auto _ : state) {
    const int type = 1 + i % 5;
    rig.devices->SetDeviceState(type, (i / 5) % 2 ? 0 : 1);
    ++i;
    const CRect rect = rig.devices->GetRect();
    rig.Paint(&rect);
  }
}
BENCHMARK(BM_DeviceListConnect)->Unit(benchmark::kMicrosecond);

}  // namespace
