/*
 * A colour swatch button that can be checked. A checked swatch unchecks visible, enabled sibling
 * swatches of its class that share its m_group. A mouse press checks the swatch at once and
 * notifies the parent; a release inside sends a click. Four states are cached, and ShownState
 * draws a checked, enabled swatch as pressed. Drawing uses a fixed border, an image strip or a
 * plain inset fill.
 */
#include "CColorButton.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<CColorButton>("CColorButton");

CRect Inset(CRect rect, int by) {
  rect.DeflateRect(by, by);
  return rect;
}
}  // namespace

CColorButton::CColorButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_state(enabled ? kNormal : kDisabled) {}

// A disabled swatch shows as disabled even when checked; otherwise any check shows as kPressed.
int CColorButton::ShownState() const { return m_state != kDisabled && m_check ? kPressed : m_state; }

void CColorButton::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CColorButton::SetColor(COLORREF colour) {
  // The alpha byte is masked off, so only RGB is compared and drawn.
  colour &= 0xFFFFFF;
  if (colour == m_colour) return;
  m_colour = colour;
  RequestRedraw();
}

void CColorButton::SetVisibleBorder(bool on) {
  if (on == m_border) return;
  m_border = on;
  RequestRedraw();
}

int CColorButton::SetCheck(int check) {
  if (!m_enabled) return m_check;
  check = check ? 1 : 0;
  if (check == m_check) return m_check;
  m_check = check;
  // Only a newly checked swatch clears the others; unchecking leaves them alone.
  if (m_check) ResetGroupCheck();
  UpdateControl(0, 0);
  return m_check;
}

// Sets the check without the enabled test or a group reset, so clearing a sibling from
// ResetGroupCheck cannot recurse.
void CColorButton::SetControlCheck(int check) {
  check = check ? 1 : 0;
  if (check == m_check) return;
  m_check = check;
  UpdateControl(0, 0);
}

void CColorButton::ResetGroupCheck() {
  for (MControl* control : GetSiblings()) {
    // Hidden or disabled siblings keep their check.
    if (control == this || !control->IsVisible() || !control->IsEnabled() || !control->IsClass(GetClassNameW())) {
      continue;
    }
    auto* swatch = dynamic_cast<CColorButton*>(control);
    if (swatch && swatch->m_group == m_group) swatch->SetControlCheck(0);
  }
}

void CColorButton::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  m_pressed = false;
  SetState(enabled ? kNormal : kDisabled);
}

int CColorButton::OnControlMouseMove(UINT, CPoint point) {
  if (!m_enabled || m_pressed) return 0;
  if (m_rect.PtInRect(point)) {
    Services().SetCursor(WindowServices::Cursor::kHand);
    SetState(kHover);
  } else if (m_state == kHover) {
    SetState(kNormal);
  }
  return 0;
}

int CColorButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  SetState(kPressed);
  // The swatch checks itself on press, not on release, so it stays checked even when the button is
  // released outside.
  SetCheck(1);
  SendMessageW(kNotifyPressed, 0, 0);
  return 1;
}

int CColorButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool inside = m_rect.PtInRect(point);
  const bool click = m_pressed && inside;
  m_pressed = false;
  SetState(inside ? kHover : kNormal);
  if (click) SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

void CColorButton::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 4, ShownState(),
                   [this](MDC& cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

void CColorButton::RenderState(MDC& cache, const CRect& slot, int state) {
  if (m_border) {
    MRender::FillSolidRect(cache, slot, 0xEBEBEB);
    MRender::FillSolidRect(cache, Inset(slot, 1), 0x050505);
    MRender::FillSolidRect(cache, Inset(slot, 3), m_colour);
  } else if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    const int frame = state < m_imageCount ? state : 0;
    MRender::DrawImage(cache, image, slot, CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
  } else {
    MRender::FillSolidRect(cache, Inset(slot, 2), m_colour);
  }
  // Hover, press and check show as a light ring, disabled as a grey one.
  if (state == kHover || state == kPressed) {
    MRender::DrawRectangle(cache, Inset(slot, 1), 2, 0xF5F5F5);
  } else if (state == kDisabled) {
    MRender::DrawRectangle(cache, Inset(slot, 1), 2, 0x808080);
  }
}
