#include <gtest/gtest.h>

#include "app/ProgramFolders.h"
#include "support/TempDir.h"

TEST(ProgramFolders, ProgramFolderIsEverythingBeforeTheLastSlashUnlessThatIsAtTheStart) {
  const struct {
    const char* modulePath;
    const char* folder;
  } cases[] = {
      {"/opt/clavio/bin/Clavio", "/opt/clavio/bin"},
      {"/opt/Clavio", "/opt"},
      {"/Clavio", "/Clavio"},    // slash at position 0: unchanged
      {"a/Clavio", "a/Clavio"},  // slash at position 1: unchanged
      {"Clavio", "Clavio"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFolderFromModulePath(c.modulePath), c.folder) << c.modulePath;
}

TEST(ProgramFolders, DataFolderIsNamedAfterTheProductAndNeverLeavesTheDataHome) {
  EXPECT_EQ(DataFolderFor("/home/u/.local/share", "Clavio"), "/home/u/.local/share/Clavio Files/");
  EXPECT_EQ(DataFolderFor("/home/u/.local/share/", "Other Name"), "/home/u/.local/share/Other Name Files/");
  EXPECT_EQ(DataFolderFor("/d", "../../etc"), "/d/.._.._etc Files/");
  EXPECT_EQ(DataFolderFor("/d", std::string("a\0b", 3)), "/d/a_b Files/");
}

TEST(ProgramFolders, FoldersAreStoredInOneFormWhateverTheCallerGives) {
  SetProgramFolder("/opt\\clavio//bin/");
  EXPECT_EQ(GetProgramFolder(), "/opt/clavio/bin");
  EXPECT_EQ(GetProgramFolderWithSlash(), "/opt/clavio/bin/");
  SetDataFolder("/home/u/Clavio Files");
  EXPECT_EQ(GetDataFolder(), "/home/u/Clavio Files/");
}
