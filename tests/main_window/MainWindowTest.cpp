/*
 * Tests the main window as the fixture builds it. It checks the device list and the feature tabs
 * as the keyboard is plugged, unplugged and replugged, the frame's fixed layout and the page title
 * of each tab, re-texting on a language change, model switching from the device list, the web
 * button and the end message, the message box's results, and where the wait dialog is centred. The
 * helpers reach controls by id through the window and the home page and cast them to the classes
 * those ids are expected to hold.
 */
#include <gtest/gtest.h>

#include "CDeviceCtrl.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "main_window/ControlIds.h"
#include "main_window/MessageBox.h"
#include "main_window/PageBuilder.h"
#include "main_window/WaitDlg.h"
#include "main_window/WindowCloser.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

class MainWindow : public MainWindowTest {
 protected:
  MTabCtrl& Tabs() { return *static_cast<MTabCtrl*>(m_window->GetControl(kIdTabBar)); }
  MTabLayout& Home() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdHomePage)); }
  CDeviceCtrl& Devices() { return *static_cast<CDeviceCtrl*>(Home().GetControl(kIdDeviceList)); }
  std::string HomeText() { return static_cast<MText*>(Home().GetControl(kIdHomeText))->GetTitle(); }
  std::string PageTitle() { return static_cast<MText*>(m_window->GetControl(kIdPageTitle))->GetTitle(); }
  // Scans the device list for the model. It returns that model's state, with 0 meaning absent and
  // 1 meaning connected in these tests, or -1 when the model is not listed.
  int StateOf(int deviceType) {
    for (int i = 0; i < Devices().GetDeviceCount(); ++i) {
      CDeviceCtrl::Entry entry;
      if (Devices().GetDevice(i, entry) && entry.deviceType == deviceType) return entry.state;
    }
    return -1;
  }
  // Tabs 1-3 (keys, macros, lighting) as shown now.
  std::vector<int> FeatureTabs() { return {Tabs().GetItemVisible(1), Tabs().GetItemVisible(2), Tabs().GetItemVisible(3)}; }
  int FirmwareReads() { return m_keyboard.GetState(kVendor, kCable201).firmwareReads; }
};

}  // namespace

TEST_F(MainWindow, TheDeviceListAndPagesFollowPlugUnplugAndReplug) {
  // Settle runs the worker's and the window's pending work, so the checks after it see the
  // finished result.
  m_window->Settle();
  EXPECT_EQ(HomeText(), DialogText(61)) << "no keyboard yet";
  EXPECT_EQ(StateOf(201), 0);
  EXPECT_EQ(FeatureTabs(), (std::vector<int>{0, 0, 0}));

  Plug(kCable201);
  m_window->Settle();
  EXPECT_EQ(HomeText(), DialogText(60));
  EXPECT_EQ(StateOf(201), 1);
  EXPECT_EQ(Devices().GetCurDeviceType(), 201);
  EXPECT_EQ(FeatureTabs(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(FirmwareReads(), 1) << "the first reads ran against the keyboard";
  EXPECT_TRUE(m_session->IsDeviceConnected());

  Unplug(kCable201);
  m_window->Settle();
  EXPECT_EQ(HomeText(), DialogText(61));
  EXPECT_EQ(StateOf(201), 0);
  EXPECT_EQ(FeatureTabs(), (std::vector<int>{0, 0, 0}));
  // The command is pushed while no keyboard is present, to check that settling drops it rather
  // than keeping it for later.
  m_session->Worker().PushCommand(kFirmwareCheckCommand);
  m_window->Settle();
  EXPECT_TRUE(m_session->Worker().QueuedCommands().empty()) << "a command for an absent keyboard is dropped";

  Plug(kCable201);
  m_window->Settle();
  EXPECT_EQ(StateOf(201), 1);
  EXPECT_EQ(FeatureTabs(), (std::vector<int>{1, 1, 1}));
  // After the second plug the count reads 1, not 2, so the simulated keyboard's counters start
  // again with each plug.
  EXPECT_EQ(FirmwareReads(), 1) << "a keyboard plugged in again is a new keyboard, read once more";
}

TEST_F(MainWindow, TabsShowTheirPageTitleAndTheFrameHasItsPlaces) {
  EXPECT_EQ(m_window->GetControl(kIdTitle)->GetRect(), CRect(470, 10, 810, 40));
  EXPECT_EQ(m_window->GetControl(kIdClose)->GetRect(), CRect(1230, 20, 1260, 50));
  EXPECT_EQ(m_window->GetControl(kIdMinimise)->GetRect(), CRect(1180, 20, 1210, 50));
  const CRect settingsTab = Tabs().GetItemInfo(4)->rect;
  // The tab bar's bottom is at 36 pixels below the settings tab's bottom.
  EXPECT_EQ(settingsTab.bottom, Tabs().GetRect().bottom - 36) << "the settings tab sits at the bottom";

  const struct {
    int index, tabId, title;
  } cases[] = {{1, kTabKeys, 51}, {2, kTabMacros, 52}, {3, kTabLighting, 53}, {4, kTabSettings, 56}, {0, kTabHome, 0}};
  for (const auto& c : cases) {
    m_window->SelectTab(c.index);
    EXPECT_EQ(m_window->CurrentTab(), c.tabId);
    EXPECT_EQ(PageTitle(), c.title ? DialogText(c.title) : "") << c.index;
    EXPECT_EQ(m_window->GetControl(kIdPageIcon)->IsVisible(), c.title != 0);
    // The page ids run on from kIdHomePage in tab order, so home plus index gives the page of each
    // tab.
    EXPECT_EQ(m_window->GetControl(kIdHomePage + c.index)->IsVisible(), 1) << "its page shows";
  }
}

TEST_F(MainWindow, ALanguageChangeReappliesTheTextsOfTheWindow) {
  m_window->SelectTab(2);
  // The language id is global, so the test resets it at its end; otherwise later tests would read
  // this language.
  SetLanguageId(2052);
  // Changing the id alone changes only DialogText. The window re-applies its texts when it gets
  // this message.
  m_window->SendMessageW(kMsgLanguageChanged, 0, 0);
  EXPECT_EQ(Tabs().GetItemInfo(1)->text, DialogText(51));
  EXPECT_EQ(PageTitle(), DialogText(52));
  EXPECT_NE(PageTitle(), "Macros") << "the Chinese file names the page otherwise";
  EXPECT_EQ(m_window->GetControl(kIdMinimise)->GetTooltip(), DialogText(2));
  SetLanguageId(1033);
}

TEST_F(MainWindow, SelectingTheShownModelQueuesNothingAndAnotherSwitchesToIt) {
  Plug(kCable201);
  m_window->Settle();
  // A selection notice for the model already shown is handled, returning 1, but leaves the
  // worker's queue empty.
  EXPECT_EQ(m_window->OnMessage(kIdDeviceList, 1, 0, 0), 1);
  EXPECT_TRUE(m_session->Worker().QueuedCommands().empty());

  Devices().SetDeviceState(100, CDeviceCtrl::kFlagged);  // the user picks model 100
  EXPECT_EQ(m_window->OnMessage(kIdDeviceList, 1, 0, 0), 1);
  EXPECT_EQ(m_session->State().deviceType, 100);
  EXPECT_EQ(m_session->Config().Model().deviceType, 100);
  // The pages show it at once; its stored lighting waits for the worker.
  EXPECT_EQ(m_session->Worker().QueuedCommands(), (std::vector<int>{kSendLightCommand, kSendLightCommand}));
}

TEST_F(MainWindow, WindowMessagesAndButtonsDoTheirJobAndNothingElse) {
  // The notify codes tell the actions apart: code 2 opens the page once, and code 1 is not
  // handled.
  EXPECT_EQ(m_window->OnMessage(kIdWeb, 2, 0, 0), 1);
  EXPECT_EQ(m_window->OnMessage(kIdWeb, 1, 0, 0), 0) << "only a click opens the web page";
  EXPECT_EQ(m_shell.Opened(), std::vector<std::string>{"https://www.example.com/clavio"});
  // An id the window does not know is reported as not handled.
  EXPECT_EQ(m_window->OnMessage(500, 2, 0, 0), 0);

  m_window->SendMessageW(kMsgEndNow, 611, 0);
  // The empty task shows whether the window still takes work. After the other code it stays
  // queued, and RunQueuedWork drains it before the second probe.
  m_window->RunOnWindowThread([] {});
  EXPECT_TRUE(m_window->HasQueuedWork()) << "1691 with another code is ignored";
  m_window->RunQueuedWork();
  m_window->SendMessageW(kMsgEndNow, kEndNowCode, 0);
  m_window->RunOnWindowThread([] {});
  EXPECT_FALSE(m_window->HasQueuedWork()) << "1691 with 610 ends at once";
}

TEST_F(MainWindow, MessageBoxesAnswerOkOrCancelAndClosingCounts) {
  const struct {
    const char* name;
    int mode;
    std::function<void(CUIMessageBox&)> act;
    int result;
  } cases[] = {
      {"OK", CUIMessageBox::kOk, [](CUIMessageBox& box) { box.OnMessage(33, 2, 0, 0); }, 1},
      {"Cancel", CUIMessageBox::kOkCancel, [](CUIMessageBox& box) { box.OnMessage(34, 2, 0, 0); }, 2},
      {"closed from outside", CUIMessageBox::kOkCancel, [](CUIMessageBox&) { CloseOtherWindows(); }, 2},
      {"no buttons, closed from outside", 7, [](CUIMessageBox&) { CloseOtherWindows(); }, 2},
  };
  for (const auto& c : cases) {
    CUIMessageBox box("Title", "A message", c.mode);
    ASSERT_TRUE(box.Open(m_window->GetSafeHwnd())) << c.name;
    EXPECT_EQ(box.GetControl(33) != nullptr, c.mode == CUIMessageBox::kOk || c.mode == CUIMessageBox::kOkCancel);
    EXPECT_EQ(box.GetControl(34) != nullptr, c.mode == CUIMessageBox::kOkCancel) << c.name;
    c.act(box);
    // Any result other than 1 counts as 2, so a box closed before ShowModal runs shares the Cancel
    // result.
    EXPECT_EQ(box.ShowModal(SW_SHOW) == 1 ? 1 : 2, c.result) << c.name;
    box.DestroyWindow();
  }
}

TEST(WaitDialog, SitsInTheMiddleOfItsParent) {
  // The parent is 1280 by 720 with its centre at 740, 460, and a 102-pixel square centred there
  // spans 689 to 791 across and 409 to 511 down.
  EXPECT_EQ(WaitDlg::PlaceOver(CRect(100, 100, 1380, 820)), CRect(689, 409, 791, 511));
}
