/*
 * Implements the skinned message box. Open creates a popup centred over the parent; InitUI lays
 * out the title, the multi-line message and buttons chosen by the mode; and OnMessage turns button
 * clicks into DoOK or DoCancel. ShowMessageBox runs one box modally, destroys its window and turns
 * the outcome into 1 or 2.
 */
#include "main_window/MessageBox.h"

#include "MButton.h"
#include "MRender.h"
#include "MText.h"
#include "main_window/PageBuilder.h"

namespace {

constexpr UINT kIdTitle = 31;
constexpr UINT kIdMessage = 32;
constexpr UINT kIdOk = 33;
constexpr UINT kIdCancel = 34;
constexpr ARGB kWhite = 0xFFFFFFFF;

}  // namespace

CUIMessageBox::CUIMessageBox(std::string title, std::string message, int mode)
    : m_title(std::move(title)), m_message(std::move(message)), m_mode(mode) {}

bool CUIMessageBox::Open(HWND parent) {
  if (!Create(parent, "MessageBox", WS_POPUP | WS_VISIBLE | 0x06000000, WS_EX_TOOLWINDOW,
              CRect(0, 0, kWidth, kHeight))) {
    return false;
  }
  CenterWindow();
  return true;
}

// Positions are relative to the client size. The message gets a 60 px band through the vertical
// middle, and buttons are 30 px high, 10 px above the bottom.
void CUIMessageBox::InitUI(CRect client) {
  const int W = client.Width();
  const int H = client.Height();
  // A missing background leaves the plain colours of the dialog.
  LoadBKImage("bk_prompt.png");
  SetBackMode(kBackFrame, 30);
  SetLayeredWindow(1);
  EnableWndDrag(1);
  if (auto* title = static_cast<MText*>(CreateControl("MText", kIdTitle, CRect(20, 15, W - 20, 40), m_title, 1, 1))) {
    title->SetFontWidth(16);
    title->SetAlignment(kTextCenter, kTextVCenter);
    title->SetTextColor(kWhite);
  }
  if (auto* message = static_cast<MText*>(
          CreateControl("MText", kIdMessage, CRect(20, H / 2 - 30, W - 20, H / 2 + 30), m_message, 1, 1))) {
    message->SetFontWidth(16);
    message->SetAlignment(kTextCenter, kTextVCenter);
    message->EnableMultiLine(1);
    message->SetTextColor(kWhite);
  }
  auto button = [this](UINT id, CRect rect, int text) {
    if (auto* b = static_cast<MButton*>(CreateControl("MButton", id, rect, DialogText(text), 1, 1))) {
      b->SetImage("btn_apply.png", 4);
      b->SetFrameSize(8);
      b->SetFontWidth(14);
      b->SetTextColor(kWhite);
    }
  };
  if (m_mode == kOk) {
    button(kIdOk, CRect(60, H - 40, W - 60, H - 10), 20);
  } else if (m_mode == kOkCancel) {
    // Two 100 px buttons, 40 px apart and centred: with W = 380, OK spans 70 to 170 and Cancel
    // spans 210 to 310.
    button(kIdOk, CRect(W / 2 - 120, H - 40, W / 2 - 20, H - 10), 23);
    button(kIdCancel, CRect(W / 2 + 20, H - 40, W / 2 + 120, H - 10), 25);
  }
  // Any other mode shows no button: only closing from outside ends it.
}

LRESULT CUIMessageBox::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
  // Only click notifications are handled. Any click returns 1, even one on a control that is
  // neither OK nor Cancel.
  if (code != kNotifyClicked) return 0;
  if (id == kIdOk) DoOK();
  if (id == kIdCancel) DoCancel();
  return 1;
}

int ShowMessageBox(const std::string& message, HWND parent, const std::string& title, int mode) {
  CUIMessageBox box(title, message, mode);
  if (!box.Open(parent)) return 2;
  const UINT result = box.ShowModal(SW_SHOW);
  box.DestroyWindow();
  // Every result other than 1 becomes 2, so closing the box counts as Cancel. The window is
  // destroyed before the result is returned.
  return result == 1 ? 1 : 2;
}
