/*
 * Tests the update package helpers: how archives, programs and addresses are named, the SHA-256 of
 * a file, fetching and unpacking a package from a local HTTP server, and starting the unpacked
 * program. The fixture builds a zip whose shell-script program writes a marker file, serves it at
 * /up/ through LocalHttpServer, and fetches it into data/temp under a temporary root. Each case
 * resets the temp folder and sets the routes again before it fetches. Whether the marker file
 * appears shows whether a program really ran.
 */
#include "update/UpdatePackage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <optional>

#include "LocalHttpServer.h"
#include "TlsServer.h"
#include "ZipWriter.h"
#include "support/TempDir.h"
#include "update/FileDigest.h"

namespace {

using namespace update_test;
namespace fs = std::filesystem;

TEST(UpdatePackageTest, NamesAndAddresses) {
  EXPECT_EQ(NamesOf(UpdateKind::kSoftware, "1.0.6").archive, "Keyboard-Software-1.0.6.zip");
  EXPECT_EQ(NamesOf(UpdateKind::kSoftware, "1.0.6").program, "Keyboard-Software-1.0.6");
  EXPECT_EQ(NamesOf(UpdateKind::kFirmwareTool, "106").archive, "FirmwareUpdateTool-106.zip");
  EXPECT_EQ(NamesOf(UpdateKind::kFirmwareTool, "106").program, "FirmwareUpdateTool-106");
  EXPECT_EQ(VersionAddress("http://host/up/"), "http://host/up/version");
  // However many slashes the base ends with, exactly one separator comes before the archive name.
  for (const char* base : {"http://host/up", "http://host/up/", "http://host/up//"}) {
    EXPECT_EQ(PackageAddress(base, "A.zip"), "http://host/up/A.zip") << base;
  }
  EXPECT_EQ(UpdateTempFolder("/home/u/.local/share/clavio/"), "/home/u/.local/share/clavio/temp");
}

TEST(UpdatePackageTest, Sha256OfFile_IsTheKnownDigest) {
  TempDir dir;
  EXPECT_EQ(Sha256OfFile(dir.Write("abc", "abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A missing file gives an empty digest, not an exception.
  EXPECT_EQ(Sha256OfFile(dir.File("missing")), "");
}

constexpr const char* kProgram = "Keyboard-Software-1.0.6";
constexpr const char* kArchive = "/up/Keyboard-Software-1.0.6.zip";

class FetchAndUnpackTest : public ::testing::Test {
 protected:
  FetchAndUnpackTest() { fs::create_directories(m_data); }

  // A package as the server holds it; its program writes `marker` when run.
  std::string Package(const std::string& programName) {
    // The marker path is in single quotes, so a path with spaces stays one argument to echo.
    const std::string script = "#!/bin/sh\necho started > '" + m_marker + "'\n";
    // Mode 0644: packages made on Windows carry no executable flag.
    EXPECT_TRUE(WriteZip(m_build.File("p.zip"), {{programName, script, S_IFREG | 0644}, {"notes.txt", "notes"}}));
    return ReadWholeFile(m_build.File("p.zip"));
  }

  PackageResult Fetch(const std::string& version = "1.0.6") {
    // The empty braces give no progress callback, and m_run stays true, so the fetch is never
    // cancelled.
    return FetchAndUnpack(m_server.Url("/up/"), UpdateKind::kSoftware, version, m_data, {}, m_run);
  }

  std::string Temp() const { return m_data + "/temp"; }

  TempDir m_root, m_build;
  const std::string m_data = m_root.File("data");
  const std::string m_marker = m_root.File("marker");
  // It starts with no routes, so every path answers 404 until a test sets one.
  LocalHttpServer m_server{{}};
  std::atomic<bool> m_run{true};
};

TEST_F(FetchAndUnpackTest, APackageIsStartedOnlyWhenItMatchesItsChecksum) {
  const std::string good = Package(kProgram);
  m_build.Write("good.zip", good);
  const std::string digest = Sha256OfFile(m_build.File("good.zip"));
  std::string upper = digest;
  // The checksum in capitals, with no file name after it, shows that the comparison ignores case
  // and needs no trailing name.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* what;
    std::string package;
    std::optional<std::string> checksum;  // none: the server has no .sha256
    bool ready;
  };
  const Case cases[] = {
      {"matching checksum", good, digest + "  Keyboard-Software-1.0.6.zip\n", true},
      {"matching checksum in capitals", good, upper, true},
      {"no checksum file", good, std::nullopt, true},
      {"wrong checksum", good, std::string(64, '0') + "\n", false},
      {"package without its program", Package("Other-Program"), std::nullopt, false},
      {"no package", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each case, so files left by the last case cannot make this one look unpacked.
    fs::remove_all(Temp());
    // An empty package means the archive path itself answers 404.
    m_server.Set(kArchive, c.package.empty() ? Status(404) : Body(c.package));
    m_server.Set(std::string(kArchive) + ".sha256", c.checksum ? Body(*c.checksum) : Status(404));

    const PackageResult result = Fetch();
    EXPECT_EQ(result.ready, c.ready) << result.error;
    EXPECT_EQ(result.error.empty(), c.ready) << result.error;
    // Whatever the outcome, neither the archive nor its .part download is left in the temp folder.
    EXPECT_FALSE(fs::exists(Temp() + "/Keyboard-Software-1.0.6.zip"));
    EXPECT_FALSE(fs::exists(Temp() + "/Keyboard-Software-1.0.6.zip.part"));
    if (c.ready) {
      EXPECT_EQ(result.program, Temp() + "/" + kProgram);
      EXPECT_EQ(ReadWholeFile(Temp() + "/notes.txt"), "notes");
    } else {
      EXPECT_TRUE(result.program.empty());
      // A wrong package is not even unpacked.
      if (c.checksum) {
        EXPECT_TRUE(fs::is_empty(Temp()));
      }
    }
  }
}

TEST_F(FetchAndUnpackTest, AVersionThatWouldLeaveTheFolderIsNotDownloaded) {
  // A path climb, a slash, an empty version and a newline are each refused before any download, so
  // the temp folder is never created.
  for (const char* version : {"../../x", "1.0/6", "", "1.0.6\n"}) {
    const PackageResult result = Fetch(version);
    EXPECT_FALSE(result.ready) << version;
    EXPECT_FALSE(result.error.empty()) << version;
  }
  EXPECT_FALSE(fs::exists(Temp()));
}

TEST_F(FetchAndUnpackTest, TheUnpackedProgramStarts) {
  m_server.Set(kArchive, Body(Package(kProgram)));
  const PackageResult result = Fetch();
  ASSERT_TRUE(result.ready) << result.error;
  std::string error;
  ASSERT_TRUE(StartProgram(result.program, Temp(), error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(m_marker) == "started\n"; }));
}

TEST_F(FetchAndUnpackTest, StartProgram_RefusesAnythingButARegularFileInTheFolder) {
  fs::create_directories(Temp() + "/folder");
  const std::string outside = m_root.Write("outside.sh", "#!/bin/sh\necho started > '" + m_marker + "'\n");
  // Made executable, so only its place outside the folder can be the reason it is refused.
  chmod(outside.c_str(), 0755);
  fs::create_symlink(outside, Temp() + "/link");
  chmod(m_root.Write("data/temp/inner.sh", "#!/bin/sh\necho started > '" + m_marker + "'\n").c_str(), 0755);
  fs::create_symlink(Temp() + "/inner.sh", Temp() + "/inner-link");
  // The ELF magic followed by junk is a regular file in the folder that still cannot run, so
  // StartProgram must report a failure.
  m_root.Write("data/temp/garbage", std::string("\x7f" "ELF broken", 11));
  for (const std::string& program : {Temp() + "/missing", Temp() + "/link", Temp() + "/inner-link", Temp() + "/folder",
                                     Temp() + "/../../outside.sh", outside, Temp() + "/garbage"}) {
    std::string error;
    EXPECT_FALSE(StartProgram(program, Temp(), error)) << program;
    EXPECT_FALSE(error.empty()) << program;
  }
  // No marker file proves that none of the candidates ran.
  EXPECT_FALSE(fs::exists(m_marker));
}

}  // namespace
