#pragma once

#include "MControlFont.h"

// A check box: a box picture (a strip of eight frames: normal, hover,
// pressed, disabled, then the same four checked) with the title after it.
// A click toggles the check and sends kNotifyClicked; the hot key or Space
// while it has the focus toggles it and sends kNotifyCheckChanged with the
// new check in lParam.
class CCheckButton : public MControlFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kChecked = 4 };

  CCheckButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CCheckButton"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;
  int OnControlKeyDown(UINT key, UINT repeat, UINT modifiers) override;

  int GetCheck() const { return m_check; }
  // Ignored while the control is disabled. Returns the check afterwards.
  virtual int SetCheck(int check);
  int GetState() const { return m_state; }

 protected:
  // What a click or the key does to the check.
  virtual void Activate();
  // The look for `base` (normal, hover, pressed) with the check added.
  void SetState(int base);
  void RenderState(MDC& cache, const CRect& slot, int state);

  int m_check = 0;
  int m_state = kNormal;
  bool m_pressed = false;
};
