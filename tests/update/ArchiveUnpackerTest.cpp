/*
 * Tests CleanEntryName on its own, then UnpackArchive on zips built with WriteZip into a fresh
 * TempDir laid out as data/temp beside package.zip. Each unpack is checked through its result, its
 * list of written files and the whole folder tree. The cases cover names the cleaner strips,
 * archives refused whole, the modes given to unpacked files, and links already waiting in the
 * target folder.
 */
#include "update/ArchiveUnpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "ZipWriter.h"
#include "support/TempDir.h"

namespace {

using namespace update_test;
namespace fs = std::filesystem;

TEST(ArchiveUnpackerTest, CleanEntryName_DropsPrefixesAndEverythingBeforeAnInnerParentStep) {
  const std::pair<const char*, const char*> cases[] = {
      {"..\\..\\x.exe", "x.exe"},
      {"C:dir/x", "dir/x"},
      {"C:x", "x"},
      {"/abs", "abs"},
      {"\\\\server/x", "server/x"},
      {"C:\\D:/x", "x"},             // repeatedly
      {"a/b/../c", "c"},             // everything up to the step, not just its parent
      {"a\\..\\b/../c", "c"},
      {"a/../../x", "../x"},         // left for the unpacker to refuse
      {"../x", "../x"},
      {"..\\x", "..\\x"},
      {"dir/x", "dir/x"},
  };
  // Streaming the input name makes a failing case say which one it was. For "a/../../x", dropping
  // everything up to the first inner parent step leaves "../x".
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(CleanEntryName(name), cleaned) << name;
}

// Every file and folder under `root`, relative, folders with a trailing "/".
std::set<std::string> Tree(const std::string& root) {
  std::set<std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    // recursive_directory_iterator does not descend into links by default, and a link to a folder
    // gets no trailing slash, so a link and a real folder compare differently.
    tree.insert(fs::relative(item.path(), root).string() + (item.is_directory() && !item.is_symlink() ? "/" : ""));
  }
  return tree;
}

// A data folder with its temp folder beside the downloaded package, as the
// update leaves them.
class ArchiveUnpackerFolderTest : public ::testing::Test {
 protected:
  // The members below are initialized in declaration order, so m_temp and m_zip are built from
  // m_root after its folder exists.
  ArchiveUnpackerFolderTest() { fs::create_directories(m_temp); }

  TempDir m_root;
  const std::string m_temp = m_root.File("data/temp");
  const std::string m_zip = m_root.File("package.zip");
};

TEST_F(ArchiveUnpackerFolderTest, HostileOrBrokenArchives_AreRefusedWholeAndLeaveNothing) {
  const ZipEntry readme{"docs/readme.txt", "read me"};  // a harmless entry before the bad one
  // Four MiB of zeros compress to a small entry, which the bomb case declares as only 1000 bytes.
  const std::string zeros(4 << 20, '\0');
  std::vector<ZipEntry> many;
  // Counting from 0 through 1000 gives 1001 entries, one over the limit.
  for (int i = 0; i <= 1000; ++i) many.push_back({"f" + std::to_string(i), "x"});
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    const char* because;  // part of the error, so each case is refused for its own reason
    bool truncate = false;
  };
  const std::vector<Case> cases = {
      {"parent step", {readme, {"../x", "x"}}, "leads out of the folder"},
      {"parent step with a backslash", {readme, {"..\\x", "x"}}, "backslash"},
      {"parent step left after cleaning", {readme, {"a/../../x", "x"}}, "leads out of the folder"},
      {"backslash", {readme, {"dir\\x", "x"}}, "backslash"},
      {"nothing left of the name", {readme, {"C:", "x"}}, "no name"},
      {"name with a NUL", {readme, {"ab@d", "x"}}, "NUL"},
      {"symbolic link", {readme, {"link", "/etc/passwd", S_IFLNK | 0777}}, "symbolic link"},
      {"device", {readme, {"disk", "", S_IFBLK | 0600}}, "special file"},
      {"checksum mismatch", {readme, {"x", "some data", S_IFREG | 0644, {}, 1234}}, "checksum"},
      // Read only up to its declared size, where the checksum tells.
      {"inflates past its declared size", {readme, {"bomb", zeros, S_IFREG | 0644, 1000, Crc32(zeros)}}, "checksum"},
      {"ends before its declared size", {readme, {"short", "data", S_IFREG | 0644, 100, Crc32("data")}},
       "declared size"},
      {"entry over 512 MiB", {readme, {"big", "x", S_IFREG | 0644, (512u << 20) + 1}}, "512 MiB"},
      {"total over 1 GiB",
       {readme, {"a", "x", S_IFREG | 0644, 400u << 20}, {"b", "x", S_IFREG | 0644, 400u << 20},
        {"c", "x", S_IFREG | 0644, 400u << 20}},
       "1 GiB"},
      {"more than 1000 entries", many, "1000 entries"},
      {"truncated central directory", {readme, {"x", "x"}}, "not a readable zip", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteZip(m_zip, c.entries));
    std::string bytes = ReadWholeFile(m_zip);
    // The '@' is replaced with a NUL in the written bytes. After a patch the match at i no longer
    // fits, so the search from i moves on to the next one and stops when none is left.
    if (const size_t at = bytes.find("ab@d"); at != std::string::npos) {
      // In both the local and the central header.
      for (size_t i = at; i != std::string::npos; i = bytes.find("ab@d", i)) bytes[i + 2] = '\0';
    }
    // Cutting the last 30 bytes damages the records at the end of the archive.
    if (c.truncate) bytes.resize(bytes.size() - 30);
    // Overwrites the same file as m_zip with the patched bytes.
    m_root.Write("package.zip", bytes);

    const UnpackResult result = UnpackArchive(m_zip, m_temp);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.because), std::string::npos) << result.error;
    EXPECT_TRUE(result.written.empty());
    // The readme comes before the bad entry in most cases, so an unchanged tree shows that even a
    // valid earlier entry leaves nothing behind; the folder is also reused, so a leftover would
    // fail later cases too.
    EXPECT_EQ(Tree(m_root.Path()), (std::set<std::string>{"data/", "data/temp/", "package.zip"}));
  }
}

TEST_F(ArchiveUnpackerFolderTest, CleanedNames_AreWrittenInsideTheFolder) {
  ASSERT_TRUE(WriteZip(m_zip, {{"..\\..\\x.exe", "program"}, {"C:dir/x", "in dir"}, {"/abs", "abs"},
                               {"sub/", "", S_IFDIR | 0755}}));
  const UnpackResult result = UnpackArchive(m_zip, m_temp);
  ASSERT_TRUE(result.ok) << result.error;
  // Only files are listed, in archive order and under their cleaned names; the "sub/" folder entry
  // is created but not reported.
  EXPECT_EQ(result.written,
            (std::vector<std::string>{m_temp + "/x.exe", m_temp + "/dir/x", m_temp + "/abs"}));
  EXPECT_EQ(Tree(m_root.Path()), (std::set<std::string>{"data/", "data/temp/", "data/temp/x.exe", "data/temp/dir/",
                                                         "data/temp/dir/x", "data/temp/abs", "data/temp/sub/",
                                                         "package.zip"}));
  EXPECT_EQ(ReadWholeFile(m_temp + "/x.exe"), "program");
  EXPECT_EQ(ReadWholeFile(m_temp + "/dir/x"), "in dir");
}

TEST_F(ArchiveUnpackerFolderTest, FilesKeepOnlyTheExecutableFlagOfTheirMode) {
  // Left executable by an earlier package: the new one's mode wins.
  chmod(m_root.Write("data/temp/data", "old").c_str(), 0777);
  // The modes cover setuid with every bit set, owner-only read and write, and no mode at all.
  ASSERT_TRUE(WriteZip(m_zip, {{"run", "#!/bin/sh\n", S_IFREG | 04777}, {"data", "d", S_IFREG | 0600},
                               {"plain", "p", 0}}));
  ASSERT_TRUE(UnpackArchive(m_zip, m_temp).ok);
  auto mode = [&](const char* name) {
    struct stat info {};
    stat((m_temp + "/" + name).c_str(), &info);
    return info.st_mode & 07777;
  };
  // Any execute bit gives 0755 and none gives 0644, so setuid and group or other write are
  // dropped, and the old 0777 file is reset as well.
  EXPECT_EQ(mode("run"), 0755u);
  EXPECT_EQ(mode("data"), 0644u);
  EXPECT_EQ(mode("plain"), 0644u);
}

TEST_F(ArchiveUnpackerFolderTest, LinksAlreadyInTheFolder_AreNeverFollowed) {
  const std::string outside = m_root.File("outside");
  fs::create_directories(outside);
  m_root.Write("outside/x.exe", "not yours");
  {
    SCOPED_TRACE("a linked folder on the way: refused");
    // The link makes "sub" lead into the outside folder.
    fs::create_symlink(outside, m_temp + "/sub");
    ASSERT_TRUE(WriteZip(m_zip, {{"first.txt", "first"}, {"sub/x.exe", "overwritten"}}));
    EXPECT_FALSE(UnpackArchive(m_zip, m_temp).ok);
    // Refusal is whole: even the earlier, harmless entry is not left.
    EXPECT_FALSE(fs::exists(m_temp + "/first.txt"));
    // Removes the link so the next block starts from an empty folder.
    fs::remove(m_temp + "/sub");
  }
  {
    SCOPED_TRACE("a link, or a hard link, where the file goes: replaced by the file");
    fs::create_symlink(outside + "/x.exe", m_temp + "/x.exe");
    // The hard link shares its data with the outside file, so writing into it in place would
    // change that file.
    fs::create_hard_link(outside + "/x.exe", m_temp + "/y.exe");
    ASSERT_TRUE(WriteZip(m_zip, {{"x.exe", "overwritten"}, {"y.exe", "overwritten"}}));
    EXPECT_TRUE(UnpackArchive(m_zip, m_temp).ok);
    EXPECT_FALSE(fs::is_symlink(m_temp + "/x.exe"));
    EXPECT_EQ(ReadWholeFile(m_temp + "/x.exe"), "overwritten");
  }
  // The outside file keeps its content, so neither the symbolic link nor the hard link was written
  // through.
  EXPECT_EQ(ReadWholeFile(outside + "/x.exe"), "not yours");
  EXPECT_EQ(Tree(outside), (std::set<std::string>{"x.exe"}));
}

}  // namespace
