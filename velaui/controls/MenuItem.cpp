/*
 * A menu row that moves through normal, hover, pressed and disabled states kept in m_state, or
 * draws as a separator that does not respond to the mouse. The mouse handlers change the state,
 * flip check items on release, and send kNotifyClicked for a plain item. DrawControl caches four
 * renderings, one per state, each built by RenderState from an optional hover fill or image, an
 * icon frame, a check mark and the text.
 */
#include "MenuItem.h"

#include "ControlFactory.h"
#include "PaintManager.h"

namespace {
const bool kRegistered = ControlFactory::Register<MenuItem>("MenuItem");

constexpr ARGB kSeparator = 0xFF555555;
// The check mark: a small filled square left of the text.
constexpr int kMarkSize = 6;
}  // namespace

MenuItem::MenuItem(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1), m_state(enabled ? kNormal : kDisabled) {}

void MenuItem::SetState(int state) {
  if (state == m_state) return;
  m_state = state;
  // Repaints only when the state actually changes.
  UpdateControl(0, 0);
}

void MenuItem::SetSeparator(bool on) {
  m_separator = on;
  // Separators turn off mouse response; other items turn it back on.
  SetRresponse(on ? 0 : 1);
  RequestRedraw();
}

void MenuItem::SetCheckItem(bool on, int group) {
  m_checkItem = on;
  m_group = group;
  RequestRedraw();
}

void MenuItem::SetCheck(int check) {
  // Normalised to 0 or 1 so the comparison is not fooled by other nonzero values.
  check = check ? 1 : 0;
  if (check == m_check) return;
  m_check = check;
  RequestRedraw();
}

void MenuItem::SetHoverColor(ARGB colour) {
  m_hoverColour = colour;
  RequestRedraw();
}

int MenuItem::SetHoverImage(const std::string& name) {
  if (!m_manager) return 0;
  auto record = m_manager->AddImgResInfo(name, 1);
  if (!record || !record->image) return 0;
  m_hoverImage = record;
  RequestRedraw();
  return 1;
}

void MenuItem::SetTextOffset(int offset) {
  m_textOffset = offset;
  RequestRedraw();
}

void MenuItem::SetControlEnabled(int enabled) {
  MControlFont::SetControlEnabled(enabled);
  m_pressed = false;
  SetState(enabled ? kNormal : kDisabled);
}

int MenuItem::OnControlMouseMove(UINT, CPoint point) {
  // While pressed, hover tracking stops, so the pressed look holds until release.
  if (!m_enabled || m_separator || m_pressed) return 0;
  SetState(m_rect.PtInRect(point) ? kHover : kNormal);
  return 0;
}

int MenuItem::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || m_separator || !m_rect.PtInRect(point)) return 0;
  m_pressed = true;
  SetState(kPressed);
  // Check items report their current check value on press, with 1 as the last argument.
  if (m_checkItem) SendMessageW(kNotifyCheckChanged, static_cast<WPARAM>(m_check), 1);
  return 1;
}

int MenuItem::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled || m_separator) return 0;
  // A click needs both the press and the release inside the item.
  const bool click = m_pressed && m_rect.PtInRect(point);
  m_pressed = false;
  SetState(m_rect.PtInRect(point) ? kHover : kNormal);
  if (!click) return 1;
  if (m_checkItem) {
    // In a group (nonzero m_group) a click always checks the item; otherwise it flips the check.
    // SetCheck itself sends nothing.
    SetCheck(m_group ? 1 : !m_check);
    return 1;
  }
  // The menu closes after passing this on: nothing touches the item after.
  SendMessageW(kNotifyClicked, 0, 0);
  return 1;
}

void MenuItem::DrawControl(HDC& dc, CRect) {
  if (m_separator) {
    // A separator is a solid fill of its rect and bypasses the state cache.
    MRender::DrawColor(*dc, m_rect, kSeparator);
    return;
  }
  DrawCachedStates(*dc, 4, m_state, [this](MDC& cache, const CRect& slot, int state) { RenderState(cache, slot, state); });
}

void MenuItem::RenderState(MDC& cache, const CRect& slot, int state) {
  if (state == kHover || state == kPressed) {
    if (m_hoverImage && m_hoverImage->image) {
      const MImage* image = m_hoverImage->image.get();
      MRender::DrawImage(cache, image, slot, CRect(0, 0, image->Width(), image->Height()));
    } else {
      MRender::DrawColor(cache, slot, m_hoverColour);
    }
  }
  int x = slot.left + m_textOffset;
  if (const MImage* icon = GetImage(); icon && m_frameWidth > 0) {
    // States past the icon's frame count fall back to frame 0.
    const int frame = state < m_imageCount ? state : 0;
    const int y = slot.top + (slot.Height() - m_frameHeight) / 2;
    MRender::DrawImage(cache, icon, CRect(x, y, x + m_frameWidth, y + m_frameHeight),
                       CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
    // The text moves right past the icon plus a 4-pixel gap.
    x += m_frameWidth + 4;
  }
  const ARGB text = state == kDisabled ? kDisabledTextColour : 0xFFFFFFFF;
  if (m_checkItem && m_check) {
    const int y = slot.top + (slot.Height() - kMarkSize) / 2;
    // The mark's right edge sits 10 pixels in from the slot's right, and it is drawn in the text
    // colour.
    MRender::DrawColor(cache, CRect(slot.right - 4 - kMarkSize - 6, y, slot.right - 10, y + kMarkSize), text);
  }
  MRender::DrawText(cache, CRect(x, slot.top, slot.right, slot.bottom), m_title, text, GetGDIFont(),
                    kTextLeft | kTextVCenter);
}
