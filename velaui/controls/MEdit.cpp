#include "MEdit.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MMessages.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "MUtf8.h"

using vela::Utf8Append;
using vela::Utf8Sanitize;
using vela::Utf8Truncate;

namespace {
const bool kRegistered = ControlFactory::Register<MEdit>("MEdit");

constexpr int kInset = 6;
constexpr int kIconMargin = 9;
constexpr int kMargin = 3;

std::u32string Decode(const std::string& text) {
  const std::string valid = Utf8Sanitize(text);
  std::u32string out;
  for (size_t i = 0; i < valid.size();) {
    const unsigned char c = static_cast<unsigned char>(valid[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < length && i + k < valid.size(); ++k) cp = (cp << 6) | (valid[i + k] & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

std::string Encode(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) Utf8Append(out, cp);
  return out;
}
}  // namespace

MEdit::MEdit(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
  m_tabStop = 1;
  m_fontSize = 14;
  m_textColour = 0xFFFFFFFF;
  // A field created by name starts with its text.
  SetEditText(title);
}

void MEdit::SetEditText(const std::string& text) { m_text = Utf8Truncate(Utf8Sanitize(text), m_limit); }

std::string MEdit::GetEditText() const { return m_editing ? Encode(m_buffer) : m_text; }

void MEdit::SetLimitText(int limit) { m_limit = std::max(0, limit); }

void MEdit::SetReadOnly(int on) {
  m_readOnly = on ? 1 : 0;
  if (m_readOnly) CloseEdit();
}

void MEdit::EnablePassWord(int on) {
  m_password = on ? 1 : 0;
  RequestRedraw();
}

void MEdit::SetPassWordChar(char32_t ch) {
  m_passwordChar = ch ? ch : U'*';
  RequestRedraw();
}

void MEdit::SetEditBKColor(COLORREF colour) {
  m_editBack = colour;
  RequestRedraw();
}

void MEdit::SetEditFont(const std::string& name, int size) { SetFont(name, size, m_fontStyle); }

void MEdit::SetTipInfo(const std::string& tip) { SetTooltip(tip); }

int MEdit::SetIconImage(const std::string& name, int count) {
  if (!LoadIconStrip(name, count, m_icon, m_iconWidth, m_iconHeight)) return 0;
  PlaceIcon();
  RequestRedraw();
  return 1;
}

void MEdit::PlaceIcon() {
  if (!m_icon) {
    m_iconRect = CRect();
    return;
  }
  const int right = m_rect.right - kIconMargin;
  const int top = m_rect.top + (m_rect.Height() - m_iconHeight) / 2;
  m_iconRect = CRect(right - m_iconWidth, top, right, top + m_iconHeight);
}

void MEdit::SetControlRect(CRect rect) {
  MControlFont::SetControlRect(rect);
  PlaceIcon();
}

void MEdit::SetTextRect(CRect rect) {
  m_textRect = rect;
  RequestRedraw();
}

CRect MEdit::GetTextRect() const {
  if (!m_textRect.IsRectEmpty()) return m_textRect;
  CRect rect(m_rect.left + kInset, m_rect.top, m_rect.right - kInset, m_rect.bottom);
  if (m_icon) rect.right = std::min(rect.right, m_iconRect.left - kMargin);
  if (m_multiLine) {
    rect.top += kInset;
    rect.bottom -= kInset;
  } else {
    const int line = m_fontSize + 2;
    rect.top = m_rect.top + (m_rect.Height() - line) / 2;
    rect.bottom = rect.top + line;
  }
  return rect;
}

void MEdit::SetControlEnabled(int enabled) {
  if (!enabled) CloseEdit();
  MControlFont::SetControlEnabled(enabled);
}

void MEdit::OpenEdit() {
  if (m_editing || m_readOnly || !m_enabled) return;
  m_buffer = Decode(m_text);
  m_caret = m_buffer.size();
  m_editing = true;
  UpdateControl(1, 0);
  SendMessageW(kNotifyEditStarted, 0, 0);
}

void MEdit::CloseEdit() {
  if (!m_editing) return;
  m_editing = false;
  const std::string edited = Encode(m_buffer);
  m_buffer.clear();
  if (edited != m_text) {
    m_text = edited;
    UpdateControl(1, 0);
  } else {
    // The shown look returns to the stored text, which the cache still
    // holds in its first slot.
    UpdateControl(0, 0);
  }
  SendMessageW(kNotifyEditEnded, 0, 0);
}

int MEdit::SetControlFocus(int focus) {
  MControlFont::SetControlFocus(focus);
  m_focused = focus ? 1 : 0;
  if (focus) {
    OpenEdit();
  } else {
    CloseEdit();
  }
  return 0;
}

LRESULT MEdit::OnWindowMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_CHAR || !m_editing) return 0;
  // With character messages off the field takes no typing at all.
  if (!m_charMessages) return 1;
  const char32_t ch = static_cast<char32_t>(wParam);
  if (ch < 0x20 || ch == 0x7F) return 1;  // control characters come as keys
  if (m_numberOnly && (ch < U'0' || ch > U'9')) return 1;
  if (static_cast<int>(m_buffer.size()) >= m_limit) return 1;
  if (!m_multiLine && (ch == U'\n' || ch == U'\r')) return 1;
  m_buffer.insert(m_buffer.begin() + static_cast<std::ptrdiff_t>(m_caret), ch);
  ++m_caret;
  UpdateControl(1, 0);
  return 1;
}

int MEdit::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
  if (!m_editing) return MControlFont::OnControlKeyDown(key, repeat, modifiers);
  switch (key) {
    case VK_SPACE:
      if (modifiers == 0) {
        SendMessageW(kNotifyPressed, 0, 0);
        SendMessageW(kNotifyClicked, 0, 0);
      }
      return 0;  // the character itself still arrives as WM_CHAR
    case VK_BACK:
      if (m_caret > 0) m_buffer.erase(--m_caret, 1);
      break;
    case VK_DELETE:
      if (m_caret < m_buffer.size()) m_buffer.erase(m_caret, 1);
      break;
    case VK_LEFT:
      if (m_caret > 0) --m_caret;
      break;
    case VK_RIGHT:
      if (m_caret < m_buffer.size()) ++m_caret;
      break;
    case VK_HOME:
      m_caret = 0;
      break;
    case VK_END:
      m_caret = m_buffer.size();
      break;
    default:
      return 0;
  }
  UpdateControl(1, 0);
  return 1;
}

int MEdit::OnControlMouseMove(UINT, CPoint) { return 0; }

int MEdit::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_iconRect.PtInRect(point)) {
    CloseEdit();
    m_iconPressed = true;
    SendMessageW(kNotifyItemButton, 0, 0);
    return 1;
  }
  OpenEdit();
  m_pressed = true;
  SendMessageW(kNotifyPressed, 0, 0);
  return 1;
}

int MEdit::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool icon = m_iconPressed && m_iconRect.PtInRect(point);
  const bool field = m_pressed && m_rect.PtInRect(point) && !m_iconRect.PtInRect(point);
  m_iconPressed = m_pressed = false;
  if (icon) SendMessageW(kNotifyIconReleased, 0, 0);
  if (field) SendMessageW(kNotifyClicked, 0, 0);
  return icon || field ? 1 : 0;
}

std::string MEdit::Shown(const std::u32string& text) const {
  if (!m_password) return Encode(text);
  return Encode(std::u32string(text.size(), m_passwordChar));
}

void MEdit::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 2, m_editing ? 1 : 0,
                   [this](MDC& cache, const CRect& slot, int editing) { RenderState(cache, slot, editing); });
}

void MEdit::RenderState(MDC& cache, const CRect& slot, int editing) {
  const int dx = slot.left - m_rect.left, dy = slot.top - m_rect.top;
  if (m_icon) {
    CRect icon = m_iconRect;
    icon.OffsetRect(dx, dy);
    MRender::DrawImage(cache, m_icon.get(), icon, CRect(0, 0, m_iconWidth, m_iconHeight));
  }
  CRect text = GetTextRect();
  text.OffsetRect(dx, dy);
  const UINT format = (m_hAlign == 1 ? kTextCenter : m_hAlign == 2 ? kTextRight : kTextLeft) |
                      (m_multiLine ? kTextWordBreak | kTextTop : kTextVCenter | kTextSingleLine);
  if (!editing) {
    MRender::DrawText(cache, text, Shown(Decode(m_text)), m_textColour, GetGDIFont(), format);
    return;
  }
  if (m_editBack != 0xFFFFFFFF) MRender::FillSolidRect(cache, text, m_editBack);
  const MFont font = GetGDIFont();
  MRender::DrawText(cache, text, Shown(m_buffer), m_textColour, font, format);
  // The caret: a one-pixel bar after the text before it (single line).
  const std::string before = Shown(m_buffer.substr(0, m_caret));
  const CSize all = MRender::GetTextBounds(font, Shown(m_buffer));
  const int start = m_hAlign == 1 ? (text.Width() - all.cx) / 2 : m_hAlign == 2 ? text.Width() - all.cx : 0;
  const int x = text.left + std::max(0, start) + MRender::GetTextBounds(font, before).cx;
  MRender::DrawColor(cache, CRect(x, text.top + 1, x + 1, text.bottom - 1), m_textColour);
}
