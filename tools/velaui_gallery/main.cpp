// velaui-gallery: a dialog showing what the library draws from the skin:
// text in Latin and Chinese script, pictures, nine-patch frames in their
// states, every standard control, the keyboard picture, the message overlay
// and the two pop-ups (the combo box's drop-down and a menu).
//
//   velaui-gallery                      opens the dialog in a window; a right
//                                       click opens the menu
//   velaui-gallery --screenshot FILE    renders it off-screen into a PNG, with
//                                       the pop-ups open over it
//   velaui-gallery --domain [...]       the same for the program's own
//                                       controls (keyboard picture, chooser,
//                                       lists, device list, battery, badge)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "CArea.h"
#include "CKeyboardTips.h"
#include "DomainGallery.h"
#include "MButton.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CGifPicture.h"
#include "CImageButton.h"
#include "CRadioButton.h"
#include "CirclePalette.h"
#include "MComboBox.h"
#include "MControlFont.h"
#include "MDialog.h"
#include "MEdit.h"
#include "MPicture.h"
#include "MRender.h"
#include "MSlider.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "MenuItem.h"
#include "MenuWnd.h"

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

// One frame of a skin strip at its natural size, or as a nine-patch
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

constexpr UINT kMenuMessage = 0x8001;

class GalleryDlg : public MDialog {
 public:
  MComboBox* Combo() const { return m_combo; }
  MEdit* Edit() const { return m_edit; }

  // The menu the program opens on a key, with a check item and a disabled
  // line added to show those looks.
  MenuWnd* OpenMenu(CPoint screenPoint) {
    m_menu = std::make_unique<MenuWnd>(this);
    if (!m_menu->Create(GetSafeHwnd(), screenPoint, kMenuMessage, "", 30, 200, kBackFrame)) return nullptr;
    m_menu->AddMenu("Copy key 复制按键", 606);
    m_menu->AddMenu("Paste key", 608);
    m_menu->AddSeparator(0);
    m_menu->AddMenu("Show key names", 609, "", 1)->SetCheck(1);
    m_menu->AddMenu("Reset to default", 607)->SetEnabled(0);
    return m_menu.get();
  }

  LRESULT OnRButtonUp(UINT, CPoint point) override {
    CRect window;
    GetWindowRect(window);
    OpenMenu(CPoint(window.left + point.x, window.top + point.y));
    return 0;
  }

  void InitUI(CRect client) override {
    EnableWndDrag(1);
    UINT id = 100;
    Add(std::make_unique<Label>(this, id++, CRect(20, 14, client.right - 20, 44), "VelaUI gallery — 键盘灯光与按键设置", 22,
                                0xFFFFFFFF));
    Add(std::make_unique<Label>(this, id++, CRect(20, 48, client.right - 20, 68),
                                "Every control in its skin: buttons in their four states, tabs, check and radio boxes, slider, edit, combo box, colour wheel.",
                                13, 0xFFB4C8D2));
    const char* states[] = {"Normal", "Hover", "Pressed", "Disabled"};
    for (int i = 0; i < 4; ++i) {
      auto* button = Add(std::make_unique<Picture>(this, id++, CRect(20 + 130 * i, 84, 140 + 130 * i, 116), i, 8, states[i]));
      button->SetImage("btn_apply.png", 4);
    }
    // A live button: hover and press it in the window.
    auto* apply = static_cast<MButton*>(CreateControl("MButton", id++, CRect(800, 84, 920, 116), "Apply 应用", 1, 1));
    apply->SetImage("btn_apply.png", 4);
    const char* icons[] = {"icon\\tab_home.png", "icon\\tab_customkey.png", "icon\\tab_macro.png",
                           "icon\\tab_light.png", "icon\\tab_config.png"};
    for (int i = 0; i < 5; ++i) {
      auto* icon = Add(std::make_unique<Picture>(this, id++, CRect(560 + 44 * i, 82, 596 + 44 * i, 118), 1, -1));
      icon->SetImage(icons[i], 3);
    }
    auto* logo = static_cast<MPicture*>(CreateControl("MPicture", id++, CRect(20, 130, 52, 162), "", 1, 1));
    logo->SetImage("logo/logo.png", 1);
    // The profile buttons, in their normal look, with the first one showing
    // its tip on hover.
    const char* profileButtons[] = {"imgbtn_add.png", "imgbtn_edit.png", "imgbtn_del.png", "imgbtn_import.png",
                                    "imgbtn_export.png"};
    for (int i = 0; i < 5; ++i) {
      auto* button = static_cast<CImageButton*>(
          CreateControl("CImageButton", id++, CRect(640 + 40 * i, 130, 672 + 40 * i, 162), "", 1, 1));
      button->SetImage(profileButtons[i], 4);
    }
    Add(std::make_unique<Label>(this, id++, CRect(62, 132, 600, 160), "Clavio K7 · 已连接 · Conectado", 16, 0xFFFFFFFF));
    auto* keyboard = Add(std::make_unique<Picture>(this, id++, CRect(20, 372, 1020, 702), 0, -1));
    keyboard->SetImage("kb_k7.png", 1);
    AddStandardControls(id);
  }

 private:
  // The library's own controls, created by class name as the program's
  // pages are, each with its skin.
  template <typename T>
  T* Make(const char* className, UINT id, CRect rect, const std::string& text) {
    return static_cast<T*>(CreateControl(className, id, rect, text, 1, 1));
  }

  void AddStandardControls(UINT id) {
    auto* tabs = Make<MTabCtrl>("MTabCtrl", id++, CRect(20, 172, 120, 360), "");
    tabs->SetTabType(TAB_VERTICAL);
    const char* tabIcons[] = {"icon\\tab_home.png", "icon\\tab_customkey.png", "icon\\tab_light.png"};
    const char* tabTexts[] = {"Home", "Keys", "Light"};
    for (int i = 0; i < 3; ++i) tabs->InsertItem(10 + i, tabTexts[i], tabIcons[i], nullptr, 3);
    tabs->SetSelectItem(1);

    for (int i = 0; i < 2; ++i) {
      auto* check = Make<CCheckButton>("CCheckButton", id++, CRect(140, 176 + 28 * i, 330, 198 + 28 * i),
                                       i ? "Start with the system" : "Reset keys");
      check->SetImage("btn_checkbox.png", 8);
      check->SetCheck(i);
      auto* radio = Make<CRadioButton>("CRadioButton", id++, CRect(140, 240 + 28 * i, 330, 262 + 28 * i),
                                       i ? "Record delays" : "Fixed delay 固定");
      radio->SetImage("btn_radiobox.png", 8);
      radio->SetGroupName("delay");
      radio->SetCheck(i);
    }
    const COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    for (int i = 0; i < 7; ++i) {
      auto* colour = Make<CColorButton>("CColorButton", id++, CRect(140 + 28 * i, 306, 162 + 28 * i, 328), "");
      colour->SetColor(colours[i]);
      colour->SetGroupName("row");
      if (i == 2) colour->SetCheck(1);
    }

    auto* slider = Make<MSlider>("MSlider", id++, CRect(360, 172, 640, 222), "Speed ");
    slider->SetTextColor(0xFFB4C8D2);
    slider->SetImage("img_slider_back.png", 1);
    slider->SetThumbImage("img_thumb.png");
    slider->SetMaxProgress(4);
    slider->SetProgress(3);
    auto* edit = m_edit = Make<MEdit>("MEdit", id++, CRect(360, 230, 640, 262), "");
    edit->SetImage("img_edit.png", 1);
    edit->SetEditText("Profile 1 · 配置 1");
    auto* combo = m_combo = Make<MComboBox>("MComboBox", id++, CRect(360, 276, 640, 314), "");
    combo->SetImage("img_combobox.png", 4);
    combo->AddItem("English (United States)");
    combo->AddItem("简体中文");
    combo->AddItem("Português brasileiro");
    combo->SetCurSel(1);
    auto* text = Make<MText>("MText", id++, CRect(360, 324, 640, 364),
                             "Multi-line text with a shadow: the lights follow the music.");
    text->EnableMultiLine(1);
    text->EnableShadow(1);

    auto* wheel = Make<CirclePalette>("CirclePalette", id++, CRect(670, 176, 850, 356), "");
    wheel->SetImage("img_circlepalette.png", 1);
    auto* spinner = Make<CGifPicture>("CGifPicture", id++, CRect(880, 176, 980, 276), "");
    spinner->SetImage("loading.gif", 1);
    auto* area = Make<CArea>("CArea", id++, CRect(870, 290, 1020, 356), "");
    area->SetTransparent(20, 80, 0x554028);
    area->SetFrame(1, 0xFF555028);
    // A page holding controls it created by class name, as the program's
    // pages are built.
    auto* page = Make<MTabLayout>("MTabLayout", id++, CRect(874, 292, 1018, 354), "");
    const char* lines[] = {"Wave 波浪", "Breathing"};
    for (int i = 0; i < 2; ++i) page->CreateControl("MText", id++, CRect(882, 296 + 26 * i, 1010, 320 + 26 * i), lines[i], 1, 1);
  }

  MControlFont* Add(std::unique_ptr<MControlFont> control) {
    return static_cast<MControlFont*>(GetPaintManager().AddControl(std::move(control), 1));
  }

  MComboBox* m_combo = nullptr;
  MEdit* m_edit = nullptr;
  std::unique_ptr<MenuWnd> m_menu;
};

void Pointer(MWindow& window, UINT message, CPoint point) {
  window.SendMessageW(message, message == WM_LBUTTONDOWN ? UINT{MK_LBUTTON} : 0, MAKELPARAM(point.x, point.y));
}

// Paints a pop-up and copies it over the dialog's frame where it lies on
// the screen.
bool DrawPopupOver(MDC& frame, const CRect& dialog, MDialog& popup) {
  CRect rect;
  if (!popup.GetWindowRect(rect)) return false;
  popup.InvalidateRect(nullptr, false);
  if (!popup.GetPaintManager().OnPaint()) return false;
  frame.Blit(*popup.GetPaintManager().GetLastFrame(), rect.left - dialog.left, rect.top - dialog.top);
  return true;
}

// The shot with the pop-ups open as a user would open them: a click on the
// combo box with the pointer on its second row, and a menu with a hovered
// line. Each pop-up is drawn right after it opens, since opening the next
// one takes the focus away and closes it.
bool Screenshot(GalleryDlg& dialog, const char* path) {
  CRect window;
  dialog.GetWindowRect(window);
  dialog.InvalidateRect(nullptr, false);
  if (!dialog.GetPaintManager().OnPaint()) return false;
  MDC frame(window.Width(), window.Height());
  frame.Blit(*dialog.GetPaintManager().GetLastFrame(), 0, 0);

  MenuWnd* menu = dialog.OpenMenu(CPoint(window.left + 700, window.top + 430));
  if (!menu) return false;
  Pointer(*menu, WM_MOUSEMOVE, CPoint(40, 6 + 35 + 17));
  if (!DrawPopupOver(frame, window, *menu)) return false;

  const CRect combo = dialog.Combo()->GetRect();
  const CPoint centre(combo.left + combo.Width() / 2, combo.top + combo.Height() / 2);
  for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) Pointer(dialog, message, centre);
  CComboBoxWnd* dropDown = dialog.Combo()->GetDropDown();
  if (!dropDown) return false;
  Pointer(*dropDown, WM_MOUSEMOVE, CPoint(40, 6 + 30 + 15));
  // The combo shows its pressed look while its drop-down is open.
  dialog.InvalidateRect(nullptr, false);
  if (!dialog.GetPaintManager().OnPaint()) return false;
  frame.Blit(*dialog.GetPaintManager().GetLastFrame(), combo, combo.left, combo.top);
  if (!DrawPopupOver(frame, window, *dropDown)) return false;

  // The edit field while text is being selected in it.
  const CRect edit = dialog.Edit()->GetRect();
  const CRect text = dialog.Edit()->GetTextRect();
  Pointer(dialog, WM_MOUSEMOVE, CPoint(text.left + 1, (edit.top + edit.bottom) / 2));
  Pointer(dialog, WM_LBUTTONDOWN, CPoint(text.left + 1, (edit.top + edit.bottom) / 2));
  Pointer(dialog, WM_MOUSEMOVE, CPoint(text.left + 60, (edit.top + edit.bottom) / 2));
  dialog.InvalidateRect(nullptr, false);
  if (!dialog.GetPaintManager().OnPaint()) return false;
  frame.Blit(*dialog.GetPaintManager().GetLastFrame(), edit, edit.left, edit.top);
  return frame.SaveToPng(path);
}

// The domain controls posed, with the key tip over the keyboard picture and
// the rename field open in the profile list.
bool DomainScreenshot(DomainGalleryDlg& dialog, const char* path) {
  CRect window;
  dialog.GetWindowRect(window);
  dialog.InvalidateRect(nullptr, false);
  if (!dialog.GetPaintManager().OnPaint()) return false;
  MDC frame(window.Width(), window.Height());
  frame.Blit(*dialog.GetPaintManager().GetLastFrame(), 0, 0);
  CKeyboardTips* tip = dialog.Tip();
  if (!tip || !tip->IsShown() || !DrawPopupOver(frame, window, *tip)) return false;
  for (int step = 0; step < 2; ++step) {
    const CRect list = step == 0 ? dialog.OpenDelayEdit() : dialog.OpenRename();
    if (list.IsRectEmpty()) return false;
    dialog.InvalidateRect(nullptr, false);
    if (!dialog.GetPaintManager().OnPaint()) return false;
    frame.Blit(*dialog.GetPaintManager().GetLastFrame(), list, list.left, list.top);
  }
  return frame.SaveToPng(path);
}

// Writes the picture when one is asked for, else runs the window; the
// program's exit code.
template <class Dialog>
int ShowOrShoot(Dialog& dialog, const char* screenshot, bool (*shoot)(Dialog&, const char*)) {
  if (screenshot) {
    if (shoot(dialog, screenshot)) return 0;
    std::fprintf(stderr, "velaui-gallery: cannot write %s\n", screenshot);
    return 1;
  }
  dialog.CenterWindow();
  dialog.ShowModal(SW_SHOW);
  return 0;
}

// The folder of this program, where the build puts layouts/ and skins/.
std::string ProgramFolder(const char* argv0) {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string file = length > 0 ? std::string(path, static_cast<size_t>(length)) : argv0;
  return file.substr(0, file.find_last_of('/'));
}

int RunDomainGallery(const char* screenshot, const char* argv0) {
  DomainGalleryDlg dialog(ProgramFolder(argv0));
  if (!dialog.Create(nullptr, "DomainGalleryDlg", WS_POPUP | WS_VISIBLE, 0,
                     CRect(0, 0, DomainGalleryDlg::kWidth, DomainGalleryDlg::kHeight))) {
    std::fprintf(stderr, "velaui-gallery: no window can be opened here (no display? try --screenshot FILE)\n");
    return 1;
  }
  if (!dialog.Pose()) {
    std::fprintf(stderr, "velaui-gallery: a domain control or the keyboard layout is missing\n");
    return 1;
  }
  return ShowOrShoot(dialog, screenshot, DomainScreenshot);
}

}  // namespace

int main(int argc, char** argv) {
  const char* screenshot = nullptr;
  bool domain = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (std::strcmp(argv[i], "--domain") == 0) {
      domain = true;
    } else {
      std::fprintf(stderr, "usage: velaui-gallery [--domain] [--screenshot FILE]\n");
      return 2;
    }
  }
  // A screenshot needs no display.
  if (screenshot) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (domain) return RunDomainGallery(screenshot, argv[0]);

  GalleryDlg dialog;
  if (!dialog.Create(nullptr, "GalleryDlg", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1040, 720))) {
    std::fprintf(stderr, "velaui-gallery: no window can be opened here (no display? try --screenshot FILE)\n");
    return 1;
  }
  dialog.SetMessage("Profile saved · 配置已保存", CRect(), kMsgInfo);

  return ShowOrShoot(dialog, screenshot, Screenshot);
}
