/*
 * Cleans and builds local path strings: NormalizePath turns backslashes into slashes and folds
 * separator runs, JoinPath joins through it, and SafeFileName keeps a name to one component.
 */
#include "base/Path.h"

std::string NormalizePath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // This check runs after the backslash conversion, so a mixed run such as "a\\/b" also folds to
    // "a/b".
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string JoinPath(const std::string& base, const std::string& leaf) {
  if (base.empty()) return NormalizePath(leaf);
  if (leaf.empty()) return NormalizePath(base);
  return NormalizePath(base + "/" + leaf);
}

std::string SafeFileName(const std::string& name) {
  if (name == "." || name == "..") return std::string(name.size(), '_');
  std::string safe = name;
  for (char& c : safe) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  return safe;
}

