#pragma once

#include <string>

#include "base/Folders.h"
#include "base/Path.h"

// The two folders the program works in, decided once at start-up and read
// from any thread afterwards:
//  - the program folder holds the deployment data (config.xml, layouts/,
//    language/, skins/); it is the folder of the program file itself;
//  - the data folder holds what the program writes per user (db/, downloads):
//    "<data home>/<product name> Files/".

// The program folder, without a trailing slash.
std::string GetProgramFolder();
// The program folder with a trailing slash, as the language and layout paths
// are built from it.
std::string GetProgramFolderWithSlash();
void SetProgramFolder(const std::string& folder);

// The data folder, always ending in a slash. Empty until set.
std::string GetDataFolder();
void SetDataFolder(const std::string& folder);

// Everything before the program file's last slash. A path whose last slash is
// at position 0 or 1 (a file in the root) is returned unchanged.
std::string ProgramFolderFromModulePath(const std::string& modulePath);

// "<dataHome>/<product> Files/". The product name comes from a data file, so
// characters that would leave the data home ('/', NUL) and the names "." and
// ".." are replaced.
std::string DataFolderFor(const std::string& dataHome, const std::string& productName);
