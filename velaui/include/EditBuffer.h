#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text of a field while it is edited: code points, a caret and the other
// end of the selection (the anchor). Typing and pasting replace the
// selection; moving without `extend` drops it. Positions are code-point
// indexes between 0 and the text's length.
class EditBuffer {
 public:
  // Replaces the text; the caret goes to the end and nothing is selected.
  void Reset(std::u32string text);

  const std::u32string& Text() const { return m_text; }
  size_t Caret() const { return m_caret; }
  bool HasSelection() const { return m_caret != m_anchor; }
  size_t SelectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
  size_t SelectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
  std::u32string Selected() const { return m_text.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

  // Caret to `position` (limited to the text); `extend` keeps the anchor.
  void MoveTo(size_t position, bool extend);
  // One character, or with `word` to the start of the previous / next word.
  // Without `extend` a selection collapses to its own edge first.
  void MoveLeft(bool extend, bool word);
  void MoveRight(bool extend, bool word);
  void SelectAll();

  // Replaces the selection with as much of `text` as fits in `limit` code
  // points; true when the text changed.
  bool Insert(std::u32string_view text, size_t limit);
  // Remove the selection, else the character (or word) before / after the
  // caret; true when the text changed.
  bool Backspace(bool word);
  bool Delete(bool word);

 private:
  bool EraseSelection();
  size_t WordLeft(size_t from) const;
  size_t WordRight(size_t from) const;

  std::u32string m_text;
  size_t m_caret = 0;
  size_t m_anchor = 0;
};
