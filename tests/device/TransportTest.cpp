/*
 * Tests DeviceLink's writes and feature requests against a simulated keyboard and virtual clock:
 * failure when closed or without an interface, one retry after a pause for refused writes, padding
 * of output reports to the interface's length, and feature requests that are sent once. The
 * keyboard's recorded frames and the clock show exactly what went out and how long each call
 * waited.
 */
#include "platform/HidBackend.h"
#include "tests/device/SimLinkFixture.h"

namespace {

class Transport : public SimLinkFixture {};

// An all-zero output report with the command byte at index 1.
OutputReport Report(uint8_t command) {
  OutputReport report{};
  report[1] = command;
  return report;
}

}  // namespace

// Every call fails before anything is opened; after a reopen with nothing plugged a write still
// fails, sends nothing and takes no virtual time.
TEST_F(Transport, AClosedLinkOrAMissingInterfaceSendsNothingAndFails) {
  FeatureReport feature = {0x07, 0xFD};
  ReportPayload payload{};
  EXPECT_FALSE(m_link.WriteReport(Report(0x88))) << "nothing opened yet";
  EXPECT_FALSE(m_link.WriteStreamReport(Report(0xF1)));
  EXPECT_FALSE(m_link.WritePayload(payload));
  EXPECT_FALSE(m_link.SendFeature(feature));
  EXPECT_FALSE(m_link.SendFeatureNow(feature));
  EXPECT_EQ(m_link.GetFeatureReply(feature), -1);

  Reopen();  // open, but no keyboard plugged
  EXPECT_TRUE(m_link.IsOpen());
  EXPECT_FALSE(m_link.WriteReport(Report(0x88)));
  EXPECT_EQ(m_clock.NowMicroseconds(), 0) << "no pause without an interface";
  EXPECT_TRUE(m_keyboard.Frames().empty());
}

// The write budget is how many writes the keyboard accepts before refusing. A refused write is
// retried once: a failed report costs 10 ms of virtual time, a failed payload 32 ms, and a write
// accepted at once costs none.
TEST_F(Transport, WritesAreRetriedOnceAfterTheirPause) {
  PlugAndOpen(0x0201);
  const struct {
    const char* name;
    int budget;  // accepted writes before failing
    std::function<bool(DeviceLink&)> write;
    bool result;
    std::vector<std::string> kinds;  // recorded frames, "!" = refused
    int elapsedMs;
  } cases[] = {
      {"report, first write fails", 0, [](DeviceLink& l) { return l.WriteReport(Report(0x88)); }, false,
       {"out!", "out!"}, 10},
      {"payload, both fail", 0, [](DeviceLink& l) { return l.WritePayload(ReportPayload{}); }, false, {"out!", "out!"}, 32},
      {"report, fine", -1, [](DeviceLink& l) { return l.WriteReport(Report(0x88)); }, true, {"out"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_keyboard.ClearFrames();
    m_keyboard.SetWriteBudget(c.budget);
    const int64_t before = m_clock.NowMicroseconds();
    EXPECT_EQ(c.write(m_link), c.result);
    std::vector<std::string> kinds;
    for (const auto& frame : m_keyboard.Frames()) kinds.push_back(frame.accepted ? "out" : "out!");
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ((m_clock.NowMicroseconds() - before) / 1000, c.elapsedMs);
  }
}

// Model 100's catalogue entry gives the link a stream interface, number 3 in the recorded frames.
TEST_F(Transport, TheStreamReportsItsRealResult) {
  PlugAndOpen(0x0100);
  ASSERT_TRUE(m_link.HasStreamInterface());
  EXPECT_TRUE(m_link.WriteStreamReport(Report(0xF1)));
  m_keyboard.SetWriteBudget(0);
  EXPECT_FALSE(m_link.WriteStreamReport(Report(0xF1))) << "a vanished keyboard's stream is not reported as written";
  const auto frames = m_keyboard.Frames();
  // Three frames for the two calls: the accepted write, then the frames of the refused one.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].interfaceNumber, 3);
}

TEST_F(Transport, ReportsArePaddedToLongerInterfacesAndNeverCut) {
  // Interface report lengths 0, 33, 65 and 80: a frame is never shorter than the 65-byte report,
  // so byte 64 always arrives, and an 80-byte interface gets zeros after it up to byte 79.
  for (size_t length : {size_t{0}, size_t{33}, size_t{65}, size_t{80}}) {
    m_keyboard.SetOutputReportLength(length);
    PlugAndOpen(0x0201);
    OutputReport report = Report(0x89);
    report[64] = 0xEE;
    ASSERT_TRUE(m_link.WriteReport(report));
    const auto frames = m_keyboard.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes.size(), std::max<size_t>(length, 65)) << length;
    EXPECT_EQ(frames[0].bytes[64], 0xEE);
    if (length > 65) {
      EXPECT_EQ(frames[0].bytes[79], 0x00);
    }
    // Unplugged so the next pass can plug it again with the new length.
    m_keyboard.Unplug(kVendor, 0x0201);
  }
}

// Each failing feature call sends exactly one frame; only SendFeature waits, 16 ms, and the
// command interface keeps a non-empty last error.
TEST_F(Transport, FeatureRequestsAreNeverRepeatedAndRecordTheirError) {
  PlugAndOpen(0x0201);
  m_keyboard.SetFeatureRequestsFail(true);
  FeatureReport report = {0x07, 0xFD};
  EXPECT_FALSE(m_link.SendFeature(report));
  EXPECT_FALSE(m_link.SendFeatureNow(report));
  EXPECT_EQ(m_link.GetFeatureReply(report), -1);
  EXPECT_EQ(m_keyboard.Frames().size(), 3u);
  EXPECT_EQ(m_clock.NowMicroseconds() - m_start, 16000) << "only SendFeature pauses";
  ASSERT_NE(m_link.GetCommandInterface(), nullptr);
  EXPECT_FALSE(m_link.GetCommandInterface()->LastError().empty());

  m_keyboard.SetFeatureRequestsFail(false);
  // A zero-length reply returns 0 and leaves the caller's buffer untouched.
  m_keyboard.SetReplyLength(0);
  report = {0x07, 0xFD, 0x11};
  EXPECT_EQ(m_link.GetFeatureReply(report), 0);
  EXPECT_EQ(report[2], 0x11) << "an empty reply leaves the buffer as it was";
}
