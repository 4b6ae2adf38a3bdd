#pragma once

#include <memory>

#include "MControlFont.h"

class MImage;

// A push button with four looks (normal, hover, pressed, disabled), each a
// frame of the skin strip stretched over the button as a nine-patch, with
// the title centred on it. Sends kNotifyPressed on a press and
// kNotifyClicked when the button is released where it was pressed.
class MButton : public MControlFont {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  MButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "MButton"; }
  void DrawControl(HDC& dc, CRect paintRect) override;
  void SetControlEnabled(int enabled) override;
  int OnControlMouseMove(UINT flags, CPoint point) override;
  int OnControlLButtonDown(UINT flags, CPoint point) override;
  int OnControlLButtonUp(UINT flags, CPoint point) override;

  // The corner size of the nine-patch (default 10).
  void SetFrameSize(int corner);
  // Where the title is centred, relative to the button's top-left corner;
  // empty centres it on the whole button.
  void SetTextRect(CRect rect);
  // An icon strip of `count` frames read from the skin folder (not shared
  // through the skin cache). 0 when it cannot be loaded; the previous icon
  // stays then.
  int SetIconImage(const std::string& name, int count);
  CSize GetIconSize() const { return {m_iconWidth, m_iconHeight}; }
  int GetState() const { return m_state; }

 protected:
  // Renders one look into its cache slot.
  virtual void RenderState(MDC& cache, const CRect& slot, int state);
  // Changes the look; repaints from the cache.
  void SetState(int state);
  // Called after the look changed.
  virtual void OnStateChange(int from, int to);

  int m_state = kNormal;
  int m_corner = 10;
  std::shared_ptr<MImage> m_icon;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  CRect m_textRect;
};
