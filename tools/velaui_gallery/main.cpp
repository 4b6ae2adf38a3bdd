// velaui-gallery: a dialog showing what the library draws from the skin:
// text in Latin and Chinese script, pictures, nine-patch frames in their
// states, the keyboard picture and the message overlay.
//
//   velaui-gallery                      opens the dialog in a window
//   velaui-gallery --screenshot FILE    renders it off-screen into a PNG

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "MControlFont.h"
#include "MDialog.h"
#include "MRender.h"

namespace {

// A text line.
class Label : public MControlFont {
 public:
  Label(MObject* parent, UINT id, CRect rect, const std::string& text, int size, ARGB colour)
      : MControlFont(parent, id, rect, text, 1, 1, 0) {
    m_fontSize = size;
    m_textColour = colour;
  }
  void DrawControl(HDC& dc, CRect) override { DrawTitle(*dc, m_rect, m_textColour, kTextEndEllipsis); }
};

// One frame of a skin strip: at its natural size, or as a nine-patch
// stretched over the control with a caption.
class Picture : public MControlFont {
 public:
  Picture(MObject* parent, UINT id, CRect rect, int frame, int corner, const std::string& caption = "")
      : MControlFont(parent, id, rect, caption, 1, 1, 0), m_frame(frame), m_corner(corner) {
    m_hAlign = 1;
  }
  void DrawControl(HDC& dc, CRect) override {
    const MImage* image = GetImage();
    if (!image) return;
    if (m_corner < 0) {
      const int x = m_frame * m_frameWidth;
      MRender::DrawImage(*dc, image, CRect(m_rect.left, m_rect.top, m_rect.left + m_frameWidth, m_rect.top + m_frameHeight),
                         CRect(x, 0, x + m_frameWidth, m_frameHeight));
    } else {
      DrawSkinFrame(*dc, m_rect, m_frame, m_corner);
    }
    DrawTitle(*dc, m_rect, m_textColour);
  }

 private:
  int m_frame;
  int m_corner;
};

class GalleryDlg : public MDialog {
 public:
  void InitUI(CRect client) override {
    EnableWndDrag(1);
    UINT id = 100;
    Add(std::make_unique<Label>(this, id++, CRect(20, 14, client.right - 20, 44), "VelaUI gallery — 键盘灯光与按键设置", 22,
                                0xFFFFFFFF));
    Add(std::make_unique<Label>(this, id++, CRect(20, 48, client.right - 20, 68),
                                "Nine-patch buttons in their four states, icons, the keyboard picture and the overlay.",
                                13, 0xFFB4C8D2));
    const char* states[] = {"Normal", "Hover", "Pressed", "Disabled"};
    for (int i = 0; i < 4; ++i) {
      auto* button = Add(std::make_unique<Picture>(this, id++, CRect(20 + 130 * i, 84, 140 + 130 * i, 116), i, 8, states[i]));
      button->SetImage("btn_apply.png", 4);
    }
    const char* icons[] = {"icon\\tab_home.png", "icon\\tab_customkey.png", "icon\\tab_macro.png",
                           "icon\\tab_light.png", "icon\\tab_config.png"};
    for (int i = 0; i < 5; ++i) {
      auto* icon = Add(std::make_unique<Picture>(this, id++, CRect(560 + 44 * i, 82, 596 + 44 * i, 118), 1, -1));
      icon->SetImage(icons[i], 3);
    }
    auto* logo = Add(std::make_unique<Picture>(this, id++, CRect(20, 130, 52, 162), 0, -1));
    logo->SetImage("logo/logo.png", 1);
    Add(std::make_unique<Label>(this, id++, CRect(62, 132, 600, 160), "Clavio K7 · 已连接 · Conectado", 16, 0xFFFFFFFF));
    auto* keyboard = Add(std::make_unique<Picture>(this, id++, CRect(20, 172, 1020, 502), 0, -1));
    keyboard->SetImage("kb_k7.png", 1);
  }

 private:
  MControlFont* Add(std::unique_ptr<MControlFont> control) {
    return static_cast<MControlFont*>(GetPaintManager().AddControl(std::move(control), 1));
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "usage: velaui-gallery [--screenshot FILE]\n");
      return 2;
    }
  }
  // A screenshot needs no display.
  if (screenshot) setenv("SDL_VIDEODRIVER", "offscreen", 1);

  GalleryDlg dialog;
  if (!dialog.Create(nullptr, "GalleryDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1040, 520))) {
    std::fprintf(stderr, "velaui-gallery: no window can be opened here (no display? try --screenshot FILE)\n");
    return 1;
  }
  dialog.SetMessage("Profile saved · 配置已保存", CRect(), kMsgInfo);

  if (screenshot) {
    dialog.InvalidateRect(nullptr, false);
    if (!dialog.GetPaintManager().OnPaint() || !dialog.GetPaintManager().GetLastFrame()->SaveToPng(screenshot)) {
      std::fprintf(stderr, "velaui-gallery: cannot write %s\n", screenshot);
      return 1;
    }
    return 0;
  }
  dialog.CenterWindow();
  dialog.ShowModal(SW_SHOW);
  return 0;
}
