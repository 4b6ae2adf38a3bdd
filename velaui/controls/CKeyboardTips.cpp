#include "CKeyboardTips.h"

#include "MText.h"
#include "Manager.h"

namespace {

constexpr const char* kTitle = "KeyboardTip Window";
constexpr const char* kBackImage = "img_tip_bk.png";
constexpr uint32_t kStyle = 0x96000080u;

struct LineLook {
  CRect rect;
  int fontSize;
  ARGB colour;
};

// Where each line sits in the 190 × 100 window: the first one is the key's
// name in a muted grey, the second and third say what the key does, the
// last one larger.
constexpr int kTextLeft = 10;
constexpr LineLook kLines[3] = {
    {CRect(kTextLeft, 8, CKeyboardTips::kWidth - kTextLeft, 8 + 20), 14, CKeyboardTips::kFirstLineColour},
    {CRect(kTextLeft, 35, CKeyboardTips::kWidth - kTextLeft, 35 + 20), 14, CKeyboardTips::kLineColour},
    {CRect(kTextLeft, 63, CKeyboardTips::kWidth - kTextLeft, 63 + 26), 18, CKeyboardTips::kLineColour},
};

}  // namespace

CKeyboardTips::CKeyboardTips() = default;

CKeyboardTips::~CKeyboardTips() { DestroyWindow(); }

bool CKeyboardTips::Open(HWND owner) {
  if (GetSafeHwnd()) return true;
  // Created hidden: the control shows it once it has something to say.
  return Create(owner, kTitle, kStyle & ~WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                CRect(0, 0, kWidth, kHeight)) != nullptr;
}

void CKeyboardTips::InitUI(CRect) {
  PaintManager& manager = GetPaintManager();
  // Per-pixel alpha: outside the frame's rounded corners the window is
  // clear.
  manager.SetLayeredWindow(1);
  if (LoadBKImage(kBackImage)) SetBackMode(kBackFrame, kFrameCorner);
  for (size_t i = 0; i < m_texts.size(); ++i) {
    auto* text = dynamic_cast<MText*>(manager.CreateControl(1, this, "MText", static_cast<UINT>(10 + i),
                                                            kLines[i].rect, m_lines[i], 1, 1));
    m_texts[i] = text;
    if (!text) continue;
    text->SetRresponse(0);
    text->SetFont(Manager::GetFontName(), kLines[i].fontSize, 0);
    text->SetTextColor(kLines[i].colour);
  }
}

void CKeyboardTips::OnDestroyMessage(HWND hwnd) {
  // The lines' controls go with the window (also when the owner's window
  // takes this one along); a later Open builds new ones.
  m_texts = {};
  MDialog::OnDestroyMessage(hwnd);
}

void CKeyboardTips::SetAirBladderMsg(const std::string& line0, const std::string& line1, const std::string& line2,
                                     CPoint point) {
  if (line0 == m_lines[0] && line1 == m_lines[1] && line2 == m_lines[2] && point == m_point) return;
  m_lines = {line0, line1, line2};
  m_point = point;
  if (!line0.empty()) MoveWindow(point.x - kWidth / 2, point.y - kHeight, kWidth, kHeight);
  for (size_t i = 0; i < m_texts.size(); ++i) {
    if (m_texts[i]) m_texts[i]->SetTitle(m_lines[i]);
  }
  InvalidateRect(nullptr, false);
}

void CKeyboardTips::Show() {
  if (GetSafeHwnd() && !IsWindowVisible()) ShowWindow(SW_SHOW);
}

void CKeyboardTips::Hide() {
  if (GetSafeHwnd() && IsWindowVisible()) ShowWindow(SW_HIDE);
}

const std::string& CKeyboardTips::GetLine(int index) const {
  static const std::string kNone;
  return index >= 0 && index < static_cast<int>(m_lines.size()) ? m_lines[index] : kNone;
}
