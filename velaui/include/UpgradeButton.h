#pragma once

#include "MButton.h"

// The update buttons of the settings page: a push button (four looks,
// kNotifyPressed on a press, kNotifyClicked on a release where it was
// pressed) whose skin frame is drawn at its natural size when it has the
// button's size and as a nine-patch with corner 8 otherwise, with the title
// centred. While an update is available (a non-zero upgrade status) a red
// disc with "1" sits in its top-right corner.
class UpgradeButton : public MButton {
 public:
  static constexpr int kFrameSize = 8;
  static constexpr int kBadgeSize = 16;
  static constexpr int kBadgeFontSize = 8;
  static constexpr ARGB kBadgeColour = 0xFFFF0000;

  UpgradeButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "UpgradeButton"; }

  void SetUpgradeStatus(int status);
  int GetUpgradeStatus() const { return m_upgradeStatus; }

 protected:
  void RenderState(MDC& cache, const CRect& slot, int state) override;

 private:
  int m_upgradeStatus = 0;
};
