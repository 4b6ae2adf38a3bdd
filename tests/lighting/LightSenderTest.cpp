/*
 * Tests LightSender against simulated keyboards on the fixture's link, with light rows kept in a
 * DataStore opened in a temporary folder. Each test plugs a keyboard by product id, stores the
 * rows it needs, calls the sender and compares the frames the keyboard recorded with frames built
 * here. The sender's state carries over between calls: a pending mode select is cleared by the
 * first send that reaches or is refused by a keyboard, and the colour stream is opened by the
 * first frame a keyboard takes. Rows must be stored and a keyboard opened before a send can
 * produce frames.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/Folders.h"
#include "lighting/LightSender.h"
#include "lighting/LightSettings.h"
#include "storage/DataStore.h"
#include "support/TempDir.h"
#include "tests/device/SimLinkFixture.h"

namespace {

constexpr uint16_t kK5 = 0x0100;          // output reports, device type 100
constexpr uint16_t kK7Cable = 0x0201;     // feature reports, device type 201
constexpr uint16_t kK7Receiver = 0x0211;  // connection mode 1
constexpr uint16_t kK7Receiver2 = 0x0212; // connection mode 2

// Builds a profile-1 row named 800 plus the mode, so mode 4 gives "804". The attribute lands in
// config_func.
LightSetting Row(int mode, int brightness, int speed, int direction, int colorful, int colorindex, int colour,
                 int attribute) {
  LightSetting row;
  row.profile = 1;
  row.name = std::to_string(800 + mode);
  row.mode = mode;
  row.brightness = brightness;
  row.speed = speed;
  row.direction = direction;
  row.colorful = colorful;
  row.colorindex = colorindex;
  row.color_value = colour;
  row.config_func = attribute;
  return row;
}

// The simulated keyboards on a link, a store with its light rows and the
// sender under test.
class LightSending : public SimLinkFixture {
 protected:
  void SetUp() override {
    // OpenStore is given the folder, and its db subfolder is created before the store is opened.
    ASSERT_TRUE(EnsureDirectory(m_dir.Path() + "/db"));
    ASSERT_TRUE(m_store.OpenStore(m_dir.Path() + "/", "K1"));
  }

  // Makes `row` the active effect, next to an inactive effect whose frames
  // would look different, so sending the wrong row shows.
  void StoreActive(const LightSetting& row) {
    Put(Row(2, 1, 1, 0, 0, 7, 0x00FF00, 0x3));
    Put(row);
    // Runs after both rows are stored, so the mode it names exists.
    ASSERT_TRUE(m_store.SetActiveLightMode(1, row.mode));
  }
  void Put(const LightSetting& row) {
    LightSetting existing;
    // Updates when the mode already has a row and adds otherwise, so StoreActive can be called
    // again for the same mode, as the looped cases below do.
    if (m_store.GetLightSetting(1, row.mode, existing)) {
      ASSERT_TRUE(m_store.UpdateLightSetting(1, row.mode, row));
    } else {
      ASSERT_NE(m_store.AddLightSetting(row), 0);
    }
  }

  // The packets of a table sent in 60-byte pieces with their offsets.
  static std::vector<Expected> Packets(uint8_t command, const std::array<uint8_t, 600>& table, int packets,
                                       int lastLength, bool onStream) {
    std::vector<Expected> expected;
    for (int k = 0; k < packets; ++k) {
      // The header is report id 0, the command, the piece's length, then the offset low byte
      // first. The eighth table packet, for example, has offset 420, sent as 0xA4 0x01, and length
      // 20 when it is the last.
      std::vector<uint8_t> bytes = {0x00, command, static_cast<uint8_t>(k == packets - 1 ? lastLength : 60),
                                    static_cast<uint8_t>((60 * k) & 0xFF), static_cast<uint8_t>((60 * k) >> 8)};
      // Each packet copies a full 60 bytes of the table even when its length byte is shorter.
      bytes.insert(bytes.end(), table.begin() + 60 * k, table.begin() + 60 * k + 60);
      expected.push_back({1, onStream ? "stream" : "out", Fill(bytes, 65)});
    }
    return expected;
  }

  TempDir m_dir;
  DataStore m_store;
  LightSender m_sender{m_link};
};

}  // namespace

// ------------------------------------------------------------ light settings

TEST_F(LightSending, AnOutputKeyboardGetsTheModeSelectionOnceThenTheParameters) {
  PlugAndOpen(kK5);
  StoreActive(Row(4, 3, 2, 1, 1, 5, 0x332211, 0x91));
  m_sender.RequestModeSelect();

  // With a mode select pending, the first send records only the 0x88 frame carrying mode 4 and
  // clears the request. The second send records only the 0x89 parameters.
  ASSERT_TRUE(m_sender.SendLightSettings(m_store, 100, 0));
  EXPECT_FALSE(m_sender.ModeSelectRequested());
  ASSERT_TRUE(m_sender.SendLightSettings(m_store, 100, 0));

  // Parameters: direction 1 in bits 4–5, colourful 0x40, speed 2; then red,
  // green, blue and brightness.
  EXPECT_EQ(Recorded(), Lines({Out(0, {0x00, 0x88, 0x00, 0x04}),
                               Out(0, {0x00, 0x89, 0x00, 0x52, 0x11, 0x22, 0x33, 0x03})}));
}

// In the first case, mode 1 gives 0x00, colour index 3, direction 1, speed 2 − 1 = 1 and
// brightness 4 − 1 = 3. The layout byte stays 0 even though layout 2 is passed.
TEST_F(LightSending, AFeatureKeyboardGetsTheWholeEffectOnTheCableAndThroughEitherReceiver) {
  const struct {
    const char* name;
    uint16_t productId;
    LightSetting row;
    int layout;
    std::vector<Expected> frames;
  } cases[] = {
      // 07 F7 (mode - 1) colour-index direction (speed - 1) (brightness - 1) layout
      {"an effect without per-key colours leaves the layout byte 0", kK7Cable, Row(1, 4, 2, 1, 1, 3, 0x0000FF, 0x67), 2,
       {Set(16, {0x07, 0xF7, 0x00, 0x03, 0x01, 0x01, 0x03, 0x00})}},
      {"the per-key effect is announced and carries its layout", kK7Cable, Row(8, 4, 4, 2, 1, 1, 0, 0x101), 2,
       {Set(16, {0x07, 0xF7, 0x08}), Set(16, {0x07, 0xF7, 0x07, 0x01, 0x02, 0x03, 0x03, 0x02})}},
      {"a receiver in mode 1 gets the same behind the tunnel prefix", kK7Receiver, Row(8, 4, 4, 2, 1, 1, 0, 0x101), 2,
       {Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x08}),
        Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x07, 0x01, 0x02, 0x03, 0x03, 0x02})}},
      {"a receiver in mode 2 gets the single colour's red, green and blue", kK7Receiver2,
       Row(4, 3, 2, 1, 0, 5, 0x332211, 0x91), 0,
       {Out(0, {0x00, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 0x03, 0x05, 0x11, 0x22, 0x02, 0x33})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is stored before the keyboard is plugged. Each case replaces the earlier row for the
    // same mode.
    StoreActive(c.row);
    PlugAndOpen(c.productId);
    // A pending mode select belongs to the other family and changes nothing.
    m_sender.RequestModeSelect();
    EXPECT_TRUE(m_sender.SendLightSettings(m_store, 201, c.layout));
    EXPECT_EQ(Recorded(), Lines(c.frames));
    // Unplugging leaves the next case's product as the only keyboard on the link.
    m_keyboard.Unplug(kVendor, c.productId);
  }
}

TEST_F(LightSending, NothingIsSentWithoutAnActiveRowOrForAModelWithoutCommands) {
  PlugAndOpen(kK5);
  const struct {
    const char* name;
    std::function<void()> prepare;
    int deviceType;
  } steps[] = {
      {"no rows at all", [] {}, 100},
      {"rows but none active", [&] { ASSERT_NE(m_store.AddLightSetting(Row(1, 4, 2, 0, 1, 0, 0xFF, 0x67)), 0); }, 100},
      {"device type 300", [&] { StoreActive(Row(1, 4, 2, 0, 1, 0, 0xFF, 0x67)); }, 300},
  };
  // The store is not reset between steps, so the third step's type 300 fails although an active
  // row exists.
  for (const auto& step : steps) {  // in order: each adds to the store
    SCOPED_TRACE(step.name);
    step.prepare();
    EXPECT_FALSE(m_sender.SendLightSettings(m_store, step.deviceType, 0));
    EXPECT_TRUE(m_keyboard.Frames().empty());
  }
}

TEST_F(LightSending, WithoutAKeyboardTheModeSelectWaitsForTheNextSend) {
  StoreActive(Row(4, 3, 2, 1, 1, 5, 0x332211, 0x91));
  Reopen();  // a refresh that found nothing
  m_sender.RequestModeSelect();
  EXPECT_FALSE(m_sender.SendLightSettings(m_store, 100, 0));
  EXPECT_TRUE(m_keyboard.Frames().empty());
  // A send that found no keyboard keeps the request pending.
  EXPECT_TRUE(m_sender.ModeSelectRequested());

  PlugAndOpen(kK5);
  EXPECT_TRUE(m_sender.SendLightSettings(m_store, 100, 0));
  // Only the mode select goes out on this send, as in the first test.
  EXPECT_EQ(Recorded(), Lines({Out(0, {0x00, 0x88, 0x00, 0x04})}));
}

TEST_F(LightSending, AFrameTheKeyboardRefusedFailsTheSendAndClearsTheModeSelect) {
  StoreActive(Row(4, 3, 2, 1, 1, 5, 0x332211, 0x91));
  PlugAndOpen(kK5);
  // A budget of 0 makes the simulated keyboard refuse every write.
  m_keyboard.SetWriteBudget(0);
  m_sender.RequestModeSelect();
  EXPECT_FALSE(m_sender.SendLightSettings(m_store, 100, 0));
  EXPECT_FALSE(m_sender.ModeSelectRequested()) << "the transport has retried already";
  ASSERT_FALSE(m_keyboard.Frames().empty());
  // The refused frame is still recorded, and it is the mode select.
  EXPECT_EQ(m_keyboard.Frames().front().bytes[1], 0x88);
}

// ------------------------------------------------------------ per-key table

TEST_F(LightSending, ThePaintedLayoutGoesOutAsTheTableByLightIndex) {
  PlugAndOpen(kK5);
  // Light 128 is the painted layout; 129 is another layout and must not be
  // sent. Key 7 has no position on the map.
  ASSERT_EQ(m_store.AddKeyLights({{0, 1, 128, 4, 0x030201},
                                  {0, 1, 128, 5, 0x0000FF},
                                  {0, 1, 128, 7, 0xFFFFFF},
                                  {0, 1, 129, 6, 0x00FF00}}),
            4);
  // Maps light index to table position. Each position takes four bytes: the colour low byte first,
  // then 0xFF. Key 4 at position 2 fills bytes 8–11, and key 5 at position 109 fills bytes
  // 436–439.
  const LightIndexMap positions = {{4, 2}, {5, 109}, {6, 0}};
  EXPECT_TRUE(m_sender.SendPerKeyTable(m_store, positions));

  std::array<uint8_t, 600> table{};
  table[8] = 0x01, table[9] = 0x02, table[10] = 0x03, table[11] = 0xFF;
  table[436] = 0xFF, table[437] = 0x00, table[438] = 0x00, table[439] = 0xFF;
  // Eight packets of which the last has length 20 carry 7 × 60 + 20 = 440 bytes, which ends at
  // position 109's last byte.
  EXPECT_EQ(Recorded(), Lines(Packets(0x8B, table, 8, 20, false)));
  // The keyboard's stored table must match byte for byte, so key 6 of layout 129 leaves bytes 0–3
  // at zero.
  EXPECT_EQ(m_keyboard.GetState(kVendor, kK5).customTable, table);
}

// ------------------------------------------------------------ colour stream

TEST_F(LightSending, TheFirstLiveFrameOpensTheStreamAndLaterOnesDoNot) {
  PlugAndOpen(kK5);
  const LightIndexMap positions = {{4, 1}};
  std::array<uint8_t, 600> frame{};
  // Stream positions take three bytes each, low byte first, so position 1 of 0x332211 fills bytes
  // 3–5.
  frame[3] = 0x11, frame[4] = 0x22, frame[5] = 0x33;

  ASSERT_TRUE(m_sender.StreamColourFrame({{4, 0x332211}}, positions));
  EXPECT_TRUE(m_sender.StreamOpened());
  // The opening frame F0 F4 01 precedes the six 0xF1 packets, which carry 5 × 60 + 30 = 330 bytes.
  std::vector<Expected> first = {Out(0, {0x00, 0xF0, 0xF4, 0x01})};
  for (const Expected& packet : Packets(0xF1, frame, 6, 30, true)) first.push_back(packet);
  EXPECT_EQ(Recorded(), Lines(first));

  m_keyboard.ClearFrames();
  m_start = m_clock.NowMicroseconds();
  ASSERT_TRUE(m_sender.StreamColourFrame({{4, 0x332211}}, positions));
  EXPECT_EQ(Recorded(), Lines(Packets(0xF1, frame, 6, 30, true)));
  const auto state = m_keyboard.GetState(kVendor, kK5);
  // One opening across two frames shows that the second frame did not reopen the stream.
  EXPECT_EQ(state.colourStreamStarts, 1);
  EXPECT_EQ(state.colourFramesCompleted, 2);
}

TEST_F(LightSending, AStreamStartNoKeyboardTookLeavesTheStreamUnopenedUntilOneDoes) {
  PlugAndOpen(kK5);
  m_keyboard.Unplug(kVendor, kK5);
  EXPECT_FALSE(m_sender.StreamColourFrame({{4, 0x0000FF}}, {{4, 0}}));
  // Because the opening was not taken, the next frame must send it again.
  EXPECT_FALSE(m_sender.StreamOpened());

  PlugAndOpen(kK5);
  ASSERT_TRUE(m_sender.StreamColourFrame({{4, 0x0000FF}}, {{4, 0}}));
  EXPECT_TRUE(m_sender.StreamOpened());
  EXPECT_EQ(Recorded().front(), Lines({Out(0, {0x00, 0xF0, 0xF4, 0x01})}).front());
  EXPECT_EQ(m_keyboard.GetState(kVendor, kK5).colourStreamStarts, 1);
}
