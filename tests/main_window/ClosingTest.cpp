// The close button, the tray icon and its menu: what closing does the first
// time and after, where the window goes, and how it comes back.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/StoredSettings.h"
#include "main_window/ControlIds.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"

namespace {

using Entry = platform::TrayIcon::MenuEntry;

class ClosingTest : public MainWindowTest {
 protected:
  // Sends the close control the same clicked notice a user's click would.
  void CloseButton() { m_window->OnMessage(kIdClose, kNotifyClicked, 0, 0); }
  // True only if the tray menu has exactly these entries, command and text, in this order.
  bool Menu(std::vector<std::pair<int, std::string>> expected) {
    const std::vector<Entry> menu = m_tray.Menu();
    if (menu.size() != expected.size()) return false;
    for (size_t i = 0; i < menu.size(); ++i) {
      if (menu[i].command != expected[i].first || menu[i].text != expected[i].second) return false;
    }
    return true;
  }
};

TEST_F(ClosingTest, TheTrayIcon_NamesTheProgram_AndItsMenuFollowsTheLanguage) {
  ASSERT_TRUE(m_tray.IsShown());
  EXPECT_EQ(m_tray.ToolTip(), "Clavio");
  EXPECT_TRUE(Menu({{200, DialogText(10)}, {100, DialogText(11)}}));
  SetLanguageId(1046);
  // After the language changes the commands stay 200 and 100 and only the texts are read again.
  m_window->RefreshTexts();
  EXPECT_TRUE(Menu({{200, DialogText(10)}, {100, DialogText(11)}}));
  EXPECT_EQ(DialogText(11), "Sair");
}

TEST_F(ClosingTest, TheFirstClose_AsksOnce_ThenHidesToTheTray_AndAClickOnTheIconBringsTheWindowBack) {
  // Choice 1 is stored as exit_mode 1, which hides to the tray.
  m_prompts.closeChoice = 1;
  CloseButton();
  EXPECT_EQ(m_prompts.closeSettings, 1);
  EXPECT_EQ(ReadSetting("exit_mode"), 1);
  EXPECT_TRUE(m_window->IsHiddenToTray());
  EXPECT_FALSE(m_window->IsWindowVisible());
  EXPECT_TRUE(m_tray.IsShown());

  ASSERT_TRUE(m_tray.Click());
  // The tray click only queues the showing; running queued work brings the window back.
  m_window->RunQueuedWork();
  EXPECT_TRUE(m_window->IsWindowVisible());
  EXPECT_FALSE(m_window->IsHiddenToTray());

  CloseButton();
  EXPECT_EQ(m_prompts.closeSettings, 1) << "asked only the first time";
  EXPECT_TRUE(m_window->IsHiddenToTray());
}

TEST_F(ClosingTest, WithoutATrayToShowTheIcon_HidingMinimisesInstead) {
  m_tray.SetHostPresent(false);
  // An exit_mode already set means no question, and without a tray host hiding becomes minimising.
  WriteSetting("exit_mode", "1");
  CloseButton();
  EXPECT_FALSE(m_window->IsHiddenToTray());
  EXPECT_TRUE(m_window->IsIconic());
  EXPECT_EQ(m_prompts.closeSettings, 0);
}

TEST_F(ClosingTest, ADismissedQuestion_ClosesNothing) {
  // With no choice set, the question is shown once and closes nothing.
  CloseButton();
  EXPECT_EQ(m_prompts.closeSettings, 1);
  EXPECT_TRUE(m_window->IsWindowVisible());
  EXPECT_TRUE(m_tray.IsShown());
}

TEST_F(ClosingTest, TheTrayMenu_ChangesWhatClosingDoes_AndExitEndsTheProgramWithoutAsking) {
  m_prompts.closeChoice = 2;
  // Command 200 asks the close question from the tray; choosing 2 stores exit_mode 2 and switches
  // the close button's tooltip to text 172.
  ASSERT_TRUE(m_tray.Choose(200));
  m_window->RunQueuedWork();
  EXPECT_EQ(m_prompts.closeSettings, 1);
  EXPECT_EQ(ReadSetting("exit_mode"), 2);
  EXPECT_EQ(m_window->GetControl(kIdClose)->GetTooltip(), DialogText(172));

  // Command 100 ends the program and removes the icon without asking again.
  ASSERT_TRUE(m_tray.Choose(100));
  m_window->RunQueuedWork();
  EXPECT_FALSE(m_tray.IsShown()) << "the icon leaves with the program";
  EXPECT_EQ(m_prompts.closeSettings, 1);
}

TEST_F(ClosingTest, ClosingWithExitChosen_EndsTheProgramAtOnce) {
  WriteSetting("exit_mode", "2");
  CloseButton();
  EXPECT_EQ(m_prompts.closeSettings, 0);
  EXPECT_FALSE(m_tray.IsShown());
}

}  // namespace

namespace {

TEST_F(MainWindowTest, WorkHandedOverWhileTheWindowShutsDown_IsEitherRunOrDroppedButNeverKept) {
  if (IsSkipped()) return;
  // The session's threads hand work over to the window until the very end;
  // the shut-down mark they read is written under the same lock.
  std::atomic<bool> go{true};
  std::atomic<int> handed{0};
  std::thread sessionThread([&] {
    while (go) {
      m_window->RunOnWindowThread([] {});
      ++handed;
    }
  });
  while (handed < 100) std::this_thread::yield();
  // Shutdown runs while the other thread is still handing work over; after join nothing may remain
  // queued.
  m_window->Shutdown();
  go = false;
  sessionThread.join();
  EXPECT_FALSE(m_window->HasQueuedWork()) << "nothing handed over after the end waits to run";
}

}  // namespace
