/*
 * Points the skin cache at the program folder, but only when that folder holds a skins directory.
 */
#include "main_window/SkinFolder.h"

#include "MSkinCache.h"
#include "app/ProgramFolders.h"
#include "base/Folders.h"
#include "base/Path.h"

void UseProgramFolderSkin() {
  const std::string folder = GetProgramFolder();
  if (!folder.empty() && IsDirectory(JoinPath(folder, "skins"))) MSkinCache::SetModuleFolder(folder);
}
