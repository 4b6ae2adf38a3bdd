/*
 * Checks the exact frames, pauses and results of the device commands against the simulated
 * keyboard and its virtual clock. It covers every CommandCases entry, the eight-piece custom light
 * table and the six-piece colour stream with its one-time start. It also covers false results when
 * writes are refused, the firmware read with its single reread, and the mapping from device type
 * to family. Expected and recorded frames are both turned into text lines through the fixture's
 * Lines and Recorded.
 */
#include "device/CommandSet.h"
#include "device/OutputReportProtocol.h"
#include "tests/device/CommandCases.h"
#include "tests/device/SimLinkFixture.h"

namespace {

class CommandFrames : public SimLinkFixture {};

}  // namespace

// One fixture serves all cases, so each case unplugs its product at the end; otherwise the next
// case would find two keyboards plugged.
TEST_F(CommandFrames, EveryCommandSendsExactlyItsFramesWithItsPauses) {
  for (const CommandCase& c : CommandCases()) {
    SCOPED_TRACE(c.name);
    SimLinkFixture::PlugAndOpen(c.productId);
    EXPECT_TRUE(c.run(m_link)) << "every frame was written";
    EXPECT_EQ(Recorded(), Lines(c.frames));
    const auto frames = m_keyboard.Frames();
    ASSERT_FALSE(frames.empty());
    // Integer division drops leftover microseconds, so a gap of 100.4 ms counts as 100.
    EXPECT_EQ((m_clock.NowMicroseconds() - frames.back().timeUs) / 1000, c.trailingPauseMs);
    m_keyboard.Unplug(kVendor, c.productId);
  }
}

TEST_F(CommandFrames, TheCustomLightTableGoesOutInEightPiecesByLightIndex) {
  PlugAndOpen(0x0100);
  // Eight pieces carry 7 × 60 + 20 = 440 bytes, which is 110 four-byte entries. Index 109 is
  // therefore the last slot, and 110 and −1 are dropped; code 8, absent from a non-empty map, is
  // dropped as well.
  const LightIndexMap positions = {{4, 0}, {5, 109}, {6, 110}, {7, -1}};
  std::vector<KeyColour> lights(5);
  const int codes[] = {4, 5, 6, 7, 8};  // 6 and 7 lie outside the table, 8 is not on the map
  for (size_t i = 0; i < lights.size(); ++i) {
    lights[i].keyCode = codes[i];
    // i = 0 gives 0x030201, stored as 01 02 03 FF at offset 0. i = 1 gives 0x060402, stored as 02
    // 04 06 FF at 109 × 4 = 436.
    lights[i].colour = 0x030201 * static_cast<uint32_t>(i + 1);
  }
  EXPECT_TRUE(OutputReportProtocol::SendCustomLightTable(m_link, lights, positions));

  std::array<uint8_t, 600> table{};
  table[0] = 0x01, table[1] = 0x02, table[2] = 0x03, table[3] = 0xFF;
  table[436] = 0x02, table[437] = 0x04, table[438] = 0x06, table[439] = 0xFF;
  std::vector<Expected> expected;
  for (int k = 0; k < 8; ++k) {
    // Each piece is 0x8B, then the payload length (20 for the eighth), then the offset
    // little-endian, e.g. 420 as A4 01. Sixty table bytes always follow, zeros past 440.
    std::vector<uint8_t> bytes = {0x00, 0x8B, static_cast<uint8_t>(k == 7 ? 20 : 60), static_cast<uint8_t>((60 * k) & 0xFF),
                                  static_cast<uint8_t>((60 * k) >> 8)};
    bytes.insert(bytes.end(), table.begin() + 60 * k, table.begin() + 60 * k + 60);
    expected.push_back({1, "out", bytes});
  }
  EXPECT_EQ(Recorded(), Lines(expected));
  EXPECT_EQ(m_keyboard.GetState(kVendor, 0x0100).customTable, table);
}

TEST_F(CommandFrames, WithAnEmptyMapEveryKeySharesIndexZeroAndTheLastOneWins) {
  PlugAndOpen(0x0100);
  const std::vector<KeyColour> colours = {{4, 0x0000FF}, {5, 0x00FF00}, {6, 0xFF0000}};
  // With an empty map every key lands on index 0 in order, so only the last colour, 0xFF0000,
  // survives, as 00 00 FF.
  EXPECT_TRUE(OutputReportProtocol::SendColourFrame(m_link, colours, {}));
  const auto state = m_keyboard.GetState(kVendor, 0x0100);
  EXPECT_EQ(state.colourFrame[0], 0x00);
  EXPECT_EQ(state.colourFrame[1], 0x00);
  EXPECT_EQ(state.colourFrame[2], 0xFF) << "blue of the last key";
  EXPECT_EQ(state.colourFramesCompleted, 1);
}

TEST_F(CommandFrames, TheColourStreamStartsOncePerRunEvenAcrossUnplugging) {
  PlugAndOpen(0x0100);
  const LightIndexMap positions = {{4, 1}};
  // Stream pieces are 0xF1 with length 60, or 30 for the sixth, giving 5 × 60 + 30 = 330 bytes.
  // Each entry is three bytes with no FF, so index 1 sits at bytes 3 to 5.
  ASSERT_TRUE(OutputReportProtocol::SendColourFrame(m_link, {{4, 0x332211}}, positions));

  std::array<uint8_t, 600> frame{};
  frame[3] = 0x11, frame[4] = 0x22, frame[5] = 0x33;
  std::vector<Expected> expected = {Out(0, {0x00, 0xF0, 0xF4, 0x01})};
  for (int k = 0; k < 6; ++k) {
    std::vector<uint8_t> bytes = {0x00, 0xF1, static_cast<uint8_t>(k == 5 ? 30 : 60),
                                  static_cast<uint8_t>((60 * k) & 0xFF), static_cast<uint8_t>((60 * k) >> 8)};
    bytes.insert(bytes.end(), frame.begin() + 60 * k, frame.begin() + 60 * k + 60);
    expected.push_back(Stream(1, bytes));
  }
  EXPECT_EQ(Recorded(), Lines(expected));

  // The started flag is read from the link, and the replug keeps it set, so the second frame sends
  // only its six pieces.
  m_keyboard.Unplug(kVendor, 0x0100);
  PlugAndOpen(0x0100);
  ASSERT_TRUE(OutputReportProtocol::SendColourFrame(m_link, {{4, 0x332211}}, positions));
  const auto frames = m_keyboard.Frames();
  ASSERT_EQ(frames.size(), 6u) << "no second stream start";
  EXPECT_EQ(frames.front().bytes[1], 0xF1);
}

TEST_F(CommandFrames, ACommandWhoseFramesWereNotAllWrittenSaysSo) {
  LightCommand light;
  light.mode = 8;
  const struct {
    const char* name;
    std::function<bool(DeviceLink&)> run;
  } commands[] = {
      {"effect", [&](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, light, 8, 0, 0); }},
      {"tunnelled effect", [&](DeviceLink& l) { return FeatureReportProtocol::SetLightEffect(l, light, 8, 0, 1); }},
      {"reset", [](DeviceLink& l) { return FeatureReportProtocol::RestoreFactoryDefaults(l, 0); }},
      {"tunnelled reset", [](DeviceLink& l) { return FeatureReportProtocol::RestoreFactoryDefaults(l, 1); }},
      {"music level", [](DeviceLink& l) { return FeatureReportProtocol::SetMusicLevel(l, 1, 0, 5); }},
      {"select mode", [&](DeviceLink& l) { return OutputReportProtocol::SelectLightMode(l, light); }},
      {"parameters", [&](DeviceLink& l) { return OutputReportProtocol::SetLightParameters(l, light); }},
      {"output reset", [](DeviceLink& l) { return OutputReportProtocol::RestoreFactoryDefaults(l); }},
      {"layout choice", [&](DeviceLink& l) { return OutputReportProtocol::SelectCustomLightLayout(l, light, 1); }},
      {"stream start", [](DeviceLink& l) { return OutputReportProtocol::BeginColourStream(l); }},
  };
  // With nothing plugged, every command, the stream start included, must return false.
  Reopen();  // nothing plugged: no interface takes anything
  for (const auto& c : commands) EXPECT_FALSE(c.run(m_link)) << c.name;

  // The announcement of mode 8 goes out through the receiver, the effect
  // frame and its retry do not.
  PlugAndOpen(0x0211);
  // Only one write is accepted. The mode-8 announcement passes; the effect frame is refused and
  // retried once, which makes three recorded frames.
  m_keyboard.SetWriteBudget(1);
  EXPECT_FALSE(commands[1].run(m_link));
  EXPECT_EQ(m_keyboard.Frames().size(), 3u);
}

TEST_F(CommandFrames, AColourStreamStartThatWasNotWrittenIsSentWithTheNextFrame) {
  Reopen();
  // A refused start leaves the flag clear, so the next SendColourFrame sends the start first: 1 +
  // 6 = 7 frames.
  EXPECT_FALSE(OutputReportProtocol::BeginColourStream(m_link));
  EXPECT_FALSE(m_link.ColourStreamStarted());

  PlugAndOpen(0x0100);
  ASSERT_TRUE(OutputReportProtocol::SendColourFrame(m_link, {{4, 0x0000FF}}, {{4, 0}}));
  const auto frames = m_keyboard.Frames();
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(Recorded().front(), Lines({Out(0, {0x00, 0xF0, 0xF4, 0x01})}).front());
  EXPECT_TRUE(m_link.ColourStreamStarted());
}

TEST_F(CommandFrames, TheFirmwareVersionIsReadWithOneRereadWhenTheReplyLooksWrong) {
  PlugAndOpen(0x0201);
  uint16_t version = 0;
  ASSERT_TRUE(ReadFirmwareVersion(m_link, version));
  EXPECT_EQ(version, 0x0105);
  EXPECT_EQ(Recorded(), Lines({Set(16, {0x07, 0xFD}), Get(16, {0x07, 0xFD})}));

  m_keyboard.ClearFrames();
  m_start = m_clock.NowMicroseconds();
  // A reply whose report id differs triggers exactly one reread, and 0x0210 is still taken as the
  // version.
  m_keyboard.SetReplyReportId(0x05);
  m_keyboard.SetFirmwareVersion(0x0210);
  ASSERT_TRUE(ReadFirmwareVersion(m_link, version)) << "a reply without the report ID still yields a version";
  EXPECT_EQ(version, 0x0210);
  EXPECT_EQ(Recorded(), Lines({Set(16, {0x07, 0xFD}), Get(16, {0x07, 0xFD}), Get(16, {0x07, 0xFD})}));
}

TEST_F(CommandFrames, TheFirmwareReadFailsWithoutARequestOrAnyReply) {
  PlugAndOpen(0x0201);
  uint16_t version = 0x1234;
  m_keyboard.SetReplyLength(0);
  EXPECT_FALSE(ReadFirmwareVersion(m_link, version)) << "empty replies are no version (not FD00)";
  m_keyboard.SetFeatureRequestsFail(true);
  EXPECT_FALSE(ReadFirmwareVersion(m_link, version));
  // Both failures leave the output parameter unchanged.
  EXPECT_EQ(version, 0x1234);
}

TEST(CommandFamilies, TheDeviceTypeChoosesTheFamily) {
  // The edges 200/201 and 299/300 separate output reports, feature reports and no family.
  EXPECT_EQ(FamilyOf(0), CommandFamily::kOutputReports);
  EXPECT_EQ(FamilyOf(200), CommandFamily::kOutputReports);
  EXPECT_EQ(FamilyOf(201), CommandFamily::kFeatureReports);
  EXPECT_EQ(FamilyOf(299), CommandFamily::kFeatureReports);
  EXPECT_EQ(FamilyOf(300), CommandFamily::kNone);
}
