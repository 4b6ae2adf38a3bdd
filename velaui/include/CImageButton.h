#pragma once

#include "MAirBladder.h"
#include "MButton.h"

// A button drawn as its skin frames at their natural size (no stretching,
// no title), with an optional icon over them. Its title is not drawn; with
// a balloon mode it appears in the window's balloon while the mouse is over
// the button.
class CImageButton : public MButton {
 public:
  CImageButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CImageButton"; }
  void SetAlrBladderMode(AIRBLADDER_MODE mode) { m_balloonMode = mode; }
  AIRBLADDER_MODE GetAlrBladderMode() const { return m_balloonMode; }

 protected:
  void RenderState(MDC& cache, const CRect& slot, int state) override;
  void OnStateChange(int from, int to) override;

 private:
  AIRBLADDER_MODE m_balloonMode = kBalloonNone;
};
