#include "MEdit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ControlFactory.h"
#include "MMessages.h"
#include "MRender.h"
#include "MSkinCache.h"
#include "base/Utf8.h"
#include "Manager.h"
#include "PaintManager.h"
#include "WindowServices.h"

namespace {
const bool kRegistered = ControlFactory::Register<MEdit>("MEdit");

constexpr int kInset = 6;
constexpr int kIconMargin = 9;
constexpr int kMargin = 3;
constexpr int kFieldCorner = 6;

std::u32string Decode(const std::string& text) { return Utf8ToUtf32(text); }
std::string Encode(const std::u32string& text) { return Utf32ToUtf8(text); }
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

std::string MEdit::GetEditText() const { return m_editing ? Encode(m_buffer.Text()) : m_text; }

void MEdit::SetLimitText(int limit) { m_limit = std::max(0, limit); }

void MEdit::SetReadOnly(int on) {
  m_readOnly = on ? 1 : 0;
  if (m_readOnly) CloseEdit();
}

void MEdit::EnablePassWord(int on) {
  m_password = on ? 1 : 0;
  m_revealCaret = m_editing;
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

void MEdit::SetEditFont(const std::string& name, int size) {
  SetFont(name, size, m_fontStyle);
  m_revealCaret = m_editing;
}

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
  m_revealCaret = m_editing;
}

void MEdit::SetTextRect(CRect rect) {
  m_textRect = rect;
  m_revealCaret = m_editing;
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
  m_buffer.Reset(Decode(m_text));
  // The line stays as it was shown until it is drawn, so a press that
  // opened the field places the caret where the user pointed.
  m_scroll = 0;
  m_revealCaret = true;
  m_editing = true;
  if (PaintManager* manager = GetManager(); manager && manager->GetPaintWnd()) {
    Services().SetTextInput(true, GetTextRect());
  }
  UpdateControl(1, 0);
  SendMessageW(kNotifyEditStarted, 0, 0);
}

void MEdit::CloseEdit() {
  if (!m_editing) return;
  m_editing = false;
  m_selecting = false;
  const std::string edited = Encode(m_buffer.Text());
  m_buffer.Reset({});
  if (PaintManager* manager = GetManager(); manager && manager->GetPaintWnd()) {
    Services().SetTextInput(false, CRect());
  }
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

std::string MEdit::GetSelectedText() const { return m_editing ? Encode(m_buffer.Selected()) : std::string(); }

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
  InsertText(std::u32string(1, ch));
  return 1;
}

void MEdit::InsertText(std::u32string text) {
  // A single line keeps what comes before the first line break, as a
  // native single-line field does with pasted text.
  if (!MultiLine()) text = text.substr(0, text.find_first_of(U"\r\n"));
  std::erase_if(text, [this](char32_t ch) {
    if (ch == U'\n') return false;
    if (ch < 0x20 || ch == 0x7F) return true;
    return m_numberOnly && (ch < U'0' || ch > U'9');
  });
  if (!m_buffer.Insert(text, static_cast<size_t>(m_limit))) return;
  ScrollToCaret();
  UpdateControl(1, 0);
}

int MEdit::OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) {
  if (!m_editing) return MControlFont::OnControlKeyDown(key, repeat, modifiers);
  if (key == VK_SPACE) {
    if (modifiers == 0) {
      SendMessageW(kNotifyPressed, 0, 0);
      SendMessageW(kNotifyClicked, 0, 0);
    }
    return 0;  // the character itself still arrives as WM_CHAR
  }
  if (!EditingKey(key)) return 0;
  ScrollToCaret();
  UpdateControl(1, 0);
  return 1;
}

bool MEdit::EditingKey(UINT key) {
  // The modifier code cannot tell Ctrl from Ctrl+Shift, so ask the keyboard.
  const bool shift = Services().IsKeyDown(VK_SHIFT);
  const bool ctrl = Services().IsKeyDown(VK_CONTROL);
  // Word steps would show where a password has its spaces.
  const bool word = ctrl && !m_password;
  if (MultiLine()) {
    // A multi-line field edits at its end only: its caret is drawn there,
    // and a caret inside wrapped lines would need the lines' own layout.
    // Nothing in the program uses one.
    if (key == VK_BACK) return m_charMessages && m_buffer.Backspace(false);
    if (key == VK_RETURN && m_charMessages) {
      InsertText(U"\n");
      return true;
    }
    return (key == 'V' && ctrl && !shift) || (key == VK_INSERT && shift && !ctrl) ? ClipboardKey('V') : false;
  }
  switch (key) {
    case VK_BACK:
      // Backspace is a character for a native field: off with the others.
      return m_charMessages && m_buffer.Backspace(word);
    case VK_DELETE:
      if (shift && !ctrl) return ClipboardKey('X');
      m_buffer.Delete(word);
      return true;
    case VK_INSERT:
      return ClipboardKey(ctrl ? 'C' : shift ? 'V' : 0);
    case VK_LEFT:
      m_buffer.MoveLeft(shift, word);
      return true;
    case VK_RIGHT:
      m_buffer.MoveRight(shift, word);
      return true;
    case VK_HOME:
      m_buffer.MoveTo(0, shift);
      return true;
    case VK_END:
      m_buffer.MoveTo(m_buffer.Text().size(), shift);
      return true;
    case 'A':
      if (!ctrl || shift) return false;
      m_buffer.SelectAll();
      return true;
    case 'C':
    case 'X':
    case 'V':
      return ctrl && !shift && ClipboardKey(key);
    default:
      return false;
  }
}

bool MEdit::ClipboardKey(UINT key) {
  if (key == 'V') {
    if (m_charMessages) InsertText(Decode(Services().GetClipboardText()));
    return true;
  }
  if (key != 'C' && key != 'X') return false;
  // A password never leaves the field, as with a native password field.
  if (m_password || !m_buffer.HasSelection()) return true;
  Services().SetClipboardText(Encode(m_buffer.Selected()));
  if (key == 'X' && m_charMessages) m_buffer.Backspace(false);
  return true;
}

const std::vector<int>& MEdit::CaretOffsets() {
  const std::string shown = Shown(m_buffer.Text());
  const MFont font = GetGDIFont();
  if (m_offsets.empty() || shown != m_offsetsText || font.family != m_offsetsFont.family ||
      font.size != m_offsetsFont.size || font.style != m_offsetsFont.style) {
    m_offsets = MRender::GetCaretOffsets(font, shown);
    m_offsetsText = shown;
    m_offsetsFont = font;
  }
  return m_offsets;
}

MEdit::Line MEdit::LineGeometry() {
  Line line{&CaretOffsets(), 0};
  if (MultiLine()) return line;
  const int all = line.offsets->back();
  // A line that fits keeps the field's alignment; a longer one scrolls.
  // The last pixel column is left for the caret after the text.
  const int width = GetTextRect().Width();
  if (all > width - 1) {
    line.shift = -m_scroll;
  } else if (m_hAlign == 1) {
    line.shift = (width - all) / 2;
  } else if (m_hAlign == 2) {
    line.shift = width - 1 - all;
  }
  return line;
}

int MEdit::Line::X(size_t i) const { return shift + (*offsets)[std::min(i, offsets->size() - 1)]; }

size_t MEdit::Line::PositionAt(int x) const {
  // The nearest caret position; offsets grow along the line.
  const auto after = std::lower_bound(offsets->begin(), offsets->end(), x - shift);
  if (after == offsets->begin()) return 0;
  if (after == offsets->end()) return offsets->size() - 1;
  const auto before = after - 1;
  return static_cast<size_t>((x - shift - *before <= *after - (x - shift) ? before : after) - offsets->begin());
}

size_t MEdit::PositionAt(int x) {
  if (MultiLine()) return m_buffer.Text().size();
  return LineGeometry().PositionAt(x - GetTextRect().left);
}

void MEdit::ScrollToCaret() {
  m_revealCaret = false;
  if (MultiLine()) return;
  const std::vector<int>& offsets = CaretOffsets();
  const int room = GetTextRect().Width() - 1;
  const int all = offsets.back();
  if (all <= room) {
    m_scroll = 0;
    return;
  }
  const int caret = offsets[std::min(m_buffer.Caret(), offsets.size() - 1)];
  if (caret - m_scroll > room) m_scroll = caret - room;
  if (caret < m_scroll) m_scroll = caret;
  // After deleting at the end the field stays full rather than half empty.
  m_scroll = std::clamp(m_scroll, 0, all - room);
}

int MEdit::OnControlMouseMove(UINT, CPoint point) {
  // A press started the selection; the release ends it.
  if (!m_selecting || !m_editing) return 0;
  const size_t caret = m_buffer.Caret();
  // Past either end of the field the selection runs to that end of the
  // line, so a long line can be selected without waiting for it to scroll.
  const CRect text = GetTextRect();
  const size_t to = MultiLine()              ? m_buffer.Text().size()
                    : point.x >= text.right ? m_buffer.Text().size()
                    : point.x < text.left   ? 0
                                            : PositionAt(point.x);
  m_buffer.MoveTo(to, true);
  if (m_buffer.Caret() == caret) return 1;
  ScrollToCaret();
  UpdateControl(1, 0);
  return 1;
}

int MEdit::OnControlLButtonDown(UINT, CPoint point) {
  if (!m_enabled || !m_rect.PtInRect(point)) return 0;
  if (m_iconRect.PtInRect(point)) {
    CloseEdit();
    m_iconPressed = true;
    SendMessageW(kNotifyItemButton, 0, 0);
    return 1;
  }
  OpenEdit();
  if (m_editing) {
    m_buffer.MoveTo(PositionAt(point.x), Services().IsKeyDown(VK_SHIFT));
    m_selecting = true;
    ScrollToCaret();
    UpdateControl(1, 0);
  }
  m_pressed = true;
  SendMessageW(kNotifyPressed, 0, 0);
  return 1;
}

int MEdit::OnControlLButtonUp(UINT, CPoint point) {
  if (!m_enabled) return 0;
  const bool icon = m_iconPressed && m_iconRect.PtInRect(point);
  const bool field = m_pressed && m_rect.PtInRect(point) && !m_iconRect.PtInRect(point);
  m_iconPressed = m_pressed = m_selecting = false;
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
  // A field given a skin picture stands on it, so it reads as a field
  // before anyone clicks it.
  DrawSkinFrame(cache, slot, 0, kFieldCorner);
  if (m_icon) {
    CRect icon = m_iconRect;
    icon.OffsetRect(dx, dy);
    MRender::DrawImage(cache, m_icon.get(), icon, CRect(0, 0, m_iconWidth, m_iconHeight));
  }
  CRect text = GetTextRect();
  text.OffsetRect(dx, dy);
  const MFont font = GetGDIFont();
  if (editing && m_revealCaret) ScrollToCaret();
  if (!editing || MultiLine()) {
    const UINT format = (m_hAlign == 1 ? kTextCenter : m_hAlign == 2 ? kTextRight : kTextLeft) |
                        (MultiLine() ? kTextWordBreak | kTextTop : kTextVCenter | kTextSingleLine);
    if (editing && m_editBack != 0xFFFFFFFF) MRender::FillSolidRect(cache, text, m_editBack);
    MRender::DrawText(cache, text, Shown(editing ? m_buffer.Text() : Decode(m_text)), m_textColour, font, format);
    if (editing) {
      // Multi-line fields edit at the end of their text.
      const CRect caret = MRender::GetCaretRect(font, text, format, Shown(m_buffer.Text()), m_buffer.Text().size());
      CRect shown = caret;
      shown.IntersectRect(caret, text);
      MRender::DrawColor(cache, shown, m_textColour);
    }
    return;
  }
  if (m_editBack != 0xFFFFFFFF) MRender::FillSolidRect(cache, text, m_editBack);
  const Line line = LineGeometry();
  const MDC::ClipScope clip(cache, text);
  if (m_buffer.HasSelection()) {
    MRender::DrawColor(cache,
                       CRect(text.left + line.X(m_buffer.SelectionStart()), text.top,
                             text.left + line.X(m_buffer.SelectionEnd()), text.bottom),
                       Manager::GetSelectColor());
  }
  const int left = text.left + line.X(0);
  const int width = std::max(text.Width(), line.offsets->back() + 1);
  MRender::DrawText(cache, CRect(left, text.top, left + width, text.bottom), Shown(m_buffer.Text()), m_textColour, font,
                    kTextLeft | kTextVCenter | kTextSingleLine | kTextNoClip);
  const int x = text.left + line.X(m_buffer.Caret());
  MRender::DrawColor(cache, CRect(x, text.top + 1, x + 1, text.bottom - 1), m_textColour);
}
