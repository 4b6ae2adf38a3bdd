/*
 * A text label that can draw an icon at its left, a background fill, a one-pixel shadow, wrapped
 * multi-line text, and one substring of a single line in its own colour. Setters only store state
 * and request a redraw. DrawControl renders one cached state through Render, which draws the
 * background, then the icon, then calls DrawLine once for the shadow and once for the text.
 */
#include "MText.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "base/Utf8.h"

namespace {
const bool kRegistered = ControlFactory::Register<MText>("MText");

// The gap between the icon and the text.
constexpr int kIconGap = 5;
}  // namespace

MText::MText(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

void MText::EnableMultiLine(int on) {
  m_multiLine = on;
  RequestRedraw();
}

void MText::EnableVCenter(int on) {
  m_vCenter = on;
  RequestRedraw();
}

void MText::EnableShadow(int on) {
  m_shadow = on;
  RequestRedraw();
}

void MText::SetShadowColor(ARGB colour) {
  m_shadowColour = colour;
  RequestRedraw();
}

void MText::EnableTextBack(int on, ARGB colour) {
  m_textBack = on;
  m_textBackColour = colour;
  RequestRedraw();
}

void MText::SetMarkText(const std::string& mark) {
  m_mark = mark;
  RequestRedraw();
}

void MText::SetMarkText(const std::string& mark, ARGB colour, int start) {
  m_mark = mark;
  m_markColour = colour;
  m_markStart = start;
  RequestRedraw();
}

void MText::SetMarkText(const std::string& title, const std::string& mark, ARGB colour, int start) {
  SetControlTitle(title);
  ClearGDIFont();
  SetMarkText(mark, colour, start);
}

void MText::SetTitleMarkText(const std::string& title, const std::string& mark, int start) {
  SetMarkText(title, mark, m_markColour, start);
}

std::pair<size_t, size_t> MText::MarkedRange() const {
  // No mark, or a negative start, gives an empty range.
  if (m_mark.empty() || m_markStart < 0) return {0, 0};
  // The start counts characters; searching from a character boundary keeps
  // the match on whole characters.
  const size_t from = Utf8Truncate(m_title, static_cast<size_t>(m_markStart)).size();
  // A start past the end of the title marks nothing.
  if (Utf8Length(m_title) < static_cast<size_t>(m_markStart)) return {0, 0};
  const size_t at = m_title.find(m_mark, from);
  if (at == std::string::npos) return {0, 0};
  // Byte offsets, end exclusive.
  return {at, at + m_mark.size()};
}

CRect MText::TextRect(const CRect& slot) const {
  CRect rect = slot;
  // The text starts after the icon frame plus kIconGap.
  if (GetImage() && m_frameWidth > 0) rect.left += m_frameWidth + kIconGap;
  return rect;
}

int MText::GetVirtualHeight() {
  const int width = TextRect(m_rect).Width();
  // The width has a floor of 1 so a zero-width control can still be measured. The result is the
  // wrapped height of the title.
  return MRender::GetTextBounds(GetGDIFont(), kTextWordBreak, width > 0 ? width : 1, m_title).cy;
}

void MText::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) { Render(cache, slot); });
}

void MText::Render(MDC& cache, const CRect& slot) {
  if (m_textBack) MRender::DrawColor(cache, slot, m_textBackColour);
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    // The icon is centred vertically and always drawn from its first frame.
    const CRect icon(slot.left, slot.top + (slot.Height() - m_frameHeight) / 2, slot.left + m_frameWidth,
                     slot.top + (slot.Height() - m_frameHeight) / 2 + m_frameHeight);
    MRender::DrawImage(cache, image, icon, CRect(0, 0, m_frameWidth, m_frameHeight));
  }
  // An empty title still gets its background and icon.
  if (m_title.empty()) return;
  const CRect rect = TextRect(slot);
  if (m_shadow) {
    CRect shadow = rect;
    shadow.OffsetRect(1, 1);
    // Both text and mark use the shadow colour here, so the marked part does not stand out in the
    // shadow.
    DrawLine(cache, shadow, m_shadowColour, m_shadowColour);
  }
  DrawLine(cache, rect, m_textColour, m_markColour);
}

void MText::DrawLine(MDC& dc, CRect rect, ARGB colour, ARGB markColour) {
  const MFont font = GetGDIFont();
  if (m_multiLine) {
    // Multi-line text ignores the mark and m_vAlign; only m_vCenter centres it vertically.
    MRender::DrawText(dc, rect, m_title, colour, font, m_hAlign | kTextWordBreak | (m_vCenter ? UINT{kTextVCenter} : 0u));
    return;
  }
  const auto [first, last] = MarkedRange();
  // With no mark, or a mark colour equal to the text colour, one call draws the whole line.
  if (first == last || colour == markColour) {
    MRender::DrawText(dc, rect, m_title, colour, font, m_hAlign | m_vAlign);
    return;
  }
  // Three pieces side by side, placed where the whole line would be.
  const std::string pieces[] = {m_title.substr(0, first), m_title.substr(first, last - first), m_title.substr(last)};
  const CSize whole = MRender::GetTextBounds(font, m_title);
  // The start x is taken from where the whole line would sit under the current alignment, so the
  // split line lines up with the unsplit one.
  int x = MRender::GetOriginPoint(rect, whole.cx, whole.cy, m_hAlign, m_vAlign).x;
  for (int i = 0; i < 3; ++i) {
    if (pieces[i].empty()) continue;
    const CRect piece(x, rect.top, rect.right, rect.bottom);
    // Each piece is drawn from x and advances x by its measured width. A piece starting at or past
    // the right edge is skipped.
    if (piece.left < rect.right) MRender::DrawText(dc, piece, pieces[i], i == 1 ? markColour : colour, font, m_vAlign);
    x += MRender::GetTextBounds(font, pieces[i]).cx;
  }
}
