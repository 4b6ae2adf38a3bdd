#pragma once

#include <memory>

#include "MControlFont.h"

// One line of a pop-up menu: an optional four-frame icon and a text, with a
// hover look (the hover picture, else a fill). A plain item sends
// kNotifyClicked when clicked; a check item sends kNotifyCheckChanged
// (wParam = its check, lParam 1) when pressed and toggles on release (an
// item of a group always becomes checked). A separator is a thin line that
// takes no input.
class MenuItem : public MControlFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  MenuItem(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MenuItem"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  void SetSeparator(bool on);
  bool IsSeparator() const { return m_separator; }
  // A check item; a non-zero group makes it a radio-like item that a
  // release always checks.
  void SetCheckItem(bool on, int group = 0);
  bool IsCheckItem() const { return m_checkItem; }
  int GetCheck() const { return m_check; }
  void SetCheck(int check);
  void SetHoverColor(ARGB colour);
  // The hover picture, stretched over the item; 0 when it cannot be loaded.
  int SetHoverImage(const std::string& name);
  void SetTextOffset(int offset);
  int GetState() const { return m_state; }

 private:
  void SetState(int state);
  void RenderState(MDC& cache, const CRect& slot, int state);

  int m_state = kNormal;
  bool m_separator = false;
  bool m_checkItem = false;
  int m_group = 0;
  int m_check = 0;
  bool m_pressed = false;
  ARGB m_hoverColour = 0xFF285055;
  std::shared_ptr<const ImgResInfo> m_hoverImage;
  int m_textOffset = 5;
};
