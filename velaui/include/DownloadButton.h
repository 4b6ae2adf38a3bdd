#pragma once

#include "MButton.h"

// A push button that follows a download: the skin frame as a nine-patch
// (corner 8), the icon (its frame for the button's look when the strip has
// one per look, else its first) at the left, vertically centred, and the
// title centred in the room right of it. While a download runs (0 < progress
// < 100) the title carries the percentage and a bar along the bottom of the
// button fills with the progress; a finished download (100) leaves the bar
// full. Notifications as every push button: kNotifyPressed and
// kNotifyClicked.
class DownloadButton : public MButton {
 public:
  static constexpr int kFrameSize = 8;
  static constexpr int kIconInset = 8;
  static constexpr int kBarHeight = 3;
  static constexpr ARGB kBarTrackColour = 0x40FFFFFF;

  DownloadButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "DownloadButton"; }

  // Progress in percent, kept within 0…100; repaints when it changed.
  void SetDownloadProcess(int percent);
  int GetDownloadProcess() const { return m_progress; }
  // Where the progress bar is drawn, in window coordinates.
  CRect GetBarRect() const;

 protected:
  void RenderState(MDC& cache, const CRect& slot, int state) override;

 private:
  // The bar within a rectangle of the button's size.
  CRect BarIn(const CRect& button) const;

  int m_progress = 0;
};
