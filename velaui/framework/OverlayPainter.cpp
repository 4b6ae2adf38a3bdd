/*
 * Puts the tooltip and balloon into MAirBladder windows that are made on first use. It also drives
 * the strip kept in m_overlay through three timers on the paint window. SetMessage arms the hold
 * timer, the hold timer hands over to the fade timer, and each fade tick lowers alpha by 10.
 * SetProgress either jumps to the new percent or has the progress timer step toward it, and
 * reaching 100 starts the fade. Draw paints the strip from m_overlay alone.
 */
#include "framework/OverlayPainter.h"

#include <algorithm>

#include "MAirBladder.h"
#include "MDC.h"
#include "MRender.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {
// Fading from 255 by 10 every 50 ms takes 24 ticks, about 1.2 s, before alpha falls below 20.
constexpr int kMessageHoldMs = 3000;
constexpr int kFadeStepMs = 50;
// At 2 percent a tick, going from 0 to 100 takes 50 ticks, about 0.5 s.
constexpr int kProgressStepMs = 10;
}  // namespace

OverlayPainter::OverlayPainter(PaintManager& manager) : m_manager(manager) {}

OverlayPainter::~OverlayPainter() = default;

void OverlayPainter::SetWindowTimer(UINT id, UINT elapseMs) {
  WindowSystem::Get().SetTimer(m_manager.GetPaintWnd(), id, elapseMs);
}

void OverlayPainter::KillWindowTimer(UINT id) { WindowSystem::Get().KillTimer(m_manager.GetPaintWnd(), id); }

void OverlayPainter::CloseWindows() {
  m_tooltipWindow.reset();
  m_balloon.reset();
}

// ------------------------------------------------------------------ tooltip and balloon

void OverlayPainter::SetTooltip(const std::string& text, CRect rect, CPoint pointer) {
  // The text and rectangle are stored before the empty check; for empty text, ClearTooltip then
  // clears the text again.
  m_tooltipText = text;
  m_tooltipRect = rect;
  if (text.empty()) {
    ClearTooltip();
    return;
  }
  const HWND window = m_manager.GetPaintWnd();
  if (!window) return;
  if (!m_tooltipWindow) m_tooltipWindow = std::make_unique<MAirBladder>(m_manager, MAirBladder::Look::kTooltip);
  // Below and right of the pointer, where the cursor does not cover it.
  const CRect frame = WindowSystem::Get().GetWindowRect(window);
  // Client coordinates become screen coordinates here: a frame at (100, 50) and a pointer at (10,
  // 10) give (122, 80).
  m_tooltipWindow->Show(text, CPoint(frame.left + pointer.x + 12, frame.top + pointer.y + 20), kBalloonRightBelow, 0);
}

void OverlayPainter::ClearTooltip() {
  m_tooltipText.clear();
  m_tooltipCtrlId = 0;
  if (m_tooltipWindow) m_tooltipWindow->Hide();
}

void OverlayPainter::SetAirBladderMsg(const std::string& text, CPoint screenPoint, int type, int mode) {
  if (!m_manager.GetPaintWnd()) return;
  if (!m_balloon) m_balloon = std::make_unique<MAirBladder>(m_manager, MAirBladder::Look::kBalloon);
  m_balloon->Show(text, screenPoint, type, mode);
}

// A nonzero show only records the owner, since showing happens in SetAirBladderMsg. Hiding with id
// 0 always works; any other id hides the balloon only if it is the recorded owner.
void OverlayPainter::ShowAirBladder(int show, int ownerId) {
  if (!m_balloon) return;
  if (show) {
    m_balloonOwner = ownerId;
    return;
  }
  if (ownerId != 0 && ownerId != m_balloonOwner) return;
  m_balloon->Hide();
}

// ------------------------------------------------------------------ message and progress strip

void OverlayPainter::SetMessage(const std::string& text, CRect rect, MsgLevel level) {
  if (!m_manager.GetPaintWnd()) return;
  // Pending hold and fade timers are cancelled, so a new message gets its full 3 s at full alpha.
  KillWindowTimer(PaintManager::kMessageHoldTimer);
  KillWindowTimer(PaintManager::kMessageFadeTimer);
  m_overlay.alpha = 255;
  m_overlay.text = text;
  m_overlay.level = level;
  m_overlay.rect = rect;
  m_overlay.progress = false;
  m_overlay.shownPercent = 0;
  m_manager.InvalidateRect(&m_overlay.rect, false);
  SetWindowTimer(PaintManager::kMessageHoldTimer, kMessageHoldMs);
}

void OverlayPainter::SetProgress(int percent, const std::string& text, CRect rect) {
  // Repeating the current target does nothing. A value below 5 cancels a fade, so a new run is not
  // faded by the end of the last one.
  if (!m_manager.GetPaintWnd() || percent == m_overlay.targetPercent) return;
  if (percent < 5) KillWindowTimer(PaintManager::kMessageFadeTimer);
  m_overlay.alpha = 255;
  m_overlay.text = text;
  m_overlay.progress = true;
  m_overlay.targetPercent = percent;
  // An empty rectangle gives a strip across the client width. Example: client bottom 600 gives top
  // 540 and bottom 598.
  if (rect.IsRectEmpty()) {
    const CRect client = m_manager.GetClientRect();
    rect = CRect(0, client.bottom - 60, client.right, client.bottom - 2);
  }
  m_overlay.rect = rect;
  // Steps under 6, including any drop, show at once. Example: shown 10 with target 50 animates 12,
  // 14 and on to 50.
  if (m_overlay.targetPercent - m_overlay.shownPercent < 6) {
    m_overlay.shownPercent = m_overlay.targetPercent;
    m_manager.InvalidateRect(&m_overlay.rect, false);
    if (m_overlay.shownPercent >= 100) SetWindowTimer(PaintManager::kMessageFadeTimer, kFadeStepMs);
  } else {
    SetWindowTimer(PaintManager::kProgressTimer, kProgressStepMs);
  }
}

bool OverlayPainter::OnTimer(UINT id) {
  switch (id) {
    case PaintManager::kMessageHoldTimer:
      KillWindowTimer(PaintManager::kMessageHoldTimer);
      SetWindowTimer(PaintManager::kMessageFadeTimer, kFadeStepMs);
      return true;
    case PaintManager::kMessageFadeTimer:
      // From 255 the 24th tick leaves 15, which is below 20 and ends the fade at 0.
      m_overlay.alpha -= 10;
      if (m_overlay.alpha < 20) {
        m_overlay.alpha = 0;
        m_overlay.shownPercent = 0;
        KillWindowTimer(PaintManager::kMessageFadeTimer);
        m_manager.Invalidate();
      } else {
        m_manager.InvalidateRect(&m_overlay.rect, false);
      }
      return true;
    case PaintManager::kProgressTimer:
      // The step is clamped to the target: shown 40 with target 45 goes 42, 44, 45.
      m_overlay.shownPercent = std::min(m_overlay.shownPercent + 2, m_overlay.targetPercent);
      if (m_overlay.shownPercent >= m_overlay.targetPercent) KillWindowTimer(PaintManager::kProgressTimer);
      m_manager.InvalidateRect(&m_overlay.rect, false);
      if (m_overlay.shownPercent >= 100) SetWindowTimer(PaintManager::kMessageFadeTimer, kFadeStepMs);
      return true;
    default:
      return false;
  }
}

void OverlayPainter::Draw(MDC& dc) {
  // Alpha 10 or less, or no text, draws nothing.
  if (m_overlay.alpha <= 10 || m_overlay.text.empty()) return;
  const auto alpha = static_cast<uint8_t>(m_overlay.alpha);
  const CRect& r = m_overlay.rect;
  // A 2 px border in one grey, then an inner fill, both with the strip's alpha.
  MRender::DrawColor(dc, r, MakeARGB(alpha, 230, 230, 230));
  CRect inner = r;
  inner.DeflateRect(2, 2);
  MRender::DrawColor(dc, inner, MakeARGB(alpha, 254, 254, 254));
  MFont font;
  font.family = m_manager.FindTempFont(m_manager.GetFontName());
  font.size = 12;
  const ARGB textColour = MakeARGB(alpha, 5, 5, 5);
  if (m_overlay.progress) {
    MRender::DrawText(dc, CRect(r.left + 5, r.top + 5, r.right - 5, r.top + 35), m_overlay.text, textColour, font,
                      kTextCenter | kTextVCenter | kTextSingleLine);
    MRender::DrawColor(dc, CRect(r.left + 10, r.bottom - 15, r.right - 20, r.bottom - 14), 0xC8C8C8C8);
    // Example: a 420 px strip at 50 percent draws a bar 200 px wide from left + 10.
    const int width = m_overlay.shownPercent * (r.Width() - 20) / 100;
    MRender::DrawColor(dc, CRect(r.left + 10, r.bottom - 16, r.left + 10 + width, r.bottom - 13), 0xFEFFE100);
  } else {
    // Message text is wrapped into a box 190 by 50 at the strip's top-left.
    MRender::DrawText(dc, CRect(r.left + 5, r.top + 5, r.left + 195, r.top + 55), m_overlay.text, textColour, font,
                      kTextLeft | kTextVCenter | kTextWordBreak);
  }
}
