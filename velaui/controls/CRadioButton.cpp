/*
 * A check button whose check is exclusive among siblings of its class that share its m_group.
 * Checking one, by a call or by a click, unchecks the others through SetControlCheck. That call
 * skips the enabled test and notifies no one.
 */
#include "CRadioButton.h"

#include "ControlFactory.h"
#include "PaintManager.h"

namespace {
const bool kRegistered = ControlFactory::Register<CRadioButton>("CRadioButton");
}  // namespace

CRadioButton::CRadioButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled)
    : CCheckButton(parent, id, rect, title, visible, enabled) {}

int CRadioButton::SetCheck(int check) {
  const int before = m_check;
  CCheckButton::SetCheck(check);
  // Only a newly checked button takes the check from the others.
  if (m_check && !before) ResetGroupCheck();
  return m_check;
}

void CRadioButton::SetControlCheck(int check) {
  m_check = check ? 1 : 0;
  // Any hover or press is dropped: the state becomes the enabled or disabled base plus the check.
  const int state = (m_enabled ? kNormal : kDisabled) + (m_check ? kChecked : 0);
  if (state == m_state) return;
  m_state = state;
  UpdateControl(0, 0);
}

void CRadioButton::Activate() {
  // A click never unchecks a radio button; it only checks it.
  m_check = 1;
  ResetGroupCheck();
}

void CRadioButton::ResetGroupCheck() {
  for (MControl* control : GetSiblings()) {
    // Unlike CColorButton, hidden and disabled siblings are cleared too.
    if (control == this || !control->IsClass(GetClassNameW())) continue;
    auto* radio = dynamic_cast<CRadioButton*>(control);
    if (radio && radio->m_group == m_group) radio->SetControlCheck(0);
  }
}
