// Updates as the window runs them, against an HTTP server of the test's
// own: the check at start, the buttons, the download's progress on its
// button, the program started and the window ending; and refusals told.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "MTabLayout.h"
#include "UpgradeButton.h"
#include "main_window/ControlIds.h"
#include "main_window/PageBuilder.h"
#include "tests/main_window/MainWindowFixture.h"
#include "tests/update/LocalHttpServer.h"
#include "tests/update/ZipWriter.h"

namespace {

using namespace update_test;

// A package whose program leaves a mark in the folder it runs in.
std::string ProgramPackage(const std::string& program) {
  TempDir scratch;
  const std::string zip = scratch.Path() + "/package.zip";
  WriteZip(zip, {ZipEntry(program, "#!/bin/sh\ntouch started\n", S_IFREG | 0755)});
  return ReadWholeFile(zip);
}

class UpdatesTest : public MainWindowTest {
 protected:
  UpdatesTest() { m_updates = &m_channel; }

  MTabLayout& Page() { return *static_cast<MTabLayout*>(m_window->GetControl(kIdSettingsPage)); }
  UpgradeButton& Button(UINT id) { return *static_cast<UpgradeButton*>(Page().GetControl(id)); }
  std::string Started() const { return m_data.Path() + "/temp/started"; }
  bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(path);
  }

  // Updates run on a thread of their own: the window's work is run until
  // `done` holds, for at most ten seconds.
  bool SettleUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
      m_window->Settle();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  LocalHttpServer m_server{{{"/version", Body("1.0.4\n")}, {"/k7/version", Body("106")}}};
  UpdateChannel m_channel{m_server.Url("/"), m_server.Url("/k7/")};
};

// The program is up to date when it starts.
class UpToDateTest : public UpdatesTest {
 protected:
  UpToDateTest() { m_server.Set("/version", Body("1.0.3")); }
};

TEST_F(UpdatesTest, ANewerVersion_WhosePackageIsMissing_MarksTheButton_AndAClickFetchesStartsAndEnds) {
  ASSERT_TRUE(SettleUntil([&] { return Button(250).GetUpgradeStatus() == 1; })) << "it failed: the button offers it";
  EXPECT_EQ(m_server.Requests("/Keyboard-Software-1.0.4.zip"), 1) << "the check at start tries the update at once";
  EXPECT_TRUE(m_tray.IsShown()) << "the program keeps running";

  // Served slowly, so the window sees the download move; the window's
  // thread goes on handling its work meanwhile.
  Route slow = Body(ProgramPackage("Keyboard-Software-1.0.4"));
  slow.byteDelay = std::chrono::milliseconds(2);
  m_server.Set("/Keyboard-Software-1.0.4.zip", slow);
  m_window->SelectTab(4);
  m_window->OnMessage(250, kNotifyClicked, 0, 0);
  std::vector<std::string> titles;
  EXPECT_TRUE(SettleUntil([&] {
    if (titles.empty() || titles.back() != Button(250).GetTitle()) titles.push_back(Button(250).GetTitle());
    return !m_tray.IsShown();
  })) << "the program did not end";
  EXPECT_TRUE(std::any_of(titles.begin(), titles.end(),
                          [](const std::string& title) { return title.rfind(DialogText(1112) + " ", 0) == 0; }))
      << "the download moved on the button";
  EXPECT_EQ(Button(250).GetTitle(), DialogText(156)) << "and its title came back";
  EXPECT_TRUE(WaitForFile(Started())) << "the unpacked program ran";
  EXPECT_FALSE(std::filesystem::exists(m_data.Path() + "/temp/Keyboard-Software-1.0.4.zip"));
}

TEST_F(UpToDateTest, APackageThatFailsItsChecksum_IsRefusedAndTheUserIsTold) {
  ASSERT_TRUE(SettleUntil([&] { return m_server.Requests("/version") >= 1; }));
  m_server.Set("/version", Body("1.0.4"));
  m_server.Set("/Keyboard-Software-1.0.4.zip", Body(ProgramPackage("Keyboard-Software-1.0.4")));
  m_server.Set("/Keyboard-Software-1.0.4.zip.sha256", Body(std::string(64, '0') + "  Keyboard-Software-1.0.4.zip\n"));
  m_session->CheckSoftwareUpdate();
  ASSERT_TRUE(SettleUntil([&] { return Button(250).GetUpgradeStatus() == 1; }));
  const size_t before = m_prompts.messages.size();
  m_window->SelectTab(4);
  m_window->OnMessage(250, kNotifyClicked, 0, 0);
  ASSERT_TRUE(SettleUntil([&] { return m_prompts.messages.size() == before + 1; }));
  EXPECT_EQ(m_prompts.messages.back().message.rfind(DialogText(1113) + "\n", 0), 0u) << m_prompts.messages.back().message;
  EXPECT_FALSE(std::filesystem::exists(Started()));
  EXPECT_FALSE(std::filesystem::exists(m_data.Path() + "/temp/Keyboard-Software-1.0.4.zip"));
  EXPECT_TRUE(m_tray.IsShown());
}

TEST_F(UpToDateTest, NewerFirmware_MarksTheFirmwareButtonAndFetchesTheTool_AndTheSoftwareButtonSaysUpToDate) {
  Plug(kCable201);  // firmware 0x105, read back as 105
  // The tool's download ends with the button's own title back.
  ASSERT_TRUE(SettleUntil([&] {
    return Button(251).GetUpgradeStatus() == 1 && m_server.Requests("/k7/FirmwareUpdateTool-106.zip") >= 1 &&
           Button(251).GetTitle() == DialogText(157);
  }));
  EXPECT_EQ(m_server.Requests("/k7/FirmwareUpdateTool-106.zip"), 1) << "fetched once";
  EXPECT_EQ(Button(250).GetUpgradeStatus(), 0);
  m_window->SelectTab(4);
  m_window->OnMessage(250, kNotifyClicked, 0, 0);
  ASSERT_FALSE(m_prompts.messages.empty());
  EXPECT_EQ(m_prompts.messages.back().message, DialogText(175));
}

}  // namespace

namespace {

TEST_F(UpToDateTest, AModelWithoutAFirmwareTool_IsOfferedNoFirmwareUpdate) {
  m_session->SwitchModel(100);
  Plug(0x0100);
  m_window->Settle();
  ASSERT_TRUE(m_session->IsDeviceConnected());
  EXPECT_EQ(m_server.Requests("/k7/version"), 0) << "the K5 has no firmware tool to update";
}

}  // namespace
