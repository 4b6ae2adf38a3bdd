/*
 * A check box drawn as a frame from an image strip, followed by its title. m_state combines a base
 * state (normal, hover, pressed or disabled, read back with m_state & 3) with kChecked, giving 8
 * cached render states. Mouse release and the space key toggle the check through Activate, which
 * subclasses replace. The state is then rebuilt from the base and the new check before the parent
 * is notified.
 */
#include "CCheckButton.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MMessages.h"
#include "MRender.h"

namespace {
const bool kRegistered = ControlFactory::Register<CCheckButton>("CCheckButton");

constexpr ARGB kDisabledText = 0xFE808080;
// The gap between the box and the title.
constexpr int kTitleGap = 8;
}  // namespace

CCheckButton::CCheckButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_state(enabled ? kNormal : kDisabled) {
  // Eight frames in the image strip, one for each combined state.
  m_imageCount = 8;
}

void CCheckButton::SetState(int base) {
  // The check bit is added here, so callers pass only the base state and the check stays visible
  // after every change.
  const int state = base + (m_check ? kChecked : 0);
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

int CCheckButton::SetCheck(int check) {
  // A disabled box ignores the request and reports its current check.
  if (!m_enabled) return m_check;
  check = check ? 1 : 0;
  const bool changed = check != m_check;
  m_check = check;
  // m_state is set directly, dropping any hover or pressed base: a checked box becomes kChecked,
  // an unchecked one kNormal.
  m_state = check ? kChecked : kNormal;
  if (changed) UpdateControl(0, 0);
  return m_check;
}

void CCheckButton::Activate() { m_check = !m_check; }

void CCheckButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  // Any press in progress is dropped, so a later button-up cannot count as a click.
  m_pressed = false;
  SetState(enabled ? kNormal : kDisabled);
}

int CCheckButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled || m_pressed) return 0;
  if (m_rect.PtInRect(point)) {
    SetState(kHover);
  } else if ((m_state & 3) == kHover) {
    SetState(kNormal);
  }
  return 0;
}

int CCheckButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  SetState(kPressed);
  return 1;
}

int CCheckButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  // A click needs both the press and the release inside the control; releasing outside just ends
  // the press.
  const bool click = m_pressed && inside;
  m_pressed = false;
  if (click) Activate();
  SetState(inside ? kHover : kNormal);
  // Nothing touches the control after the parent has seen the click.
  if (click) SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

int CCheckButton::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
  if (!m_enabled) return 0;
  // Space toggles only when the control has focus and no modifiers are held; a key the base class
  // claims also toggles.
  const bool own = MControlFont::OnControlKeyDown(key, repeat, modifiers) ||
                   (key == VK_SPACE && modifiers == 0 && IsFocusControl());
  if (!own) return 0;
  Activate();
  // Keeps the current base state and adds the new check bit again.
  SetState(m_state & 3);
  SendMessageW(kNotifyCheckChanged, 0, m_check);
  return 1;
}

void CCheckButton::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 8, m_state, [this](MDC& cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

void CCheckButton::RenderState(MDC& cache, const CRect& slot, int state) {
  int boxWidth = 0;
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    boxWidth = m_frameWidth;
    // States past the strip's frame count fall back to frame 0.
    const int frame = state < m_imageCount ? state : 0;
    const int y = slot.top + (slot.Height() - m_frameHeight) / 2;
    MRender::DrawImage(cache, image, CRect(slot.left, y, slot.left + m_frameWidth, y + m_frameHeight),
                       CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
  }
  if (m_title.empty()) return;
  const MFont font = GetGDIFont();
  const CSize size = MRender::GetTextBounds(font, m_title);
  // The title is aligned within the room right of the box, so that centred
  // and right-aligned titles stay inside the control.
  const int room = slot.Width() - boxWidth - kTitleGap;
  // Example: room 100 and text 60 give dx 20 when centred (m_hAlign 1) and 40 when right-aligned
  // (2). A text wider than the room gives a negative dx, which is clamped to 0 below.
  const int dx = m_hAlign == 1 ? (room - size.cx) / 2 : m_hAlign == 2 ? room - size.cx : 0;
  // m_vAlign 4 centres the text vertically and 8 puts it at the bottom; the text is then shifted 2
  // pixels down.
  const int dy = m_vAlign == 4 ? (slot.Height() - size.cy) / 2 : m_vAlign == 8 ? slot.Height() - size.cy : 0;
  const CRect text(slot.left + boxWidth + kTitleGap + std::max(dx, 0), slot.top + dy + 2, slot.right, slot.bottom);
  MRender::DrawText(cache, text, m_title, (state & 3) == kDisabled ? kDisabledText : m_textColour, font,
                    kTextLeft | kTextTop);
}
