#pragma once

#include <string>

// The SHA-256 of a file's content as 64 lower-case hexadecimal digits;
// empty when the file cannot be read.
std::string Sha256OfFile(const std::string& path);
