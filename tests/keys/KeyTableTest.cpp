/*
 * Tests BuildKeyTable, which packs KeyAssignment rows into a 1024-byte table of 256 four-byte
 * entries. KeyTableRows gives the indices of the rows that received an entry, and
 * platform::KeyTableCodes reads the codes back from the bytes. Entries follow the rows' order, and
 * each one holds the key code in its first two bytes, low byte first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "keys/KeyTable.h"
#include "platform/KeyFilterDevice.h"

namespace {

// Every row has the same type and value, so entries differ only in their code bytes.
std::vector<KeyAssignment> Rows(std::initializer_list<int> codes) {
  std::vector<KeyAssignment> rows;
  for (int code : codes) {
    KeyAssignment row;
    row.key_code = code;
    row.macro_type = 2;
    row.macro_value = 5;
    rows.push_back(row);
  }
  return rows;
}

// The table's non-zero bytes as "entry: b0 b1 b2 b3".
std::vector<std::string> Entries(const std::array<uint8_t, 1024>& table) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < table.size(); at += 4) {
    // All-zero entries are treated as unused and left out of the listing.
    if (!table[at] && !table[at + 1] && !table[at + 2] && !table[at + 3]) continue;
    char line[48];
    // `at / 4` is the entry index, for example bytes 4 to 7 are entry 1.
    std::snprintf(line, sizeof line, "%zu: %02X %02X %02X %02X", at / 4, table[at], table[at + 1], table[at + 2],
                  table[at + 3]);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(BuildKeyTable, OneEntryPerAssignmentInTheOrderGiven) {
  const struct {
    const char* name;
    std::vector<KeyAssignment> rows;
    std::vector<std::string> entries;
  } cases[] = {
      {"no assignment", {}, {}},
      {"database order, not key order",
       Rows({0x29, 0x04, 0xAF}),
       {"0: 29 00 07 02", "1: 04 00 07 02", "2: AF 00 07 02"}},
      {"both bytes of a wide code", Rows({0x1234, 0xFFFF}), {"0: 34 12 07 02", "1: FF FF 07 02"}},
      {"codes no entry can name are skipped, not left as holes", Rows({0, 4, -3, 0x10000, 5}),
       {"0: 04 00 07 02", "1: 05 00 07 02"}},
      {"a second row of a key takes no second entry", Rows({4, 5, 4}), {"0: 04 00 07 02", "1: 05 00 07 02"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 shows that BuildKeyTable writes the count even when nothing is left out.
    int leftOut = -1;
    const auto table = BuildKeyTable(c.rows, &leftOut);
    EXPECT_EQ(Entries(table), c.entries);
    EXPECT_EQ(leftOut, 0);
    // The filter reads back exactly the codes that were given entries.
    std::vector<int> codes;
    // Codes that are invalid or repeated, such as 0, -3, 0x10000 or a second 4, have no index
    // here, so this list lines up with the table's entries.
    for (size_t at : KeyTableRows(c.rows)) codes.push_back(c.rows[at].key_code);
    EXPECT_EQ(platform::KeyTableCodes(table), codes);
  }
}

TEST(BuildKeyTable, RowsBeyondTheTablesRoomAreLeftOutAndCounted) {
  std::vector<KeyAssignment> rows(300);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].key_code = static_cast<int>(1 + i);
  int leftOut = 0;
  const auto table = BuildKeyTable(rows, &leftOut);
  // Keys 1 to 300 give 300 rows for 256 entries, so 44 are left out.
  EXPECT_EQ(leftOut, 44);
  const std::vector<int> codes = platform::KeyTableCodes(table);
  ASSERT_EQ(codes.size(), 256u);
  EXPECT_EQ(codes.front(), 1);
  EXPECT_EQ(codes.back(), 256) << "the first 256 rows, in order";
  EXPECT_EQ(KeyTableRows(rows).size(), 256u);
}
