// The udev rule that gives the user access to the keyboards and to uinput,
// and the setup helper that installs it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Parent of the data folder, so data/ and packaging/ resolve as siblings under the source root.
const fs::path kSourceRoot = fs::path(CLAVIO_SOURCE_DATA_DIR).parent_path();

// An unreadable or missing file gives an empty string, because nothing is inserted into the
// stream.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "0xC1A0", "C1A0" and "0xc1a0" all name the same id.
std::string IdText(std::string id) {
  // rfind at position 0 tests only the start, e.g. "0xc1a0" becomes "C1A0".
  if (id.rfind("0x", 0) == 0 || id.rfind("0X", 0) == 0) id = id.substr(2);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

TEST(AccessRule, CoversEveryCataloguedModeAndUinput) {
  const std::string config = ReadAll(kSourceRoot / "data" / "config.xml");
  const std::string rule = ReadAll(kSourceRoot / "packaging" / "70-clavio.rules");
  // Captures vid and pid only when written in that order and separated by one space; a mode
  // written any other way is not checked.
  const std::regex mode(R"re(vid="([^"]+)" pid="([^"]+)")re");
  int modes = 0;
  for (auto it = std::sregex_iterator(config.begin(), config.end(), mode); it != std::sregex_iterator(); ++it) {
    ++modes;
    // E.g. vid "0xc1a0" and pid "0201" give "0003:C1A0:0201.*", the form matched against KERNELS
    // in the rule.
    const std::string ids = "0003:" + IdText((*it)[1]) + ":" + IdText((*it)[2]) + ".*";
    SCOPED_TRACE(ids);
    EXPECT_NE(rule.find("SUBSYSTEM==\"hidraw\", KERNELS==\"" + ids + "\", TAG+=\"uaccess\""), std::string::npos);
    EXPECT_NE(rule.find("SUBSYSTEM==\"input\", KERNEL==\"event*\", KERNELS==\"" + ids + "\", TAG+=\"uaccess\""),
              std::string::npos);
  }
  // Guards against a regex that matches nothing, which would let the loop pass without checking
  // anything.
  EXPECT_GT(modes, 0);
  EXPECT_NE(rule.find("KERNEL==\"uinput\", SUBSYSTEM==\"misc\", TAG+=\"uaccess\""), std::string::npos);
}

// The helper runs against a folder standing in for / with modprobe and
// udevadm replaced by stand-ins that log their arguments.
class SetupHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Bin());
    for (const char* tool : {"modprobe", "udevadm"}) {
      const fs::path path = Bin() / tool;
      // Each script appends its own name and arguments to the file "calls" under the temporary
      // folder, so the tests can see how the helper called it.
      std::ofstream(path) << "#!/bin/sh\necho " << tool << " \"$@\" >>" << (m_dir.Path() + "/calls") << "\n";
      fs::permissions(path, fs::perms::owner_all);
    }
  }
  fs::path Bin() const { return fs::path(m_dir.Path()) / "bin"; }
  fs::path Root() const { return fs::path(m_dir.Path()) / "root"; }
  int Run(const fs::path& helper) {
    // CLAVIO_SETUP_ROOT points the helper at Root(), and Bin() comes first in PATH so modprobe and
    // udevadm resolve to the logging scripts. Each path is single-quoted inside the shell command.
    const std::string command = "CLAVIO_SETUP_ROOT='" + Root().string() + "' PATH='" + Bin().string() +
                                ":/usr/bin:/bin' '" + helper.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // -1 when the shell did not exit normally, e.g. it was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir m_dir;
};

TEST_F(SetupHelperTest, InstallsTheRuleAndUinput_ThenAppliesTheRule) {
  // Run from the source tree, the helper finds its rule beside it in packaging/.
  ASSERT_EQ(Run(kSourceRoot / "packaging" / "clavio-setup"), 0);
  EXPECT_EQ(ReadAll(Root() / "etc/udev/rules.d/70-clavio.rules"),
            ReadAll(kSourceRoot / "packaging" / "70-clavio.rules"));
  EXPECT_EQ(ReadAll(Root() / "etc/modules-load.d/clavio.conf"), "uinput\n");
  const std::string calls = ReadAll(fs::path(m_dir.Path()) / "calls");
  EXPECT_NE(calls.find("modprobe uinput"), std::string::npos);
  EXPECT_NE(calls.find("udevadm control --reload-rules"), std::string::npos);
  EXPECT_NE(calls.find("udevadm trigger"), std::string::npos);
}

TEST_F(SetupHelperTest, WithoutItsRule_ItFailsAndInstallsNothing) {
  const fs::path alone = fs::path(m_dir.Path()) / "alone";
  fs::create_directories(alone);
  fs::copy_file(kSourceRoot / "packaging" / "clavio-setup", alone / "clavio-setup");
  // A copy with no rule beside it must exit nonzero and create no etc folder under the root, so
  // its check comes before any write.
  EXPECT_NE(Run(alone / "clavio-setup"), 0);
  EXPECT_FALSE(fs::exists(Root() / "etc"));
}

TEST_F(SetupHelperTest, InstalledByThePackage_ItAppliesThePackagedRuleAndWritesNothingToEtc) {
  const fs::path prefix = Root() / "usr";
  fs::create_directories(prefix / "libexec/clavio");
  fs::create_directories(prefix / "lib/udev/rules.d");
  fs::copy_file(kSourceRoot / "packaging" / "clavio-setup", prefix / "libexec/clavio/clavio-setup");
  fs::copy_file(kSourceRoot / "packaging" / "70-clavio.rules", prefix / "lib/udev/rules.d/70-clavio.rules");
  // Under usr/libexec/clavio the helper uses the rule in usr/lib/udev/rules.d and must still load
  // uinput and trigger udev without creating etc.
  ASSERT_EQ(Run(prefix / "libexec/clavio/clavio-setup"), 0);
  EXPECT_FALSE(fs::exists(Root() / "etc"));
  const std::string calls = ReadAll(fs::path(m_dir.Path()) / "calls");
  EXPECT_NE(calls.find("modprobe uinput"), std::string::npos);
  EXPECT_NE(calls.find("udevadm trigger"), std::string::npos);
}

}  // namespace
