/*
 * Builds and runs the close-button question: a centred, topmost dialog with two radio buttons in
 * one group and an OK button. When the dialog starts, the stored "exit_mode" picks the checked
 * option. OK writes the checked option back and ends the dialog.
 */
#include "main_window/CloseWindowTipDlg.h"

#include "CRadioButton.h"
#include "MButton.h"
#include "MText.h"
#include "app/StoredSettings.h"
#include "main_window/PageBuilder.h"

namespace {

constexpr UINT kIdQuestion = 30;
constexpr UINT kIdToTray = 31;
constexpr UINT kIdExit = 32;
constexpr UINT kIdOk = 33;
constexpr const char* kGroup = "exit_mode";
constexpr ARGB kWhite = 0xFFFFFFFF;

}  // namespace

bool CloseWindowTipDlg::Open(HWND parent) {
  if (!Create(parent, "CloseWindowTipDlg", WS_POPUP | WS_VISIBLE | 0x06000000, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
              CRect(0, 0, kWidth, kHeight))) {
    return false;
  }
  CenterWindow();
  return true;
}

void CloseWindowTipDlg::InitUI(CRect client) {
  const int w = client.Width();
  const int h = client.Height();
  LoadBKImage("bk_prompt.png");
  SetBackMode(kBackFrame, 30);
  EnableWndDrag(1);
  if (auto* question = static_cast<MText*>(
          CreateArea("MText", kIdQuestion, CRect(w / 2 - 130, 5, w / 2 + 130, 35), DialogText(170), 1, 1))) {
    question->SetAlignment(kTextCenter, kTextVCenter);
    question->SetTextColor(kWhite);
  }
  const struct {
    UINT id;
    CRect rect;
    int text;
  } options[] = {{kIdToTray, CRect(30, 60, 355, 90), 171}, {kIdExit, CRect(30, 95, 355, 125), 170}};
  for (const auto& option : options) {
    if (auto* radio = static_cast<CRadioButton*>(CreateControl("CRadioButton", option.id, option.rect,
                                                               DialogText(option.text), 1, 1))) {
      radio->SetImage("btn_radiobox.png", 8);
      radio->SetGroupName(kGroup);
      radio->SetTextColor(kWhite);
      radio->SetAlignment(kTextLeft, kTextVCenter);
    }
  }
  if (auto* ok = static_cast<MButton*>(
          CreateControl("MButton", kIdOk, CRect(w - 120, h - 50, w - 20, h - 20), DialogText(22), 1, 1))) {
    ok->SetImage("btn_apply.png", 4);
    ok->SetTextColor(kWhite);
  }
  Choose(1);
}

int CloseWindowTipDlg::OnInitDialog() {
  MDialog::OnInitDialog();
  // Only a stored 2 selects exit; any other value selects the tray.
  Choose(ReadSetting("exit_mode") == 2 ? 2 : 1);
  return 1;
}

void CloseWindowTipDlg::Choose(int exitMode) {
  if (auto* radio = static_cast<CRadioButton*>(GetControl(exitMode == 2 ? kIdExit : kIdToTray))) radio->SetCheck(1);
}

void CloseWindowTipDlg::Confirm() {
  auto* toTray = static_cast<CRadioButton*>(GetControl(kIdToTray));
  // The tray option decides: checked writes "1"; anything else, including a missing control,
  // writes "2".
  WriteSetting("exit_mode", toTray && toTray->GetCheck() ? "1" : "2");
  DoOK();
}

LRESULT CloseWindowTipDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  // Clicks on the radio buttons also return 1 but store nothing; the choice is written only by OK.
  if (code != kNotifyClicked) return 0;
  if (id == kIdOk) Confirm();
  return 1;
}

void ShowCloseWindowTipDialog(HWND parent) {
  CloseWindowTipDlg dialog;
  if (!dialog.Open(parent)) return;
  dialog.ShowModal(SW_SHOW);
  // ShowModal returns once the dialog has ended; the window is then destroyed before `dialog`
  // leaves scope.
  dialog.DestroyWindow();
}
