#pragma once

#include <sys/types.h>

#include <string>

// Creates the folder and every missing parent, new folders with `mode`
// (before the umask). True when the folder exists afterwards; a file in the
// way, an empty path or a parent that cannot be created gives false.
bool EnsureDirectory(const std::string& path, mode_t mode = 0755);

// True when `path` names an existing folder (following links).
bool IsDirectory(const std::string& path);
