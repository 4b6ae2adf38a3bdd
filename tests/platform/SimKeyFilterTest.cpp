/*
 * Drives the simulated key filter with the same request codes as the real device and checks what
 * it records and answers. A filter must be opened before any request is delivered. A loaded table
 * lists key codes whose events are withheld and queued for readers, while other keys pass through
 * to an observer. Reads block on another thread until an event is queued, reads are cancelled, or
 * the filter is closed.
 */
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <vector>

#include "platform/KeyFilterDevice.h"
#include "platform/sim/SimKeyFilter.h"

using platform::sim::SimKeyFilter;

namespace {

// Builds a 1024-byte table of four-byte entries: each code is stored low byte first in two bytes,
// followed by the fixed bytes 7 and 2, and the rest stays zero. For {4, 0x1234} the first eight
// bytes are 04 00 07 02 34 12 07 02.
std::array<uint8_t, 1024> Table(std::initializer_list<int> codes) {
  std::array<uint8_t, 1024> table{};
  size_t at = 0;
  for (int code : codes) {
    table[at] = static_cast<uint8_t>(code & 0xFF);
    table[at + 1] = static_cast<uint8_t>(code >> 8);
    table[at + 2] = 7;
    table[at + 3] = 2;
    at += 4;
  }
  return table;
}

bool Load(SimKeyFilter& filter, std::initializer_list<int> codes) {
  const auto table = Table(codes);
  return filter.Request(platform::kFilterLoadTable, table, {});
}

// Reads one event on another thread.
std::future<std::pair<bool, platform::FilterKeyEvent>> ReadAsync(SimKeyFilter& filter) {
  // The filter is captured by reference, so it must outlive the future; the 4-byte buffer is the
  // size a successful read is given below, while the 3-byte case is refused.
  return std::async(std::launch::async, [&filter] {
    std::array<uint8_t, 4> bytes{};
    const bool read = filter.Request(platform::kFilterReadKeyEvent, {}, bytes);
    return std::make_pair(read, platform::DecodeKeyEvent(bytes));
  });
}

}  // namespace

TEST(SimKeyFilter, TakesTheRequestsOfTheRealFilterAndRecordsThem) {
  SimKeyFilter filter;
  const auto table = Table({4, 0x1234});
  // A zeroed 256-byte table is delivered and leaves no codes, while a 1020-byte table is refused.
  const std::vector<uint8_t> clear(256, 0), shortTable(1020, 0);
  std::array<uint8_t, 4> event{};
  std::array<uint8_t, 3> shortEvent{};
  const struct {
    const char* name;
    uint32_t code;
    std::span<const uint8_t> input;
    std::span<uint8_t> output;
    bool delivered;
  } cases[] = {
      {"load", platform::kFilterLoadTable, table, {}, true},
      {"clear", platform::kFilterLoadTable, clear, {}, true},
      {"table of another size", platform::kFilterLoadTable, shortTable, {}, false},
      {"first start", platform::kFilterFirstStart, {}, {}, true},
      {"second start", platform::kFilterSecondStart, {}, {}, true},
      {"read into a short buffer", platform::kFilterReadKeyEvent, {}, shortEvent, false},
      {"unknown request", 0x220000, {}, event, false},
  };
  for (const auto& c : cases) {
    // Every request fails while closed, yet each one is still recorded, so Requests ends up
    // holding the case list twice.
    EXPECT_FALSE(filter.Request(c.code, c.input, c.output)) << c.name << " while closed";
  }
  ASSERT_TRUE(filter.Open());
  for (const auto& c : cases) EXPECT_EQ(filter.Request(c.code, c.input, c.output), c.delivered) << c.name;

  const auto requests = filter.Requests();
  ASSERT_EQ(requests.size(), 2 * std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    const auto& c = cases[i % std::size(cases)];
    // Each record keeps the code and a copy of the input bytes, refused requests included, in call
    // order.
    EXPECT_EQ(requests[i], (SimKeyFilter::SentRequest{c.code, {c.input.begin(), c.input.end()}})) << c.name;
  }
  // The refused 1020-byte table also left the cleared table in place.
  EXPECT_TRUE(filter.TableCodes().empty()) << "the clear came after the load";
  Load(filter, {4, 0x1234});
  EXPECT_EQ(filter.TableCodes(), (std::vector<int>{4, 0x1234}));
}

TEST(SimKeyFilter, AReleaseTakesTheWayItsPressTook) {
  SimKeyFilter filter;
  std::vector<SimKeyFilter::PassedKey> observed;
  filter.SetPassThroughObserver([&](int keyCode, bool pressed) { observed.push_back({keyCode, pressed}); });
  ASSERT_TRUE(filter.Open());
  const struct {
    std::vector<int> table;  // loaded before the key
    int key;
    bool pressed, withheld;
  } steps[] = {
      {{4}, 4, true, true},
      {{}, 4, true, true},    // a repeat of a held key keeps its way
      {{}, 4, false, true},   // released after the table was cleared
      {{}, 5, true, false},
      {{5}, 5, false, false},  // released after the key was listed
      {{5}, 5, true, true},
      {{5}, 6, false, false},  // a release without a press goes by the table
      {{6}, 6, false, true},
  };
  // Each step loads a table first. A key's way is fixed by its press, so a repeat or release of a
  // withheld key stays withheld whatever the table now says. A release with no recorded press
  // follows the current table.
  for (const auto& s : steps) {
    std::array<uint8_t, 1024> table{};
    // Only the low byte of each code and the fourth byte, 2, are written; every code here fits in
    // one byte.
    for (size_t i = 0; i < s.table.size(); ++i) table[4 * i] = static_cast<uint8_t>(s.table[i]), table[4 * i + 3] = 2;
    ASSERT_TRUE(filter.Request(platform::kFilterLoadTable, table, {}));
    EXPECT_EQ(filter.PressKey(s.key, s.pressed), s.withheld) << "key " << s.key << (s.pressed ? " down" : " up");
  }
  const std::vector<SimKeyFilter::PassedKey> passed = {{5, true}, {5, false}, {6, false}};
  EXPECT_EQ(filter.PassedKeys(), passed);
  EXPECT_EQ(observed, passed);
  // Five steps were withheld, and each withheld event is queued for readers.
  EXPECT_EQ(filter.QueuedEvents(), 5u);
}

TEST(SimKeyFilter, AReadWaitsForAnEventOrForCancelling) {
  SimKeyFilter filter;
  ASSERT_TRUE(filter.Open());
  ASSERT_TRUE(Load(filter, {0x1234}));

  auto read = ReadAsync(filter);
  ASSERT_TRUE(filter.WaitUntilDrained()) << "the reader waits";
  filter.PressKey(0x1234, true);
  EXPECT_EQ(read.get(), std::make_pair(true, platform::FilterKeyEvent{0x1234, 1, true}));

  read = ReadAsync(filter);
  ASSERT_TRUE(filter.WaitUntilDrained());
  // Cancelling ends the blocked read with false.
  filter.CancelReads(true);
  EXPECT_FALSE(read.get().first);
  // While cancelled a read ends at once; events are kept for later.
  filter.PressKey(0x1234, false);
  EXPECT_FALSE(ReadAsync(filter).get().first);
  filter.CancelReads(false);
  EXPECT_EQ(ReadAsync(filter).get(), std::make_pair(true, platform::FilterKeyEvent{0x1234, 1, false}));

  // Closing ends a waiting read and lets go of the keys.
  read = ReadAsync(filter);
  ASSERT_TRUE(filter.WaitUntilDrained());
  filter.Close();
  EXPECT_FALSE(read.get().first);
  EXPECT_TRUE(filter.TableCodes().empty());
  // After Close the table is empty, so the key is no longer withheld.
  EXPECT_FALSE(filter.PressKey(0x1234, true));
}

TEST(SimKeyFilter, OpenFailsWithTheGivenText) {
  SimKeyFilter filter;
  // The text set here makes Open fail and becomes LastError; setting it back to empty lets the
  // next Open succeed and clear LastError.
  filter.SetOpenError("no access to /dev/input/event3");
  EXPECT_FALSE(filter.Open());
  EXPECT_EQ(filter.LastError(), "no access to /dev/input/event3");
  // The failed Open left the filter closed, so no key is withheld.
  EXPECT_FALSE(filter.PressKey(4, true));
  filter.SetOpenError("");
  EXPECT_TRUE(filter.Open());
  EXPECT_EQ(filter.LastError(), "");
}
