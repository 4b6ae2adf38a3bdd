#include <gtest/gtest.h>

#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "support/TempDir.h"

TEST(ProgramFolders, ProgramFolderIsEverythingBeforeTheLastSlashUnlessThatIsAtTheStart) {
  const struct {
    const char* modulePath;
    const char* folder;
  } cases[] = {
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

// The same rule finds the data of the built program, whose data the build
// copies beside it, and of an installed one, whose data is under share/.
TEST(ProgramFolders, ProgramFolderIsBesideTheProgramWhenItsDataIsThereElseUnderTheInstalledPrefix) {
  const TempDir root;
  const std::string r = root.Path();
  root.Write("build/config.xml", "<config/>");
  root.Write("usr/bin/clavio", "");
  root.Write("usr/share/clavio/config.xml", "<config/>");
  root.Write("local/bin/config.xml", "<config/>");  // a copy unpacked into a bin/ folder keeps its own data
  const struct {
    std::string modulePath;
    std::string folder;
  } cases[] = {
      {r + "/build/Clavio", r + "/build"},
      {r + "/usr/bin/clavio", r + "/usr/share/clavio"},
      {r + "/local/bin/Clavio", r + "/local/bin"},
      {r + "/opt/Clavio", r + "/opt"},  // neither: the program's own folder
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFolderFromModulePath(c.modulePath), c.folder) << c.modulePath;
}

TEST(ProgramFolders, SetupHelperIsBesideTheBuiltProgramAndInLibexecWhenInstalled) {
  const TempDir root;
  const std::string r = root.Path();
  root.Write("build/clavio-setup", "#!/bin/sh\n");
  ASSERT_TRUE(EnsureDirectory(r + "/usr/share/clavio"));
  const struct {
    std::string programFolder;
    std::string helper;
  } cases[] = {
      {r + "/build", r + "/build/clavio-setup"},
      {r + "/usr/share/clavio", r + "/usr/libexec/clavio/clavio-setup"},
      {r + "/opt", r + "/opt/clavio-setup"},  // not an installed layout: where the build would put it
  };
  for (const auto& c : cases) {
    SetProgramFolder(c.programFolder);
    EXPECT_EQ(SetupHelperPath(), c.helper) << c.programFolder;
  }
}

