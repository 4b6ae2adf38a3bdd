/*
 * Runs a push button whose look follows m_state: normal, hover, pressed or disabled.
 * DrawCachedStates keeps four state images, each painted by RenderState as a skin frame plus the
 * title. Mouse handlers move the state and set the cursor. A press sends kNotifyPressed, and a
 * release inside after a press sends kNotifyClicked. SetState skips unchanged states, then
 * repaints and calls the OnStateChange hook, which is empty here.
 */
#include "MButton.h"

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<MButton>("MButton");

}  // namespace

MButton::MButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_state(enabled ? kNormal : kDisabled) {}

void MButton::SetFrameSize(int corner) {
  // Negative corner sizes are clamped to 0.
  m_corner = corner < 0 ? 0 : corner;
  RequestRedraw();
}

void MButton::SetTextRect(CRect rect) {
  m_textRect = rect;
  RequestRedraw();
}

int MButton::SetIconImage(const std::string& name, int count) {
  if (!LoadIconStrip(name, count, m_icon, m_iconWidth, m_iconHeight)) return 0;
  RequestRedraw();
  return 1;
}

void MButton::SetState(int state) {
  if (state == m_state) return;
  const int from = m_state;
  m_state = state;
  UpdateControl(0, 0);
  OnStateChange(from, state);
}

void MButton::OnStateChange(int, int) {}

void MButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  SetState(enabled ? kNormal : kDisabled);
}

int MButton::OnControlMouseMove(UINT, CPoint point) {
  // While the button is held its look stays pressed wherever the mouse is.
  if (!m_enabled || m_state == kPressed) return 0;
  if (m_rect.PtInRect(point)) {
    Services().SetCursor(WindowServices::Cursor::kHand);
    SetState(kHover);
  } else if (m_state == kHover) {
    Services().SetCursor(WindowServices::Cursor::kArrow);
    SetState(kNormal);
  }
  return 0;
}

int MButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  Services().SetCursor(WindowServices::Cursor::kHand);
  SetState(kPressed);
  SendMessageW(kNotifyPressed, 0, 0);
  return 1;
}

int MButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  // A release outside drops the pressed look without a click.
  if (!m_rect.PtInRect(point)) {
    SetState(kNormal);
    return 1;
  }
  // Only a release that follows a press on this button counts as a click.
  const bool click = m_state == kPressed;
  SetState(kHover);
  // The parent may remove this button while handling the click: nothing
  // touches it afterwards.
  if (click) SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

void MButton::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 4, m_state,
                   [this](MDC& cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

void MButton::RenderState(MDC& cache, const CRect& slot, int state) {
  DrawSkinFrame(cache, slot, state, m_corner);
  if (m_title.empty()) return;
  CRect text = slot;
  // A custom text rect is relative to the state slot. Pressed text shifts one pixel down and
  // right.
  if (!m_textRect.IsRectEmpty()) {
    text = m_textRect;
    text.OffsetRect(slot.left, slot.top);
  }
  if (state == kPressed) text.OffsetRect(1, 1);
  MRender::DrawText(cache, text, m_title, state == kDisabled ? kDisabledTextColour : m_textColour, GetGDIFont(),
                    kTextCenter | kTextVCenter);
}
