#pragma once

#include <memory>
#include <string>

#include "MControlFont.h"

class MImage;

// The battery gauge in the caption of wireless models: the gauge outline
// (the skin picture) at its natural size at the left, vertically centred;
// over it the fill picture cut at the level's share of its width; while
// charging, the charge mark 5 pixels right of the gauge; right of the mark's
// place, the level as "NN%" when it is not 0.
//
// While charging the fill sweeps from the level up to full, one step of
// kChargeStep percent every kChargeStepMs, rests one step on full and starts
// again from the level, on a window timer of the control's own.
class BatteryCtrl : public MControlFont {
 public:
  static constexpr int kChargeGap = 5;
  static constexpr int kTextGap = 4;
  static constexpr int kChargeStep = 10;
  static constexpr UINT kChargeStepMs = 200;
  static constexpr UINT kChargeTimerKey = 1;

  BatteryCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "BatteryCtrl"; }
  void InitControl(PaintManager* manager) override;
  void DrawControl(HDC& dc, CRect paintRect) override;
  int OnControlTimer() override;

  // The fill and the charge mark, by skin name. Each name that cannot be
  // loaded keeps the picture it had; 1 when both were loaded.
  int SetBatteryIcon(const std::string& valueImage, const std::string& chargeImage);
  // `level` in percent (kept within 0…100); any non-zero `charging` means
  // charging. Repaints only when something changed.
  void SetBatteryInfo(int level, int charging);
  int GetLevel() const { return m_level; }
  bool IsCharging() const { return m_charging; }
  // The level the fill shows now: the animated one while charging.
  int GetShownLevel() const { return m_charging ? m_animatedLevel : m_level; }

 private:
  void UpdateChargeTimer();

  std::shared_ptr<MImage> m_value;
  int m_valueWidth = 0;
  int m_valueHeight = 0;
  std::shared_ptr<MImage> m_charge;
  int m_chargeWidth = 0;
  int m_chargeHeight = 0;
  int m_level = 0;
  bool m_charging = false;
  int m_animatedLevel = 0;
};
