#pragma once

#include <array>
#include <string>

#include "MDialog.h"

class MText;

// The tip window of the keyboard control: a 190 × 100 pop-up titled
// "KeyboardTip Window" that stands centred above the hovered key and shows
// three lines (the key's text, then two lines of what the key does) on the
// "img_tip_bk.png" frame. It is painted with per-pixel alpha, so the frame's
// rounded corners show what lies beneath, and it never takes the focus.
//
// Owned by the keyboard control that created it; its window is owned by the
// control's window and goes with it.
class CKeyboardTips : public MDialog {
 public:
  static constexpr int kWidth = 190;
  static constexpr int kHeight = 100;
  static constexpr int kFrameCorner = 6;
  static constexpr ARGB kFirstLineColour = 0xFFC8C8C8;
  static constexpr ARGB kLineColour = 0xFFFFFFFF;

  CKeyboardTips();
  ~CKeyboardTips() override;

  // Creates the (hidden) window, owned by `owner`; false when the window
  // system refuses it. A window that exists already is kept.
  bool Open(HWND owner);

  // Shows three lines above `point` (screen coordinates): the window's
  // bottom centre is the point. A call with the lines and point it shows
  // already changes nothing. An empty first line leaves the window where it
  // is (there is nothing to anchor a tip on) but still takes the lines.
  void SetAirBladderMsg(const std::string& line0, const std::string& line1, const std::string& line2, CPoint point);
  void Show();
  void Hide();
  bool IsShown() const { return IsWindowVisible(); }

  const std::string& GetLine(int index) const;
  CPoint GetAnchor() const { return m_point; }

  void InitUI(CRect client) override;
  void OnDestroyMessage(HWND hwnd) override;

 private:
  std::array<std::string, 3> m_lines;
  std::array<MText*, 3> m_texts{};
  CPoint m_point;
};
