/*
 * Checks that a combo box removed by its own dialog while its drop-down is still handling a pick
 * is not deleted mid-click. RebuildingDialog counts each clicked note from control 95 and removes
 * that control at once. The test opens the box with a click, clicks an entry in the drop-down,
 * then drains the message queue.
 */
#include <gtest/gtest.h>

#include "MComboBox.h"
#include "MDialog.h"
#include "backend/WindowSystem.h"

using vela::backend::WindowSystem;

namespace {

// A page that rebuilds itself when a choice is made: the combo box that
// reported the pick is removed while its drop-down is still handling the
// click.
class RebuildingDialog : public MDialog {
 public:
  int picks = 0;
  LRESULT OnMessage(UINT id, UINT code, WPARAM, LPARAM) override {
    if (id == 95 && code == kNotifyClicked) {
      ++picks;
      GetPaintManager().RemoveControl(GetControl(95));
    }
    return 0;
  }
};

}  // namespace

TEST(ControlsLifetime, AComboBoxRemovedByItsOwnPickIsDeletedOnlyAfterTheClick) {
  if (!WindowSystem::Get().Ready()) GTEST_SKIP() << "no video driver";
  RebuildingDialog dialog;
  ASSERT_NE(dialog.Create(nullptr, "Rebuild", WS_POPUP | WS_VISIBLE, 0, CRect(100, 100, 400, 300)), nullptr);
  auto* combo = dynamic_cast<MComboBox*>(dialog.CreateControl("MComboBox", 95, CRect(20, 20, 180, 50), "", 1, 1));
  ASSERT_NE(combo, nullptr);
  for (int i = 0; i < 3; ++i) combo->AddItem("item " + std::to_string(i));
  dialog.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(60, 35));
  dialog.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 35));
  dialog.SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(60, 35));
  ASSERT_TRUE(combo->IsOpen());
  CComboBoxWnd* drop = combo->GetDropDown();
  ASSERT_NE(drop, nullptr);

  const CPoint row(40, 6 + 30 + 15);
  drop->SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(row.x, row.y));
  drop->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(row.x, row.y));
  drop->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
  // Dispatching every queued message lets anything deferred past the click run before the checks.
  // One pick and no control 95 show that the removal went through.
  MSG msg;
  while (WindowSystem::Get().PeekMessage(msg)) WindowSystem::Get().Dispatch(msg);

  EXPECT_EQ(dialog.picks, 1);
  EXPECT_EQ(dialog.GetControl(95), nullptr);
}
