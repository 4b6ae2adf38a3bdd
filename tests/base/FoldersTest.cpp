/*
 * Checks that EnsureDirectory creates every missing parent, accepts a folder that already exists,
 * and returns false for an empty path or when a regular file sits at the path or at one of its
 * parents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/Folders.h"
#include "support/TempDir.h"

TEST(Folders, EnsureDirectoryCreatesEveryMissingParent) {
  TempDir dir;
  const std::string deep = dir.File("a/b/c/db");
  EXPECT_TRUE(EnsureDirectory(deep));
  struct stat st {};
  ASSERT_EQ(stat(deep.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_TRUE(EnsureDirectory(deep)) << "an existing folder is fine";
}

TEST(Folders, EnsureDirectoryFailsWhenAFileIsInTheWay) {
  TempDir dir;
  dir.Write("blocker", "x");
  EXPECT_FALSE(EnsureDirectory(dir.File("blocker")));
  EXPECT_FALSE(EnsureDirectory(dir.File("blocker/db")));
  EXPECT_FALSE(EnsureDirectory(""));
}
