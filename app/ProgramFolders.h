#pragma once

#include <string>

#include "base/Folders.h"
#include "base/Path.h"

// The two folders the program works in, decided once at start-up and read
// from any thread afterwards:
//  - the program folder holds the deployment data (config.xml, layouts/,
//    language/, skins/): the folder of the program file itself when the
//    data sits beside it (the build folder), <prefix>/share/clavio when the
//    program is installed as <prefix>/bin/clavio;
//  - the data folder holds what the program writes per user (db/, downloads):
//    "<data home>/<product name> Files/".

// The program folder, without a trailing slash.
std::string GetProgramFolder();
// The program folder with a trailing slash, as the language and layout paths
// are built from it.
std::string GetProgramFolderWithSlash();
// A program folder holding a skins/ folder is also where the UI library
// reads its skin from.
void SetProgramFolder(const std::string& folder);

// The data folder, always ending in a slash. Empty until set.
std::string GetDataFolder();
void SetDataFolder(const std::string& folder);

// The program folder of the program file at `modulePath`. The program file's
// folder is everything before its last slash (a path whose last slash is at
// position 0 or 1, a file in the root, is taken whole). That folder is the
// program folder when it holds config.xml; otherwise, when it is a bin/
// folder, the program is installed and its data is in ../share/clavio. Any
// other folder is taken as it is.
std::string ProgramFolderFromModulePath(const std::string& modulePath);

// The setup helper that installs device access (run through pkexec): in the
// program folder when it is there (the build folder), else, for an installed
// program folder <prefix>/share/clavio, <prefix>/libexec/clavio/clavio-setup.
std::string SetupHelperPath();

// "<dataHome>/<product> Files/". The product name comes from a data file, so
// characters that would leave the data home ('/', NUL) and the names "." and
// ".." are replaced.
std::string DataFolderFor(const std::string& dataHome, const std::string& productName);
