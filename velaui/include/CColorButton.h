#pragma once

#include <string>

#include "MControlFont.h"

// A colour swatch (COLORREF) with four looks: normal, hover, pressed and
// disabled; a checked swatch shows the pressed look. Pressing it checks it,
// unchecks the other visible, enabled swatches of its group in the same
// container and sends kNotifyPressed; releasing it there sends
// kNotifyClicked.
class CColorButton : public MControlFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  CColorButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CColorButton"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  COLORREF GetColor() const { return m_colour; }
  void SetColor(COLORREF colour);
  int GetCheck() const { return m_check; }
  // Ignored while disabled; returns the check afterwards.
  int SetCheck(int check);
  // Check and look only; the group is left alone.
  void SetControlCheck(int check);
  void ResetGroupCheck();
  void SetGroupName(const std::string& name) { m_group = name; }
  const std::string& GetGroupName() const { return m_group; }
  // A light ring and a dark line round the colour instead of the skin.
  void SetVisibleBorder(bool on);
  int GetState() const { return m_state; }
  // The look on screen: a checked swatch looks pressed.
  int ShownState() const;

 private:
  void SetState(int state);
  void RenderState(MDC& cache, const CRect& slot, int state);

  COLORREF m_colour = 0xFFFFFF;
  int m_check = 0;
  std::string m_group;
  bool m_border = false;
  int m_state = kNormal;
  bool m_pressed = false;
};
