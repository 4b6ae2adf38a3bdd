/*
 * Draws a battery gauge: a frame image, a level strip clipped to the shown percentage, an optional
 * charging mark and the level as text. SetBatteryInfo stores a clamped level and a charging flag.
 * While charging, the paint manager's timer calls OnControlTimer, which sweeps an animated level
 * upward and wraps it back to the real level. The timer can only be set once a manager is present,
 * so InitControl syncs it again. All drawing goes through one cached state.
 */
#include "BatteryCtrl.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"
#include "PaintManager.h"

namespace {
const bool kRegistered = ControlFactory::Register<BatteryCtrl>("BatteryCtrl");
}  // namespace

BatteryCtrl::BatteryCtrl(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

void BatteryCtrl::InitControl(PaintManager* manager) {
  MControlFont::InitControl(manager);
  // Charging may have been set before the control joined a window.
  UpdateChargeTimer();
}

int BatteryCtrl::SetBatteryIcon(const std::string& valueImage, const std::string& chargeImage) {
  const bool value = LoadIconStrip(valueImage, 1, m_value, m_valueWidth, m_valueHeight);
  const bool charge = LoadIconStrip(chargeImage, 1, m_charge, m_chargeWidth, m_chargeHeight);
  RequestRedraw();
  return value && charge ? 1 : 0;
}

void BatteryCtrl::SetBatteryInfo(int level, int charging) {
  // Out-of-range levels are clamped: 130 becomes 100 and -5 becomes 0.
  level = std::clamp(level, 0, 100);
  const bool isCharging = charging != 0;
  // Input that changes nothing neither touches the timer nor redraws.
  if (level == m_level && isCharging == m_charging) return;
  const bool started = isCharging && !m_charging;
  m_level = level;
  m_charging = isCharging;
  // A new level restarts the sweep from it; so does the start of charging.
  if (started || m_animatedLevel < m_level) m_animatedLevel = m_level;
  // With no charging there is no sweep to show, so the animated value follows the level exactly.
  if (!m_charging) m_animatedLevel = m_level;
  UpdateChargeTimer();
  RequestRedraw();
}

void BatteryCtrl::UpdateChargeTimer() {
  if (!m_manager) return;
  if (m_charging) {
    m_manager->SetTimer(this, kChargeTimerKey, kChargeStepMs);
  } else {
    m_manager->KillTimer(this, kChargeTimerKey);
  }
}

int BatteryCtrl::OnControlTimer() {
  // The timer keeps running here, but each tick returns 0 without a redraw.
  if (!m_charging || m_level >= 100) return 0;
  // The sweep climbs by kChargeStep up to 100 and, once there, jumps back to the real level. With
  // level 40 and a step of 20 it runs 40, 60, 80, 100, 40.
  m_animatedLevel = m_animatedLevel >= 100 ? m_level : std::min(100, m_animatedLevel + kChargeStep);
  RequestRedraw();
  return 1;
}

void BatteryCtrl::DrawControl(HDC& dc, CRect) {
  DrawCachedStates(*dc, 1, 0, [this](MDC& cache, const CRect& slot, int) {
    // The gauge is as wide as the wider of the frame and level images, so the charge mark starts
    // right of both.
    const int gaugeWidth = std::max(m_frameWidth, m_valueWidth);
    const int gaugeHeight = std::max(m_frameHeight, m_valueHeight);
    const int x = slot.left;
    const int y = slot.top + (slot.Height() - gaugeHeight) / 2;
    if (const MImage* back = GetImage(); back && m_frameWidth > 0) {
      MRender::DrawImage(cache, back, CRect(x, y, x + m_frameWidth, y + m_frameHeight),
                         CRect(0, 0, m_frameWidth, m_frameHeight));
    }
    const int shown = GetShownLevel();
    if (m_value && shown > 0) {
      // Clip width example: m_valueWidth 50 at a shown level of 40 gives 50*40/100 = 20 pixels.
      // The whole image is drawn, but only its left part shows.
      const MDC::ClipScope clip(cache, CRect(x, y, x + m_valueWidth * shown / 100, y + m_valueHeight));
      MRender::DrawImage(cache, m_value.get(), CRect(x, y, x + m_valueWidth, y + m_valueHeight),
                         CRect(0, 0, m_valueWidth, m_valueHeight));
    }
    const int chargeX = x + gaugeWidth + kChargeGap;
    if (m_charging && m_charge) {
      const int chargeY = slot.top + (slot.Height() - m_chargeHeight) / 2;
      MRender::DrawImage(cache, m_charge.get(), CRect(chargeX, chargeY, chargeX + m_chargeWidth, chargeY + m_chargeHeight),
                         CRect(0, 0, m_chargeWidth, m_chargeHeight));
    }
    // A zero level shows no percentage text.
    if (m_level != 0) {
      // The text keeps its place whether or not the mark is shown.
      const CRect text(chargeX + m_chargeWidth + kTextGap, slot.top, slot.right, slot.bottom);
      MRender::DrawText(cache, text, std::to_string(m_level) + "%", m_textColour, GetGDIFont(),
                        kTextLeft | kTextVCenter | kTextSingleLine);
    }
  });
}
