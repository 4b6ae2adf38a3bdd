// Controls reach the window system only through the window services in
// effect: a stand-in put in front of the backend sees every request, and the
// desktop sees none of them.

#include <vector>

#include "ControlsTestFixture.h"
#include "MButton.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "backend/WindowSystem.h"

namespace {

// Keeps a clipboard of its own, records cursor requests and pretends the
// window stands elsewhere on a smaller screen.
class StandInServices : public HeldKeys {
 public:
  std::string clipboard;
  std::vector<Cursor> cursors;
  CRect window;
  CRect workArea;

  void SetCursor(Cursor cursor) override { cursors.push_back(cursor); }
  std::string GetClipboardText() const override { return clipboard; }
  bool SetClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  CRect GetWindowRect(HWND) const override { return window; }
  CRect WorkArea(HWND) const override { return workArea; }
};

}  // namespace

TEST_F(ControlsTest, ControlsAskTheWindowServicesInEffect) {
  auto& desktop = vela::backend::WindowSystem::Get();
  ASSERT_TRUE(desktop.SetClipboardText("(desktop)"));
  StandInServices services;
  EXPECT_EQ(&Manager().Services(), &services);

  auto* button = Create<MButton>("MButton", 20, CRect(20, 20, 80, 50), "OK");
  ASSERT_NE(button, nullptr);
  Move(CPoint(40, 30));
  EXPECT_EQ(services.cursors, std::vector<WindowServices::Cursor>{WindowServices::Cursor::kHand})
      << "hovering a button";

  auto* edit = Create<MEdit>("MEdit", 21, CRect(20, 60, 180, 90), "copied");
  ASSERT_NE(edit, nullptr);
  Click(CPoint(60, 75));
  services.Hold(VK_CONTROL);
  Send(WM_KEYDOWN, 'A', 1);
  Send(WM_KEYDOWN, 'C', 1);
  EXPECT_EQ(services.clipboard, "copied");
  services.clipboard = "pasted";
  Send(WM_KEYDOWN, 'V', 1);
  services.Release(VK_CONTROL);
  EXPECT_EQ(edit->GetEditText(), "pasted");
  EXPECT_EQ(desktop.GetClipboardText(), "(desktop)");

  // The drop-down opens below the combo box where the stand-in says the
  // window is, and above it when the stand-in's screen ends below it.
  auto* combo = Create<MComboBox>("MComboBox", 22, CRect(20, 100, 180, 130));
  ASSERT_NE(combo, nullptr);
  combo->AddItem("one");
  services.window = CRect(1000, 500, 1300, 700);
  services.workArea = CRect(0, 0, 2000, 2000);
  EXPECT_EQ(combo->DropDownRect().top, 500 + 130 + 2);
  services.workArea = CRect(0, 0, 2000, 650);
  EXPECT_EQ(combo->DropDownRect().bottom, 500 + 100);
}
