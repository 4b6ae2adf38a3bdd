#pragma once

#include <string>

#include "CCheckButton.h"

// A radio button: looks and input of a check box, but a click or its key
// checks it (a checked one stays checked) and unchecks the other radio
// buttons of the same group in the same container.
class CRadioButton : public CCheckButton {
 public:
  CRadioButton(MObject* parent, UINT id, CRect rect, const std::string& title, int visible, int enabled);

  const char* GetClassNameW() override { return "CRadioButton"; }
  int SetCheck(int check) override;
  // Check and look only; the group is left alone.
  void SetControlCheck(int check);
  // Unchecks every other radio button with this group name among the
  // container's controls (the dialog's, or the parent control's children).
  // Buttons without a group name share the empty group.
  void ResetGroupCheck();
  void SetGroupName(const std::string& name) { m_group = name; }
  const std::string& GetGroupName() const { return m_group; }

 protected:
  void Activate() override;

 private:
  std::string m_group;
};
