#pragma once

#include <string>
#include <vector>

// One picture of an icon file: its side in pixels and its PNG bytes.
struct IcoEntry {
  int size = 0;
  std::string png;
};

// An icon file holding the given PNG pictures (the form icon readers accept
// since 2008); sides from 1 to 256. Empty for no entries or a bad side.
std::string EncodeIco(const std::vector<IcoEntry>& entries);
