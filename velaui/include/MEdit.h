#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MControlFont.h"
#include "EditBuffer.h"

class MImage;

// A text field. It shows its text and, while it has the focus (or after a
// press on it), edits the text in place as a native field would: characters
// arrive as WM_CHAR; a press places the caret and a drag selects; the arrow
// keys, Home and End move (with Shift selecting, with Ctrl by words);
// Ctrl+A selects all; Ctrl+C/X/V and Ctrl+Insert, Shift+Delete/Insert use the
// desktop clipboard. A single line longer than the field scrolls to keep the
// caret in view. Editing starts with kNotifyEditStarted and ends, when the
// field loses the focus, with kNotifyEditEnded; the edited text replaces the
// stored text only then.
// An optional icon at the right edge sends kNotifyItemButton on a press and
// kNotifyIconReleased on the release.
class MEdit : public MControlFont {
 public:
  MEdit(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MEdit"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  int SetControlFocus(int focus) override;
  void SetControlRect(CRect rect) override;
  void SetControlEnabled(int enabled) override;
  LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;
  bool TracksDragOutside() override { return m_selecting; }

  // Stores the text (cut to the limit); no repaint, as callers set it
  // before showing the field.
  void SetEditText(const std::string& text);
  // The text being edited while editing, else the stored text.
  std::string GetEditText() const;
  void SetLimitText(int limit);
  int GetLimitText() const { return m_limit; }
  void SetNumberOnly(int on) { m_numberOnly = on ? 1 : 0; }
  void SetReadOnly(int on);
  void EnablePassWord(int on);
  void SetPassWordChar(char32_t ch);
  void EnableMultLine(int on) { m_multiLine = on ? 1 : 0; }
  void EnableCharMessage(int on) { m_charMessages = on ? 1 : 0; }
  void SetEditBKColor(COLORREF colour);
  void SetEditFont(const std::string& name, int size);
  // A strip of `count` frames from the skin folder; the icon sits one frame
  // wide, its right edge 9 pixels inside the control, centred vertically.
  int SetIconImage(const std::string& name, int count);
  CRect GetIconRect() const { return m_iconRect; }
  // Where the text is edited, in window coordinates; empty = computed.
  void SetTextRect(CRect rect);
  CRect GetTextRect() const;
  void SetTipInfo(const std::string& tip);
  bool IsEditFocused() const { return m_editing; }
  // While editing: the caret and the selected range, in characters.
  size_t GetCaret() const { return m_buffer.Caret(); }
  std::string GetSelectedText() const;

 private:
  void OpenEdit();
  void CloseEdit();
  void PlaceIcon();
  std::string Shown(const std::u32string& text) const;
  void RenderState(MDC& cache, const CRect& slot, int editing);
  bool EditingKey(UINT key);
  bool ClipboardKey(UINT key);
  void InsertText(std::u32string text);
  // Where the caret positions of a single line lie while editing, relative
  // to the text rectangle's left edge: the measured offsets moved by the
  // alignment or the scrolling.
  struct Line {
    const std::vector<int>* offsets;
    int shift;
    int X(size_t i) const;
    size_t PositionAt(int x) const;
  };
  Line LineGeometry();
  // The caret position nearest to window x.
  size_t PositionAt(int x);
  void ScrollToCaret();
  // Caret offsets of the shown text, measured again only when it changed.
  const std::vector<int>& CaretOffsets();
  bool MultiLine() const { return m_multiLine != 0; }

  std::string m_text;
  EditBuffer m_buffer;  // while editing
  int m_scroll = 0;     // pixels of a long single line scrolled out on the left
  std::vector<int> m_offsets;
  std::string m_offsetsText;
  MFont m_offsetsFont;
  bool m_selecting = false;
  bool m_revealCaret = false;  // scroll to the caret before the next drawing
  bool m_editing = false;
  int m_limit = 120;
  int m_numberOnly = 0;
  int m_readOnly = 0;
  int m_password = 0;
  char32_t m_passwordChar = U'*';
  int m_multiLine = 0;
  int m_charMessages = 1;
  COLORREF m_editBack = 0x351806;
  std::shared_ptr<MImage> m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  CRect m_iconRect;
  CRect m_textRect;
  bool m_iconPressed = false;
  bool m_pressed = false;
};
