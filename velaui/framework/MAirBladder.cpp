/*
 * Shows a popup next to an anchor point in one of two looks. A tooltip is word-wrapped in a white
 * box with a grey border. A balloon is drawn from skin pictures with an arrow towards the point.
 * Show measures the text, sizes and places the rectangle, and creates the window on first use or
 * moves it. It then paints into a surface kept in m_surface and shows the window, and WM_PAINT
 * presents that surface again. Balloons other than kBalloonAbove hide on an auto-hide timer.
 */
#include "MAirBladder.h"

#include <algorithm>

#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

constexpr int kPadding = 8;
constexpr int kArrowSize = 8;
constexpr int kBalloonCorner = 6;
constexpr int kTooltipMaxWidth = 256;
constexpr int kFontSize = 14;
constexpr ARGB kBalloonText = 0xFE141414;
// The balloon shares its background picture with the keyboard's key tips,
// which write light text on it; on a dark picture the balloon's near-black
// text would vanish, so it turns light there too.
constexpr ARGB kBalloonTextOnDark = 0xFEEBEBEB;

// Draws the picture's centre pixel into a 1×1 surface and weighs red, green and blue by
// 299/587/114. Grey 64 gives luminance 64, which counts as dark when its alpha is over 128.
bool IsDark(const MImage& image) {
  MDC probe(1, 1);
  MRender::DrawImage(probe, &image, probe.Rect(), CRect(image.Width() / 2, image.Height() / 2, image.Width() / 2 + 1,
                                                       image.Height() / 2 + 1));
  const ARGB pixel = probe.PixelAt(0, 0);
  const int luminance = (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000;
  return AlphaOf(pixel) > 128 && luminance < 128;
}
constexpr ARGB kTooltipText = 0xFF202020;

}  // namespace

MAirBladder::MAirBladder(PaintManager& manager, Look look) : m_manager(manager), m_look(look) {}

MAirBladder::~MAirBladder() = default;

bool MAirBladder::IsShown() const { return IsWindowVisible(); }

void MAirBladder::Show(const std::string& text, CPoint point, int type, int mode) {
  // A repeated call with the same arguments while shown does nothing, so there is no repaint.
  if (IsShown() && text == m_text && point == m_point && type == m_type && mode == m_mode) return;
  m_text = text;
  m_point = point;
  m_type = type;
  m_mode = mode;
  // Empty text hides the popup but still stores the new arguments.
  if (text.empty()) {
    Hide();
    return;
  }

  MFont font;
  font.family = m_manager.FindTempFont("");
  font.size = kFontSize;
  const bool tooltip = m_look == Look::kTooltip;
  // A tooltip wraps at its maximum width less padding; balloon text is measured without wrapping.
  const CSize textSize = tooltip ? MRender::GetTextBounds(font, kTextWordBreak, kTooltipMaxWidth - 2 * kPadding, text)
                                 : MRender::GetTextBounds(font, text);
  const int lineHeight = std::max(1, MRender::GetTextBounds(font, "Ag").cy);
  int width = textSize.cx + 2 * kPadding;
  int height = textSize.cy + 2 * kPadding;
  if (tooltip) width = std::min(width, kTooltipMaxWidth);
  // The short variant is two lines shorter but never under one line plus padding. With a line of
  // 18 and text 54 high, this gives max(34, 70 − 36) = 34.
  if (type == kBalloonRightShort) height = std::max(lineHeight + 2 * kPadding, height - 2 * lineHeight);

  CRect rect;
  // Tooltips are always placed right of and below the point, whatever the type.
  switch (tooltip ? kBalloonRightBelow : type) {
    case kBalloonRight:
    case kBalloonRightShort:
      rect = CRect(point.x, point.y - height / 2, point.x + width + kArrowSize, point.y + height / 2);
      break;
    case kBalloonLeftAbove:
      rect = CRect(point.x - width - kArrowSize, point.y - height, point.x, point.y);
      break;
    case kBalloonAbove:
      rect = CRect(point.x - width / 2, point.y - height - kArrowSize, point.x + width / 2, point.y);
      break;
    case kBalloonRightBelow:
    default:
      rect = CRect(point.x, point.y, point.x + width, point.y + height);
      break;
  }
  if (tooltip) {
    // A tooltip near the screen's right or bottom edge moves inside it
    // rather than being cut (the close button sits in the corner).
    const CRect area = WindowSystem::Get().WorkArea(m_manager.GetPaintWnd());
    if (!area.IsRectEmpty()) {
      // The right edge is fitted first and the left edge after, so a tooltip wider than the area
      // keeps its left edge inside. Vertically, only the bottom edge is checked.
      if (rect.right > area.right) rect.OffsetRect(area.right - rect.right, 0);
      if (rect.left < area.left) rect.OffsetRect(area.left - rect.left, 0);
      if (rect.bottom > area.bottom) rect.OffsetRect(0, area.bottom - rect.bottom);
    }
  }
  m_placed = rect;

  if (!GetSafeHwnd()) {
    const HWND owner = m_manager.GetPaintWnd();
    // The window is created without its visible style and shown only after its first paint.
    Create(owner, tooltip ? "Tooltip Window" : "AirBladder Window", 0x96000080u & ~WS_VISIBLE,
           WS_EX_TOOLWINDOW | WS_EX_TOPMOST, rect);
  } else {
    MoveWindow(rect);
  }
  if (!GetSafeHwnd()) return;
  Paint();
  WindowSystem::Get().Show(GetSafeHwnd(), SW_SHOW);
  // The auto-hide timer restarts on every change, so the delay counts from the latest Show.
  KillTimer(kAutoHideTimer);
  if (!tooltip && type != kBalloonAbove) SetTimer(kAutoHideTimer, kAutoHideMs);
}

void MAirBladder::Hide() {
  if (!GetSafeHwnd()) return;
  KillTimer(kAutoHideTimer);
  ShowWindow(SW_HIDE);
}

void MAirBladder::Paint() {
  const int width = m_placed.Width();
  const int height = m_placed.Height();
  // Each paint makes a new surface the size of the placed rectangle.
  m_surface = std::make_unique<MDC>(width, height);
  MDC& dc = *m_surface;
  MFont font;
  font.family = m_manager.FindTempFont("");
  font.size = kFontSize;
  if (m_look == Look::kTooltip) {
    MRender::DrawColor(dc, dc.Rect(), 0xFFFFFFFF);
    MRender::DrawRectangle(dc, dc.Rect(), 1, RGB(0x76, 0x76, 0x76));
    CRect text = dc.Rect();
    text.DeflateRect(kPadding, kPadding);
    MRender::DrawText(dc, text, m_text, kTooltipText, font, kTextWordBreak);
  } else {
    // The body leaves room for the arrow on the side that points at the
    // anchor.
    CRect body = dc.Rect();
    // The body gives up the arrow's size on the side facing the anchor; a right-below balloon has
    // no arrow.
    if (m_type == kBalloonRight || m_type == kBalloonRightShort) body.left += kArrowSize;
    if (m_type == kBalloonLeftAbove) body.right -= kArrowSize;
    if (m_type == kBalloonAbove) body.bottom -= kArrowSize;
    auto back = m_manager.AddImgResInfo("img_tip_bk.png", 1);
    ARGB textColour = kBalloonText;
    if (back && back->image) {
      if (IsDark(*back->image)) textColour = kBalloonTextOnDark;
      MRender::DrawImageFrame(dc, back->image.get(), body, 0, 0, back->frameWidth, back->frameHeight, kBalloonCorner);
    } else {
      // Without the background picture, a plain rounded rectangle is drawn instead.
      MRender::DrawRoundRectangle(dc, body.left, body.top, body.Width(), body.Height(), 4, 0xF0F0F0F0);
    }
    const char* arrowName = m_type == kBalloonAbove                                          ? "img_tip_arrow_top.png"
                            : (m_type == kBalloonRight || m_type == kBalloonRightShort) ? "img_tip_arrow_left.png"
                            : m_type == kBalloonLeftAbove                                ? "img_tip_arrow_right.png"
                                                                                         : nullptr;
    if (arrowName) {
      if (auto arrow = m_manager.AddImgResInfo(arrowName, 1); arrow && arrow->image) {
        const int w = arrow->frameWidth, h = arrow->frameHeight;
        CPoint at;
        // Arrows sit at the bottom centre for above and at the bottom right for left-above. For
        // the right types they sit at the left edge, centred vertically.
        if (m_type == kBalloonAbove) at = CPoint((width - w) / 2, height - h);
        else if (m_type == kBalloonLeftAbove) at = CPoint(width - w, height - h);
        else at = CPoint(0, (height - h) / 2);
        MRender::DrawImage(dc, arrow->image.get(), CRect(at.x, at.y, at.x + w, at.y + h), CRect(0, 0, w, h));
      }
    }
    CRect text = body;
    text.DeflateRect(kPadding, kPadding);
    MRender::DrawText(dc, text, m_text, textColour, font, kTextVCenter);
  }
  WindowSystem::Get().Present(GetSafeHwnd(), dc, dc.Rect());
}

LRESULT MAirBladder::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kAutoHideTimer) Hide();
      return 0;
    case WM_PAINT:
      if (m_surface) WindowSystem::Get().Present(GetSafeHwnd(), *m_surface, m_surface->Rect());
      // Validating the window ends the paint request, so WM_PAINT is not sent again for the same
      // area.
      WindowSystem::Get().Validate(GetSafeHwnd());
      return 0;
    default:
      return MWindow::OnWindowMessage(message, wParam, lParam);
  }
}
