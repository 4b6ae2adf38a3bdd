/*
 * Checks that UseProgramFolderSkin moves the skin folder to a program folder holding skins/theme1,
 * and keeps the earlier folder when the program folder has none.
 */
#include <gtest/gtest.h>

#include "MSkinCache.h"
#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "main_window/SkinFolder.h"
#include "support/TempDir.h"

TEST(SkinFolder, AProgramFolderWithASkinIsWhereTheSkinIsRead) {
  const std::string saved = MSkinCache::GetModuleFolder();
  const std::string savedProgram = GetProgramFolder();
  const TempDir installed, bare;
  ASSERT_TRUE(EnsureDirectory(installed.Path() + "/skins/theme1"));
  SetProgramFolder(installed.Path());
  UseProgramFolderSkin();
  EXPECT_EQ(MSkinCache::GetModuleFolder(), installed.Path() + "/");
  // Tests point the program folder at bare data folders; the skin stays put.
  SetProgramFolder(bare.Path());
  UseProgramFolderSkin();
  EXPECT_EQ(MSkinCache::GetModuleFolder(), installed.Path() + "/");
  // Both globals are put back so later tests read their usual folders.
  MSkinCache::SetModuleFolder(saved);
  SetProgramFolder(savedProgram);
}
