// The keyboard picture of the lighting page: what one full repaint of the
// keyboard with a colour on every key costs, and what the lighting page pays
// to show live colours at 60 Hz (a new colour for every key, a repaint
// request and the paint, sixty times a second), as a share of one core.
//
// The keyboard is a shipped model file's (data/layouts) wearing the skin the
// build renders beside the program. A benchmark whose set-up fails (no skin,
// no window, no picture, no keys, a first paint that draws nothing) stops
// with the reason instead of measuring something else.

#include <benchmark/benchmark.h>

#include "BuiltProgram.h"
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "MSkinCache.h"
#include "Manager.h"
#include "keyboard_model/KeyboardLayout.h"

namespace {

namespace fs = std::filesystem;

const char* const kLayouts[] = {"clavio_k5.xml", "clavio_k7.xml"};

// Hands the keys of a model file to the control, as the program's pages do.
struct PictureSink : KeyboardPictureSink {
  KeyboardCtrl* kb = nullptr;
  bool pictureLoaded = false;
  void ClearItems() override { kb->ClearItem(); }
  void AddKeyItem(const std::string& label, const std::string& description, int code, const KeyRect& r,
                  const std::string& icon) override {
    kb->AddKeyItem(label, description, static_cast<uint32_t>(code), CRect(r.left, r.top, r.right, r.bottom), icon);
  }
  void SetPicture(const KeyRect& r, const std::string& image, int width, int height) override {
    kb->SetRect(CRect(r.left, r.top, r.right, r.bottom));
    pictureLoaded = kb->SetKeyboardImage(image) == 1;
    kb->SetWidthAndHeight(width, height);
  }
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct KeyboardRig {
  explicit KeyboardRig(const char* layoutName) { error = Build(layoutName); }
  bool Ready(benchmark::State& state) {
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }
  std::string Build(const char* layoutName) {
    const std::string path = std::string(CLAVIO_SOURCE_DATA_DIR) + "/layouts/" + layoutName;
    if (!dialog.Create(nullptr, "BenchKeyboard", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1100, 500))) {
      return "the dialog's window cannot be created";
    }
    kb = dynamic_cast<KeyboardCtrl*>(dialog.CreateControl("KeyboardCtrl", 20, CRect(), "", 1, 1));
    if (!kb) return "the keyboard control cannot be created";
    // The skin folder must be known before the picture is read.
    KeyboardLayout probe;
    if (!LoadKeyboardLayoutFile(path, 0, {}, probe)) return "the model file cannot be read: " + path;
    const std::string folder = BuiltProgramFolder(probe.image);
    if (folder.empty()) return "no built skin with " + probe.image + " beside the program (build the whole tree first)";
    MSkinCache::SetModuleFolder(folder);

    PictureSink sink;
    sink.kb = kb;
    const KeyboardPicture pictures[] = {{1, &sink}};
    if (!LoadKeyboardLayoutFile(path, 1, pictures, layout)) return "the model file cannot be read: " + path;
    if (!sink.pictureLoaded) return "the keyboard picture cannot be loaded from " + MSkinCache::GetSkinFolder();
    if (kb->GetItemCount() == 0) return "the model file gave no keys";
    kb->SetKeyboardCtrlMode(KeyboardCtrl::kModeUser);
    Colour(0);
    Paint();
    // A first paint that left the key outlines out would measure nothing.
    MDC* frame = dialog.GetPaintManager().GetLastFrame();
    const KEY_INFO& first = *kb->GetKeyItems().front();
    const CRect key = kb->KeyWindowRect(first);
    if (!frame || frame->PixelAt(key.left, (key.top + key.bottom) / 2) != ColorRefToARGB(first.colour)) {
      return "the first paint did not draw the key outlines";
    }
    return {};
  }
  // A different colour on every key, shifted by `step`.
  void Colour(int step) {
    int i = 0;
    for (KEY_INFO* key : kb->GetKeyItems()) {
      const int hue = (i++ * 7 + step * 13) & 0xFF;
      kb->SetKeyColor(key->keyValue, RGB(hue, 255 - hue, (hue * 3) & 0xFF));
    }
  }
  void Paint() {
    const CRect rect = kb->GetRect();
    dialog.InvalidateRect(&rect, false);
    dialog.GetPaintManager().OnPaint();
  }
  MDialog dialog;
  KeyboardCtrl* kb = nullptr;
  KeyboardLayout layout;
  std::string error;
};

// One repaint of the whole keyboard picture with its per-key colours: the
// control draws the picture and every key's outline into its cache again,
// and the window shows it.
void BM_KeyboardFullRepaint(benchmark::State& state) {
  KeyboardRig rig(kLayouts[state.range(0)]);
  if (!rig.Ready(state)) return;
  for (auto _ : state) {
    rig.kb->UpdateControl(1, 0);
    rig.Paint();
  }
  state.counters["keys"] = rig.kb->GetItemCount();
}
BENCHMARK(BM_KeyboardFullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same repaint from the control's cache: what the window's paint costs
// around the keyboard's own drawing.
void BM_KeyboardRepaintFromCache(benchmark::State& state) {
  KeyboardRig rig(kLayouts[state.range(0)]);
  if (!rig.Ready(state)) return;
  for (auto _ : state) {
    rig.kb->UpdateControl(0, 0);
    rig.Paint();
  }
}
BENCHMARK(BM_KeyboardRepaintFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The control's own share of that repaint: its drawing into a window-sized
// frame (cache rebuild and copy), without the window's background, the other
// controls and the hand-over to the window system.
void BM_KeyboardDrawOnly(benchmark::State& state) {
  KeyboardRig rig(kLayouts[state.range(0)]);
  if (!rig.Ready(state)) return;
  const CRect client = rig.dialog.GetPaintManager().GetClientRect();
  MDC frame(client.Width(), client.Height());
  HDC dc = &frame;
  for (auto _ : state) {
    rig.kb->SetUpdate(0, 0);
    rig.kb->Draw(dc, client);
  }
}
BENCHMARK(BM_KeyboardDrawOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The lighting page showing live colours: every frame sets every key's
// colour, asks for the repaint and paints. "core_share_60Hz" is the
// processor time of sixty such frames per second of wall time.
void BM_KeyboardColourFrame(benchmark::State& state) {
  KeyboardRig rig(kLayouts[state.range(0)]);
  if (!rig.Ready(state)) return;
  double busy = 0;
  int step = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    rig.Colour(++step);
    rig.kb->UpdateControl(1, 0);
    rig.Paint();
    busy += ThreadSeconds() - start;
  }
  state.counters["keys"] = rig.kb->GetItemCount();
  if (state.iterations() > 0) state.counters["core_share_60Hz"] = busy / static_cast<double>(state.iterations()) * 60;
}
BENCHMARK(BM_KeyboardColourFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
