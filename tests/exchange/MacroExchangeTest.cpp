/*
 * Tests export and import of single macros as XML files: the exact bytes written, round trips into
 * a second store, the limits a parsed file must keep, and that a refused or failed import leaves
 * the store as it was. ExportMacro reads one macro and its lines from a DataStore and writes the
 * file; ImportMacro parses and checks it, then stores a new macro named after the file.
 * ParseMacroFile is also called alone to test name limits. The ExchangeTest base supplies m_store
 * and an empty m_other in the same folder.
 */
#include <string>
#include <vector>

#include "exchange/ExchangeTestSupport.h"
#include "macros/MacroExchange.h"

namespace {

// Every exported file starts with this declaration; lines end in CRLF.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// record_id keeps its default, so these compare equal to stored lines once LinesOf has zeroed
// theirs.
MacroRecord Line(int macroId, int index, int type, int value, int delay, const std::string& desc) {
  MacroRecord record;
  record.macro_id = macroId;
  record.record_index = index;
  record.type = type;
  record.value = value;
  record.delay_time = delay;
  record.desc = desc;
  return record;
}

// record_id is assigned by the store, so it is zeroed to compare lines by content only.
std::vector<MacroRecord> LinesOf(DataStore& store, int macroId) {
  std::vector<MacroRecord> lines;
  store.GetMacroRecords(macroId, lines);
  for (MacroRecord& line : lines) line.record_id = 0;
  return lines;
}

// Replaces only the first occurrence; if the pattern is absent the test fails and the text comes
// back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A two-line macro with play count 2, delay mode 3 and delay 40; each broken-file case below edits
// this text once.
std::string ValidFile() {
  return std::string(kDecl) +
         "<macro>\r\n<macroinfo name=\"inside\" times=\"2\" type=\"3\" delaytime=\"40\"/>\r\n<macroitems>\r\n"
         "<item desc=\"Ctrl\" type=\"2\" value=\"162\" delay_time=\"15\"/>\r\n"
         "<item desc=\"Ctrl\" type=\"3\" value=\"162\" delay_time=\"0\"/>\r\n"
         "</macroitems>\r\n</macro>\r\n";
}

class MacroExchangeTest : public ExchangeTest {};

// The name's <, >, & and ' must be escaped; a macro made with AddMacro alone is written with times
// 1, type 1, delaytime 0 and a self-closed macroitems.
TEST_F(MacroExchangeTest, Export_WritesTheExactFile) {
  const int macro = m_store.AddMacroFull({0, "a<b> & 'c'", 0, 2, 3, 40});
  ASSERT_TRUE(m_store.AddMacroRecords({Line(macro, 0, 2, 162, 15, "Ctrl"), Line(macro, 1, 3, 162, 0, "Ctrl")}));
  const int empty = m_store.AddMacro("empty");

  const struct {
    int id;
    std::string expected;
  } cases[] = {
      {macro, std::string(kDecl) +
                  "<macro>\r\n"
                  "<macroinfo name=\"a&lt;b&gt; &amp; &apos;c&apos;\" times=\"2\" type=\"3\" delaytime=\"40\"/>\r\n"
                  "<macroitems>\r\n"
                  "<item desc=\"Ctrl\" type=\"2\" value=\"162\" delay_time=\"15\"/>\r\n"
                  "<item desc=\"Ctrl\" type=\"3\" value=\"162\" delay_time=\"0\"/>\r\n"
                  "</macroitems>\r\n"
                  "</macro>\r\n"},
      {empty, std::string(kDecl) +
                  "<macro>\r\n<macroinfo name=\"empty\" times=\"1\" type=\"1\" delaytime=\"0\"/>\r\n"
                  "<macroitems/>\r\n</macro>\r\n"},
  };
  for (const auto& c : cases) {
    const std::string path = m_dir.File("m" + std::to_string(c.id) + ".xml");
    const ExchangeResult result = ExportMacro(m_store, c.id, path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ReadWholeFile(path), c.expected);
  }
  // An unknown id, a closed store and a path in a folder that does not exist each fail.
  EXPECT_FALSE(ExportMacro(m_store, 99, m_dir.File("none.xml")).ok);
  DataStore closed;
  EXPECT_FALSE(ExportMacro(closed, macro, m_dir.File("none.xml")).ok);
  EXPECT_FALSE(ExportMacro(m_store, macro, m_dir.Path() + "/missing/m.xml").ok);
}

// Extreme values must survive: play count 99, delays of 3600000 ms, a description with quotes,
// ampersand and angle brackets, an empty one and a non-ASCII one. The imported name is the file
// name up to its first dot, so combo.v2.xml gives combo.
TEST_F(MacroExchangeTest, RoundTrip_KeepsEveryFieldAndNamesTheMacroAfterTheFile) {
  const int macro = m_store.AddMacroFull({0, "original", 0, 99, 2, 3600000});
  const std::vector<MacroRecord> lines = {Line(macro, 0, 2, 0xA0, 3600000, "Shift \"l\" & <r>"),
                                          Line(macro, 1, 1, 0, 0, ""), Line(macro, 2, 3, 255, 7, "Ä")};
  ASSERT_TRUE(m_store.AddMacroRecords(lines));
  const std::string path = m_dir.File("combo.v2.xml");
  ASSERT_TRUE(ExportMacro(m_store, macro, path).ok);

  const MacroImport imported = ImportMacro(m_other, path);
  ASSERT_TRUE(imported.result.ok) << imported.result.error;
  EXPECT_EQ(imported.name, "combo");
  Macro stored;
  ASSERT_TRUE(m_other.GetMacro(imported.macroId, stored));
  EXPECT_EQ(stored, (Macro{imported.macroId, "combo", 0, 99, 2, 3600000}));
  std::vector<MacroRecord> expected = lines;
  for (MacroRecord& line : expected) line.macro_id = imported.macroId;
  EXPECT_EQ(LinesOf(m_other, imported.macroId), expected);
}

// Import never reuses a macro: the same file twice gives two macros with different ids, both named
// combo, with lines in file order.
TEST_F(MacroExchangeTest, Import_TakesLinesInDocumentOrder_AndTwiceGivesTwoMacros) {
  const std::string path = m_dir.Write("combo.xml", ValidFile());
  const MacroImport first = ImportMacro(m_store, path);
  const MacroImport second = ImportMacro(m_store, path);
  ASSERT_TRUE(first.result.ok) << first.result.error;
  ASSERT_TRUE(second.result.ok) << second.result.error;
  EXPECT_NE(first.macroId, second.macroId);
  std::vector<Macro> macros;
  EXPECT_EQ(m_store.GetMacros(macros), 2);
  for (const Macro& m : macros) EXPECT_EQ(m.name, "combo");
  EXPECT_EQ(LinesOf(m_store, second.macroId),
            (std::vector<MacroRecord>{Line(second.macroId, 0, 2, 162, 15, "Ctrl"),
                                      Line(second.macroId, 1, 3, 162, 0, "Ctrl")}));
}

// Only a macroitems directly under macro is read; nested in macroinfo it is ignored and the import
// still succeeds with no lines.
TEST_F(MacroExchangeTest, Import_OfMacroitemsNestedInMacroinfo_StoresNoLines) {
  const std::string nested = std::string(kDecl) +
                             "<macro>\r\n<macroinfo name=\"x\" times=\"1\" type=\"1\" delaytime=\"0\">\r\n"
                             "<macroitems>\r\n<item desc=\"A\" type=\"2\" value=\"65\" delay_time=\"0\"/>\r\n"
                             "</macroitems>\r\n</macroinfo>\r\n</macro>\r\n";
  const MacroImport imported = ImportMacro(m_store, m_dir.Write("nested.xml", nested));
  ASSERT_TRUE(imported.result.ok) << imported.result.error;
  EXPECT_GT(imported.macroId, 0);
  EXPECT_TRUE(LinesOf(m_store, imported.macroId).empty());
}

TEST_F(MacroExchangeTest, Import_OfABrokenFile_IsRefusedAndChangesNothing) {
  const std::string valid = ValidFile();
  // 100001 items, one over the line limit.
  std::string tooMany = std::string(kDecl) + "<macro><macroinfo times=\"1\" type=\"1\" delaytime=\"0\"/><macroitems>";
  for (int i = 0; i <= 100000; ++i) tooMany += "<item type=\"2\" value=\"65\" delay_time=\"0\"/>";
  tooMany += "</macroitems></macro>";
  std::string manyElements = valid;
  // Reserves 110001 runs of four spaces before </macro>, then overwrites each with an empty x
  // element; the lengths match, so the string never shifts.
  manyElements.insert(manyElements.find("</macro>"), std::string(110001 * 4, ' '));
  for (size_t i = 0, at = manyElements.find("    "); i < 110001; ++i, at += 4) manyElements.replace(at, 4, "<x/>");
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"truncated", valid.substr(0, valid.size() - 20), "well-formed"},
      {"profile file", std::string(kDecl) + "<profile><keyitems/></profile>", "root"},
      {"no macroinfo", Replace(valid, "<macroinfo", "<macroinf0"), "no macroinfo"},
      {"missing play count", Replace(valid, " times=\"2\"", ""), "times is missing"},
      {"play count 100", Replace(valid, "times=\"2\"", "times=\"100\""), "outside 0..99"},
      {"delay mode -1", Replace(valid, "type=\"3\" delaytime", "type=\"-1\" delaytime"), "outside 0..3"},
      {"delay beyond an hour", Replace(valid, "delaytime=\"40\"", "delaytime=\"3600001\""), "outside"},
      {"negative line delay", Replace(valid, "delay_time=\"15\"", "delay_time=\"-1\""), "outside"},
      {"line type 4", Replace(valid, "type=\"2\"", "type=\"4\""), "outside 1..3"},
      {"hexadecimal value", Replace(valid, "value=\"162\"", "value=\"0xA2\""), "not a number"},
      {"control character", Replace(valid, "desc=\"Ctrl\"", "desc=\"C&#1;\""), "control character"},
      {"100 001 lines", tooMany, "more than 100000 macro lines"},
      {"110 001 elements", manyElements, "too many elements"},
  };
  // Snapshot of every table; it must still match after all cases, so a refused file wrote nothing.
  const Rows before = DumpTables(m_store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MacroImport imported = ImportMacro(m_store, m_dir.Write("broken.xml", c.text));
    EXPECT_FALSE(imported.result.ok);
    EXPECT_NE(imported.result.error.find(c.error), std::string::npos) << imported.result.error;
    EXPECT_EQ(imported.macroId, 0);
  }
  EXPECT_EQ(DumpTables(m_store), before);
}

// Names may have at most 1024 bytes, counted in bytes: 512 two-byte é is exactly 1024 and one more
// byte is refused. Invalid UTF-8, tab and DEL are refused; an empty name is accepted.
TEST(MacroFileTextLimits, NamesAreCheckedInBytesAfterUtf8Validation) {
  std::string e1024;
  for (int i = 0; i < 512; ++i) e1024 += "\xC3\xA9";  // é, two bytes each
  const struct {
    std::string name;
    bool accepted;
  } cases[] = {
      {std::string(1024, 'n'), true},  {std::string(1025, 'n'), false}, {e1024, true},
      {e1024 + "n", false},            {"bad \xC3\x28 byte", false},    {"tab\tinside", false},
      {"delete\x7F", false},           {"", true},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(kDecl) + "<macro><macroinfo name=\"" + c.name +
                             "\" times=\"1\" type=\"1\" delaytime=\"0\"/><macroitems/></macro>";
    MacroFile file;
    std::string error;
    EXPECT_EQ(ParseMacroFile(text, file, error), c.accepted) << c.name.size() << " bytes: " << error;
    if (c.accepted) {
      EXPECT_EQ(file.macro.name, c.name);
    }
  }
}

// Every line insert fails after the macro row is written, so the rollback must remove that row too
// and must not leave a transaction open.
TEST_F(MacroExchangeTest, Import_ThatFailsHalfWay_RollsTheMacroBack) {
  Exec(m_store, FailInsertsInto("t_macrorecord").c_str());
  const Rows before = DumpTables(m_store);
  const MacroImport imported = ImportMacro(m_store, m_dir.Write("combo.xml", ValidFile()));
  EXPECT_FALSE(imported.result.ok);
  EXPECT_EQ(DumpTables(m_store), before);
  EXPECT_FALSE(m_store.InTransaction());
}

}  // namespace
