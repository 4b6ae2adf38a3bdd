#pragma once

#include <string>

// Every path built from data or fixed texts goes through here: backslashes
// become slashes and runs of separators fold into one, so "icon\\icon.png",
// "icon//icon.png" and "icon/icon.png" name the same file. A leading "//"
// folds as well; paths here are always local.
std::string NormalizePath(const std::string& path);

// Joins two path pieces with exactly one separator between them.
std::string JoinPath(const std::string& base, const std::string& leaf);

// `name` made safe to use as one file-name component: characters that would
// leave the folder ('/', '\\', NUL) become '_', and "." and ".." become "_"
// and "__". Names come from data files, so this guards every file the
// program names after them.
std::string SafeFileName(const std::string& name);

