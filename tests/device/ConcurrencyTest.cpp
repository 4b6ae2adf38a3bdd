/*
 * Drives one DeviceLink from several threads against the simulated keyboard. It checks that the
 * pieces of a multi-piece command reach the keyboard as an unbroken run, and that refreshes and
 * sends can share the link. It also checks that a keyboard vanishing mid-frame ends that frame
 * with false and leaves the next enumeration empty.
 */
#include <thread>

#include "device/CommandSet.h"
#include "device/DeviceRefresh.h"
#include "device/DeviceStateView.h"
#include "device/FeatureReportProtocol.h"
#include "device/OutputReportProtocol.h"
#include "tests/device/SimLinkFixture.h"

namespace {

class Concurrency : public SimLinkFixture {};

// Every packet of a multi-packet command carries its offset; within the
// recorded order, a command's packets must follow each other with nothing
// in between.
void ExpectUninterleaved(const std::vector<platform::sim::SimKeyboard::Frame>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& f = frames[i];
    // Only table pieces (0x8B) and stream pieces (0xF1) carry an offset in bytes 3 and 4; all
    // other frames are skipped.
    if (f.bytes.size() < 5 || (f.bytes[1] != 0x8B && f.bytes[1] != 0xF1)) continue;
    const int offset = f.bytes[3] | (f.bytes[4] << 8);
    // The final piece sits at 7 × 60 for the table and at 5 × 60 for the stream, and it may be
    // followed by any frame.
    const int last = f.bytes[1] == 0x8B ? 420 : 300;
    if (offset == last) continue;
    // Any other piece must not end the log, and the frame after it must be the same command 60
    // bytes further on.
    ASSERT_LT(i + 1, frames.size());
    const auto& next = frames[i + 1];
    ASSERT_EQ(next.bytes[1], f.bytes[1]) << "frame " << i << " is followed by another command";
    EXPECT_EQ(next.bytes[3] | (next.bytes[4] << 8), offset + 60);
  }
}

}  // namespace

TEST_F(Concurrency, ThreeThreadsSendingAtOnceNeverInterleaveTheirFrames) {
  PlugAndOpen(0x0100);
  const LightIndexMap positions = {{4, 0}, {5, 1}};
  const std::vector<KeyColour> lights = {{4, 0}, {5, 0}};
  LightCommand setting;
  setting.mode = 3;

  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) OutputReportProtocol::SendColourFrame(m_link, {{4, 0xFF}, {5, 0xFF00}}, positions);
  });
  std::thread ui([&] {
    for (int i = 0; i < 40; ++i) {
      OutputReportProtocol::SendCustomLightTable(m_link, lights, positions);
      OutputReportProtocol::SelectCustomLightLayout(m_link, setting, 1);
    }
  });
  std::thread audio([&] {
    for (int i = 0; i < 200; ++i) FeatureReportProtocol::SetMusicLevel(m_link, 1, 0, i);
  });
  worker.join();
  ui.join();
  audio.join();

  const auto frames = m_keyboard.Frames();
  // The expected count is one stream start for the whole run, 40 × 6 stream pieces, 40 × 8 table
  // pieces, 40 layout choices and 200 music levels: 801.
  EXPECT_EQ(frames.size(), 1u + 40 * 6 + 40 * 8 + 40 + 200);
  ExpectUninterleaved(frames);
}

TEST_F(Concurrency, RefreshesAndCommandsShareTheLink) {
  m_keyboard.Plug(kVendor, 0x0100);
  struct NullView : DeviceStateView {
    void ResetDeviceStates() override {}
    void SetDeviceState(int, int) override {}
    void SetStatusText(int) override {}
    void SetPageTabVisible(int, bool) override {}
    void SelectPageTab(int) override {}
    void SetPagesVisible(bool) override {}
    void SetPageFlags(unsigned) override {}
    void SetResetButtonVisible(bool) override {}
    void SetDeviceTitle(int, const std::string&) override {}
    void QueueCommand(int) override {}
  } view;
  std::vector<ModeRecord> modes(1);
  modes[0].vendorId = kVendor;
  modes[0].productId = 0x0100;
  modes[0].interfaceText = "PID_0100";
  DeviceState state;
  DeviceRefresh refresh(m_link, modes, state, view);

  std::thread plugger([&] {
    for (int i = 0; i < 30; ++i) {
      refresh.RefreshDevices();
      refresh.OnDeviceChange(kDeviceArrival, kInterfaceBroadcast, "HID#VID_C1A0&PID_0100&MI_02#X");
    }
  });
  std::thread sender([&] {
    for (int i = 0; i < 30; ++i) OutputReportProtocol::SendColourFrame(m_link, {{4, 0xFF}}, {});
  });
  plugger.join();
  sender.join();
  ExpectUninterleaved(m_keyboard.Frames());
  // Thirty refreshes and repeated arrival notices for the same interface must still leave
  // PresentMarks as exactly {1}.
  EXPECT_EQ(refresh.PresentMarks(), std::vector<int>{1});
}

TEST_F(Concurrency, AKeyboardVanishingMidFrameStopsTheFrameAndTheNextRefreshFindsNothing) {
  PlugAndOpen(0x0100);
  ASSERT_TRUE(OutputReportProtocol::SendColourFrame(m_link, {{4, 0xFF}}, {}));
  m_keyboard.ClearFrames();
  // The stream has already started, so the six pieces go out directly. Two are accepted; the third
  // and its one retry are refused, and the frame stops there.
  m_keyboard.SetWriteBudget(2);  // the keyboard takes two more packets, then is gone
  EXPECT_FALSE(OutputReportProtocol::SendColourFrame(m_link, {{4, 0xFF}}, {}));
  std::vector<bool> accepted;
  for (const auto& frame : m_keyboard.Frames()) accepted.push_back(frame.accepted);
  EXPECT_EQ(accepted, (std::vector<bool>{true, true, false, false})) << "third packet and its retry, then stop";

  m_keyboard.Unplug(kVendor, 0x0100);
  // A command after unplugging fails, and reopening finds neither entries nor a stream interface.
  EXPECT_FALSE(OutputReportProtocol::SendCustomLightTable(m_link, {}, {}));
  Reopen();
  EXPECT_TRUE(m_link.GetEntries().empty());
  EXPECT_FALSE(m_link.HasStreamInterface());
}
