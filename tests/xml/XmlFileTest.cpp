/*
 * Tests XmlDocument file loading and saving by writing raw bytes into a temporary folder and
 * checking the UTF-8 text, byte-order-mark flags and log entries that come back. LoadBytes, Utf16
 * and Declared build the inputs for table-driven tests, where each case names itself in failure
 * messages. The tests rely on a fixed order of calls: LoadFile or SetDocument fills the text and
 * log but parses nothing, so ParseDocument must run before FindElement or GetAttribute. Saving is
 * checked for byte-exact round trips, lossy legacy encodings, error reporting, leftover files,
 * permissions and symbolic links.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "xml/XmlDocument.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// One load's outcome: LoadFile's return value, the resulting text, the log it wrote and the mark
// flags it reported.
struct Loaded {
  bool ok = false;
  std::string text;
  std::string log;
  uint32_t flags = 0;
};

// Each call overwrites the same in.xml, so every case in a loop reuses one file in the shared
// folder.
Loaded LoadBytes(const TempDir& dir, const std::string& bytes) {
  const std::string path = dir.Write("in.xml", bytes);
  XmlDocument doc;
  Loaded loaded;
  loaded.ok = doc.LoadFile(path, &loaded.log, &loaded.flags);
  loaded.text = doc.GetDocument();
  // The flags reported through the pointer must match what the document itself keeps after the
  // load.
  EXPECT_EQ(loaded.flags, doc.GetFileFlags());
  return loaded;
}

// Encodes UTF-8 as UTF-16 bytes with no mark; for example é (C3 A9) decodes to 0xE9 and becomes E9
// 00 little-endian or 00 E9 big-endian.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // Enough of a decoder for the well-formed literals of these tests.
    const auto b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The lead byte keeps 0x7F >> n of its bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
    // for four-byte sequences.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    std::vector<char16_t> units;
    // Characters above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600, giving
    // 0xD83D from its upper bits and 0xDE00 from its low ten.
    if (cp >= 0x10000) {
      units = {static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<char16_t>(cp)};
    }
    for (const char16_t u : units) {
      const char hi = static_cast<char>(u >> 8);
      const char lo = static_cast<char>(u & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
  }
  return out;
}

// The expected text repeats the declaration unchanged, so these cases also check that the loader
// never rewrites the declared encoding name.
std::string Declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><r>" + body + "</r>";
}

// Every source encoding must come out as the same UTF-8, with flags set only by a mark and no loss
// logged.
TEST(XmlFileLoading, EncodingsAllArriveAsTheSameUtf8Text) {
  const std::string text = "<r a=\"é\">中 😀</r>";
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    uint32_t flags;
  };
  const std::vector<Case> cases = {
      {"UTF-8 without mark", text, text, 0},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + text, text, XmlDocument::kUtf8Bom},
      {"UTF-16LE with mark", "\xFF\xFE" + Utf16(text, false), text, XmlDocument::kUtf16LeBom},
      {"UTF-16BE with mark", "\xFE\xFF" + Utf16(text, true), text, XmlDocument::kUtf16BeBom},
      {"mark wins over declaration", "\xEF\xBB\xBF" + Declared("windows-1252", "é"), Declared("windows-1252", "é"),
       XmlDocument::kUtf8Bom},
      {"ISO-8859-1", Declared("ISO-8859-1", "\xE9\xFF"), Declared("ISO-8859-1", "éÿ"), 0},
      {"names ignore case", Declared("Iso-8859-1", "\xE9"), Declared("Iso-8859-1", "é"), 0},
      {"windows-1252", Declared("windows-1252", "\x80\x93q\x94"), Declared("windows-1252", "€“q”"), 0},
      {"Shift_JIS as Windows reads it", Declared("Shift_JIS", "\x82\xA0\x5C"), Declared("Shift_JIS", "あ\\"), 0},
      {"GB2312", Declared("GB2312", "\xD6\xD0\xCE\xC4"), Declared("GB2312", "中文"), 0},
      {"Big5", Declared("big5", "\xA4\xA4"), Declared("big5", "中"), 0},
      {"KOI8-R", Declared("koi8-r", "\xF0\xD2\xC9"), Declared("koi8-r", "При"), 0},
      {"HTML meta charset",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
       "<body>\xCF\xF0\xE8</body></html>",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head>"
       "<body>При</body></html>",
       0},
  };
  // One folder serves all cases, since LoadBytes overwrites its file each time.
  TempDir dir;
  for (const Case& c : cases) {
    const Loaded loaded = LoadBytes(dir, c.bytes);
    EXPECT_TRUE(loaded.ok) << c.what;
    // The log is printed on a mismatch, as it tells which encoding the loader chose.
    EXPECT_EQ(loaded.text, c.text) << c.what << ": " << loaded.log;
    EXPECT_EQ(loaded.flags, c.flags) << c.what;
    EXPECT_EQ(loaded.log.find("conversion_loss"), std::string::npos) << c.what << ": " << loaded.log;
  }
}

// Damage never fails a load: bad bytes become U+FFFD, NULs are dropped and each repair leaves a
// log entry.
TEST(XmlFileLoading, DamagedBytesBecomeReplacementsAndAreLogged) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    std::string logged;
  };
  // The NUL cases pass explicit lengths because a literal with embedded NULs would otherwise end
  // at the first one. Unmarked UTF-16 is read byte by byte, so the 43 ASCII characters leave 43
  // zero bytes to remove. A UTF-16 NUL unit counts once, not as two bytes.
  const std::vector<Case> cases = {
      {"invalid UTF-8", "<r>\xFF\xC3</r>", "<r>\uFFFD\uFFFD</r>", "<conversion_loss encoding=\"UTF-8\" count=\"2\"/>"},
      {"unknown encoding read as UTF-8", Declared("x-nonsense", "\xE9"), Declared("x-nonsense", "\uFFFD"),
       "<conversion_loss encoding=\"x-nonsense\" msg="},
      {"unconvertible byte", Declared("Shift_JIS", "\xA0"), Declared("Shift_JIS", "\uFFFD"),
       "<conversion_loss encoding=\"Shift_JIS\" count=\"1\"/>"},
      {"NUL bytes removed", std::string("<r>a\0b\0</r>", 11), "<r>ab</r>", "<nulls_removed count=\"2\"/>"},
      {"UTF-16 without mark: its NULs removed", Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", false),
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>", "<nulls_removed count=\"43\"/>"},
      {"UTF-16 ending inside a unit", "\xFF\xFE" + Utf16("<r/>", false) + "x", "<r/>\uFFFD",
       "<truncation_error encoding=\"UTF-16LE\" length=\"1\"/>"},
      {"UTF-16 lone surrogate", "\xFF\xFE" + Utf16("<r>", false) + std::string("\x00\xD8", 2) + Utf16("</r>", false),
       "<r>\uFFFD</r>", "<conversion_loss encoding=\"UTF-16LE\" count=\"1\"/>"},
      {"UTF-16 NUL units removed", "\xFF\xFE" + Utf16("<r>", false) + std::string(2, '\0') + Utf16("</r>", false),
       "<r></r>", "<nulls_removed count=\"1\"/>"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const Loaded loaded = LoadBytes(dir, c.bytes);
    EXPECT_TRUE(loaded.ok) << c.what;
    EXPECT_EQ(loaded.text, c.text) << c.what;
    // Whatever the damage, the text handed back is valid UTF-8.
    EXPECT_TRUE(Utf8IsValid(loaded.text)) << c.what;
    // The expected entry is searched for, not compared whole, because the log also holds the other
    // steps of the load.
    EXPECT_NE(loaded.log.find(c.logged), std::string::npos) << c.what << ": " << loaded.log;
  }
}

// The declared name ANSI resolves through LC_ALL; the braces limit each setting to one load.
TEST(XmlFileLoading, AnsiIsTheEncodingOfTheUsersLocale) {
  TempDir dir;
  const std::string bytes = Declared("ANSI", "\xC3\xA9");
  {
    ScopedEnv locale("LC_ALL", "C.UTF-8");
    EXPECT_EQ(LoadBytes(dir, bytes).text, Declared("ANSI", "é"));
  }
  {
    ScopedEnv locale("LC_ALL", "C");  // plain ASCII
    const Loaded loaded = LoadBytes(dir, bytes);
    // Under the C locale both bytes lie outside ASCII, so each becomes a replacement and the loss
    // count is 2.
    EXPECT_EQ(loaded.text, Declared("ANSI", "\uFFFD\uFFFD"));
    EXPECT_NE(loaded.log.find("<conversion_loss encoding=\"ANSI\" count=\"2\"/>"), std::string::npos) << loaded.log;
  }
}

// The whole log is compared exactly here, for a big-endian marked file holding ten UTF-16 units,
// twenty bytes after the mark.
TEST(XmlFileLoading, LogTellsTheWholeStoryOfALoad) {
  TempDir dir;
  const std::string bytes = "\xFE\xFF" + Utf16("<r><a></r>", true);
  const std::string path = dir.Write("in.xml", bytes);
  XmlDocument doc;
  std::string log;
  // Flags passed in are not read on load: both bits are overwritten by the mark actually found.
  uint32_t flags = XmlDocument::kUtf8Bom | XmlDocument::kAppending;  // both replaced
  ASSERT_TRUE(doc.LoadFile(path, &log, &flags));
  EXPECT_EQ(flags, XmlDocument::kUtf16BeBom);
  EXPECT_EQ(log,
            "<bom encoding=\"UTF-16BE\"/><read encoding=\"UTF-16BE\" length=\"10\"/><endian_swap/>"
            "<converted_from encoding=\"UTF-16BE\" length=\"20\"/>");
  // LoadFile only converts text; nothing is found until ParseDocument runs.
  EXPECT_FALSE(doc.FindElement("r")) << "not parsed yet";
  EXPECT_FALSE(doc.ParseDocument());
  // The result log keeps the load entries and appends the parse error; offset 3 is where the
  // unclosed a tag starts in the text.
  EXPECT_EQ(doc.GetResultLog(), log + "<unended_start_tag tagname=\"a\" offset=\"3\"/>");
}

// A failed load clears the earlier document and zeroes the flags instead of keeping stale state.
TEST(XmlFileLoading, MissingFileFailsAndEmptiesTheDocument) {
  TempDir dir;
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<old/>"));
  std::string log;
  uint32_t flags = XmlDocument::kUtf16LeBom;
  EXPECT_FALSE(doc.LoadFile(dir.File("missing.xml"), &log, &flags));
  EXPECT_EQ(log, "<file_error msg=\"No such file or directory\" n=\"2\"/>");
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(doc.GetDocument(), "");
  EXPECT_FALSE(doc.FindElement("old"));
  // Null log and flag pointers are accepted, and the error still reaches GetResultLog.
  EXPECT_FALSE(doc.LoadFile(dir.Path(), nullptr, nullptr)) << "a folder is no file";
  EXPECT_NE(doc.GetResultLog().find("<file_error msg=\"Is a directory\" n=\"21\"/>"), std::string::npos);
}

TEST(XmlFileSaving, EveryMarkRoundTrips) {
  // The line breaks and entities must survive byte for byte, since the unmarked case compares the
  // whole file.
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"é &amp; &quot;\">中 😀</r>\r\n";
  struct Case {
    uint32_t flags;
    std::string fileStart;
  };
  // Expected file starts carry explicit lengths because the UTF-16 forms hold NUL bytes.
  const std::vector<Case> cases = {
      {0, "<?xml"},
      {XmlDocument::kUtf8Bom, "\xEF\xBB\xBF<?xml"},
      {XmlDocument::kUtf16LeBom, std::string("\xFF\xFE<\0?\0", 6)},
      {XmlDocument::kUtf16BeBom, std::string("\xFE\xFF\0<\0?", 6)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(text.c_str()));
    uint32_t flags = c.flags;
    std::string log;
    ASSERT_TRUE(doc.SaveFile(dir.File("out.xml"), &log, &flags)) << log;
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(doc.GetFileFlags(), c.flags) << "no mode bit left behind";
    const std::string bytes = dir.Read("out.xml");
    EXPECT_TRUE(bytes.starts_with(c.fileStart)) << c.flags;
    EXPECT_NE(log.find("<write encoding=\"UTF-"), std::string::npos) << log;
    // The logged length equals the file size in bytes, mark included.
    EXPECT_NE(log.find("length=\"" + std::to_string(bytes.size()) + "\"/>"), std::string::npos) << log;
    if (c.flags == 0) {
      EXPECT_EQ(bytes, text);
    }

    XmlDocument loaded;
    uint32_t loadedFlags = 0;
    // Reloading must recover both the identical text and the same mark.
    ASSERT_TRUE(loaded.LoadFile(dir.File("out.xml"), nullptr, &loadedFlags));
    EXPECT_EQ(loaded.GetDocument(), text) << c.flags;
    EXPECT_EQ(loadedFlags, c.flags);
    ASSERT_TRUE(loaded.ParseDocument());
    ASSERT_TRUE(loaded.FindElement("r"));
    // The stored entities decode back to the literal characters.
    EXPECT_EQ(loaded.GetAttribute("a"), "é & \"");
  }
}

// With no flags pointer and no mark, the text is written in its declared encoding.
TEST(XmlFileSaving, WithoutMarkTheDeclaredEncodingIsWritten) {
  TempDir dir;
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument(Declared("windows-1252", "é€中").c_str()));
  std::string log;
  ASSERT_TRUE(doc.SaveFile(dir.File("out.xml"), &log, nullptr));
  // The character windows-1252 cannot hold is written as '?' and counted once as lost; reloading
  // yields that '?', not the original.
  EXPECT_EQ(dir.Read("out.xml"), Declared("windows-1252", "\xE9\x80?"));
  EXPECT_NE(log.find("<conversion_loss encoding=\"windows-1252\" count=\"1\"/>"), std::string::npos) << log;

  XmlDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(dir.File("out.xml"), nullptr, nullptr));
  EXPECT_EQ(loaded.GetDocument(), Declared("windows-1252", "é€?"));
}

// Passing null flags keeps the mark found at load, so an edited file is saved in its original
// form.
TEST(XmlFileSaving, LoadedMarkIsKeptWhenTheCallerPassesNoFlags) {
  TempDir dir;
  const std::string path = dir.Write("in.xml", "\xFF\xFE" + Utf16("<r/>", false));
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadFile(path, nullptr, nullptr));
  ASSERT_TRUE(doc.ParseDocument());
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.SetAttribute("k", "v"));
  ASSERT_TRUE(doc.SaveFile(path, nullptr, nullptr));
  EXPECT_EQ(ReadWholeFile(path), "\xFF\xFE" + Utf16("<r k=\"v\"/>", false));
  // A document built anew starts without one.
  ASSERT_TRUE(doc.SetDocument("<r/>"));
  ASSERT_TRUE(doc.SaveFile(path, nullptr, nullptr));
  // SetDocument resets the flags, so the rewritten file is plain UTF-8 with no mark.
  EXPECT_EQ(ReadWholeFile(path), "<r/>");
}

// Three failing targets: a folder, a path whose parents do not exist, and an empty path.
TEST(XmlFileSaving, FailedSaveReportsAndLeavesNothingBehind) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const std::string existing = dir.Write("keep.xml", "<old/>");
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<new/>"));
  std::string log;
  uint32_t flags = 0;
  EXPECT_FALSE(doc.SaveFile(dir.File("folder"), &log, &flags));
  EXPECT_NE(log.find("<file_error msg=\"Is a directory\" n=\"21\"/>"), std::string::npos) << log;
  EXPECT_FALSE(doc.SaveFile(dir.File("no/such/folder/x.xml"), &log, &flags));
  EXPECT_NE(log.find("<file_error msg=\"No such file or directory\" n=\"2\"/>"), std::string::npos) << log;
  EXPECT_FALSE(doc.SaveFile("", &log, &flags));
  // A failed save leaves the flags at 0.
  EXPECT_EQ(flags, 0u);

  ASSERT_TRUE(doc.SaveFile(existing, nullptr, nullptr));
  EXPECT_EQ(ReadWholeFile(existing), "<new/>");
  std::vector<std::string> names;
  // Only the two entries created above may remain, so a save must leave no temporary file after
  // success or failure.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "keep.xml"})) << "no temporary file left";
}

// Saving through a symbolic link writes the target, leaves the link in place and keeps the
// target's 0640 mode.
TEST(XmlFileSaving, ReplacingKeepsPermissionsAndFollowsLinks) {
  TempDir dir;
  const std::string real = dir.Write("real.xml", "<old/>");
  std::filesystem::permissions(real, std::filesystem::perms(0640));
  std::filesystem::create_symlink(real, dir.File("link.xml"));
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<new/>"));
  ASSERT_TRUE(doc.SaveFile(dir.File("link.xml"), nullptr, nullptr));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xml")));
  EXPECT_EQ(ReadWholeFile(real), "<new/>");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all, std::filesystem::perms(0640));
}

}  // namespace
