/*
 * Exercises a settings store kept in files under one root folder, where each key is a folder
 * holding a "settings" file of name=value lines. The tests cover creating and opening a key,
 * writing and reading values back, keeping hostile key names, value names and values inside their
 * own entry and folder, reading damaged or oversized files, and a key whose settings path cannot
 * be used.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/FileSettingsStore.h"
#include "support/TempDir.h"

using platform::FileSettingsStore;
using KeyState = platform::SettingsStore::KeyState;

// Writing before CreateKey fails, so a key must be created before any value goes in; reading a
// name that was never written fails too.
TEST(FileSettingsStore, KeysAreCreatedOnceAndValuesRoundTrip) {
  TempDir dir;
  FileSettingsStore store(dir.File("config"));
  std::string value;
  EXPECT_EQ(store.OpenKey("Clavio"), KeyState::kMissing);
  EXPECT_FALSE(store.WriteValue("Clavio", "LCID", "2052")) << "no key yet";
  ASSERT_TRUE(store.CreateKey("Clavio"));
  EXPECT_EQ(store.OpenKey("Clavio"), KeyState::kOpen);
  EXPECT_FALSE(store.ReadValue("Clavio", "LCID", value));

  EXPECT_TRUE(store.WriteValue("Clavio", "LCID", "2052"));
  EXPECT_TRUE(store.WriteValue("Clavio", "exit_mode", "1"));
  EXPECT_TRUE(store.WriteValue("Clavio", "LCID", "1046"));
  // LCID was written twice but appears once with its last value, so a rewrite replaces the line
  // rather than adding another.
  EXPECT_EQ(dir.Read("config/Clavio/settings"), "LCID=1046\nexit_mode=1\n");

  // A second store on the same folder reads what the first one wrote, which shows the values live
  // in the file and not only in memory.
  FileSettingsStore again(dir.File("config"));
  ASSERT_TRUE(again.ReadValue("Clavio", "exit_mode", value));
  EXPECT_EQ(value, "1");
  EXPECT_EQ(again.OpenKey("Other"), KeyState::kMissing) << "each product has its own key";
}

TEST(FileSettingsStore, NamesAndValuesCannotForgeOtherEntriesOrEscapeTheFolder) {
  TempDir dir;
  FileSettingsStore store(dir.File("config"));
  ASSERT_TRUE(store.CreateKey("../../evil"));
  // Each slash in the key name becomes an underscore, so "../../evil" turns into one folder named
  // ".._.._evil" inside config.
  EXPECT_EQ(store.KeyFile("../../evil"), dir.File("config/.._.._evil/settings"));
  // A newline in a value, an equals sign in a name and an empty name are all refused, and the file
  // is left empty.
  EXPECT_FALSE(store.WriteValue("../../evil", "LCID", "1\nexit_mode=9"));
  EXPECT_FALSE(store.WriteValue("../../evil", "a=b", "1"));
  EXPECT_FALSE(store.WriteValue("../../evil", "", "1"));
  EXPECT_EQ(dir.Read("config/.._.._evil/settings"), "");
}

TEST(FileSettingsStore, AGarbageOrOversizedFileIsReadSafely) {
  TempDir dir;
  FileSettingsStore store(dir.File("config"));
  // The length is given because the text begins with a NUL byte; the lines with no usable name are
  // passed over and LCID=7 is still found.
  dir.Write("config/Clavio/settings", std::string("\0\xFF=\n=x\nLCID=7\n\n", 15));
  std::string value;
  ASSERT_TRUE(store.ReadValue("Clavio", "LCID", value));
  EXPECT_EQ(value, "7");
  // A 1 MiB file is too big to read, and the write refuses to replace it.
  dir.Write("config/Big/settings", std::string(1 << 20, 'x'));
  EXPECT_FALSE(store.ReadValue("Big", "LCID", value));
  EXPECT_FALSE(store.WriteValue("Big", "LCID", "1")) << "a file we cannot read is not overwritten";
  EXPECT_EQ(dir.Read("config/Big/settings").size(), 1u << 20);
}

TEST(FileSettingsStore, AnUnusableKeyIsReportedAsFailed) {
  TempDir dir;
  FileSettingsStore store(dir.File("config"));
  // A folder where the file should be cannot be read or replaced, even by root.
  ASSERT_EQ(mkdir(dir.File("config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("config/Clavio").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("config/Clavio/settings").c_str(), 0700), 0);
  std::string value;
  EXPECT_FALSE(store.ReadValue("Clavio", "LCID", value));
  EXPECT_FALSE(store.WriteValue("Clavio", "LCID", "1"));
  // Root ignores permission bits, so only a non-root run can see chmod 0 make OpenKey report
  // kFailed.
  if (geteuid() != 0) {
    chmod(dir.File("config/Clavio/settings").c_str(), 0);
    EXPECT_EQ(store.OpenKey("Clavio"), KeyState::kFailed);
  }
}
