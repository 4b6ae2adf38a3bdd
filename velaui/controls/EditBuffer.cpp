/*
 * Holds the text of a single-line field as UTF-32, with a caret and an anchor whose span is the
 * selection. Moves and edits keep both positions within the text, edits return whether the text
 * changed, and word motion and word deletion share one word rule.
 */
#include "EditBuffer.h"

#include <algorithm>

namespace {
// Words are runs of anything but spaces and punctuation, as in a native
// field; CJK text without spaces is one word, which is what users expect
// from Ctrl+arrow there too.
bool IsWordChar(char32_t ch) {
  if (ch <= U' ') return false;
  if (ch < 0x80) return (ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z') || (ch >= U'a' && ch <= U'z') || ch == U'_';
  return ch != 0x3000 && ch != 0x3001 && ch != 0x3002 && ch != 0xFF0C;  // ideographic space and punctuation
}
}  // namespace

void EditBuffer::Reset(std::u32string text) {
  m_text = std::move(text);
  // New text starts with the caret at its end and nothing selected.
  m_caret = m_anchor = m_text.size();
}

void EditBuffer::MoveTo(size_t position, bool extend) {
  m_caret = std::min(position, m_text.size());
  if (!extend) m_anchor = m_caret;
}

void EditBuffer::MoveLeft(bool extend, bool word) {
  // A plain Left with a selection collapses it to its start without moving further; a word move
  // does not collapse it first.
  if (!extend && HasSelection() && !word) return MoveTo(SelectionStart(), false);
  MoveTo(word ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0), extend);
}

void EditBuffer::MoveRight(bool extend, bool word) {
  if (!extend && HasSelection() && !word) return MoveTo(SelectionEnd(), false);
  MoveTo(word ? WordRight(m_caret) : m_caret + 1, extend);
}

void EditBuffer::SelectAll() {
  m_anchor = 0;
  m_caret = m_text.size();
}

bool EditBuffer::Insert(std::u32string_view text, size_t limit) {
  // Room is measured as if the selection were already gone. Example: limit 10 and text of 8 with 3
  // selected leaves 5 kept and 5 free, so inserting seven characters keeps only the first five.
  const size_t kept = m_text.size() - (SelectionEnd() - SelectionStart());
  const size_t room = kept < limit ? limit - kept : 0;
  const std::u32string_view fitting = text.substr(0, room);
  if (fitting.empty()) return false;  // a full field keeps its selection too
  EraseSelection();
  m_text.insert(m_caret, fitting);
  m_caret += fitting.size();
  m_anchor = m_caret;
  return true;
}

bool EditBuffer::Backspace(bool word) {
  if (EraseSelection()) return true;
  // At position 0, from equals the caret and nothing is erased.
  const size_t from = word ? WordLeft(m_caret) : (m_caret > 0 ? m_caret - 1 : 0);
  if (from == m_caret) return false;
  m_text.erase(from, m_caret - from);
  m_caret = m_anchor = from;
  return true;
}

bool EditBuffer::Delete(bool word) {
  if (EraseSelection()) return true;
  const size_t to = word ? WordRight(m_caret) : std::min(m_caret + 1, m_text.size());
  if (to == m_caret) return false;
  m_text.erase(m_caret, to - m_caret);
  return true;
}

bool EditBuffer::EraseSelection() {
  if (!HasSelection()) return false;
  const size_t start = SelectionStart();
  m_text.erase(start, SelectionEnd() - start);
  m_caret = m_anchor = start;
  return true;
}

// Skips the separators to the left first, then the word before them. Example: in "ab, cd" this
// goes from 6 to 4, and from 4 to 0.
size_t EditBuffer::WordLeft(size_t from) const {
  while (from > 0 && !IsWordChar(m_text[from - 1])) --from;
  while (from > 0 && IsWordChar(m_text[from - 1])) --from;
  return from;
}

// Skips the rest of the current word, then the separators after it, so the caret lands at the
// start of the next word: in "ab, cd" this goes from 0 to 4.
size_t EditBuffer::WordRight(size_t from) const {
  while (from < m_text.size() && IsWordChar(m_text[from])) ++from;
  while (from < m_text.size() && !IsWordChar(m_text[from])) ++from;
  return from;
}
