/*
 * A skinned button that, when its upgrade status is non-zero, also draws a small rounded badge
 * with the text "1" in its top-right corner. It registers with ControlFactory under
 * "UpgradeButton" during static initialization, and ControlFactory knows that name only at its
 * non-dialog level.
 */
#include "UpgradeButton.h"

#include "ControlFactory.h"
#include "MImage.h"
#include "MRender.h"

namespace {
// Register always returns true; the constant exists only so that the call runs before main.
const bool kRegistered = ControlFactory::Register<UpgradeButton>("UpgradeButton");
}  // namespace

UpgradeButton::UpgradeButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible,
                             int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {
  m_corner = kFrameSize;
  m_hAlign = kTextCenter;
}

void UpgradeButton::SetUpgradeStatus(int status) {
  if (status == m_upgradeStatus) return;
  m_upgradeStatus = status;
  RequestRedraw();
}

void UpgradeButton::RenderState(MDC& cache, const CRect& slot, int state) {
  if (const MImage* image = GetImage(); image && m_frameWidth > 0) {
    // States past the image strip fall back to frame 0: with 3 images, state 4 draws frame 0.
    const int frame = state < m_imageCount ? state : 0;
    if (m_frameWidth == slot.Width() && m_frameHeight == slot.Height()) {
      MRender::DrawImage(cache, image, slot, CRect(frame * m_frameWidth, 0, (frame + 1) * m_frameWidth, m_frameHeight));
    } else {
      DrawSkinFrame(cache, slot, frame, m_corner);
    }
  }
  DrawTitle(cache, slot, state == kDisabled ? kDisabledTextColour : m_textColour, kTextSingleLine);
  if (m_upgradeStatus == 0) return;
  const CRect badge(slot.right - kBadgeSize, slot.top, slot.right, slot.top + kBadgeSize);
  MRender::DrawRoundRectangle(cache, badge.left, badge.top, kBadgeSize, kBadgeSize, 1, kBadgeColour);
  MFont font = GetGDIFont();
  font.size = kBadgeFontSize;
  MRender::DrawText(cache, badge, "1", m_textColour, font, kTextCenter | kTextVCenter | kTextSingleLine);
}
