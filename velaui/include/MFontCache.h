#pragma once

#include <map>
#include <mutex>
#include <string>

// A window's font families, owned by its paint manager: maps the family name
// the library asks for ("Arial", Manager::GetFontName()) to the family the
// text functions get in MFont::family.
//
// Font files added here are registered with fontconfig for the whole
// process (each file once) and stay registered until the process ends, since
// other windows may be using them; ClearTempFont() forgets only this
// window's names. Safe to call from any thread.
class MFontCache {
 public:
  MFontCache() = default;
  MFontCache(const MFontCache&) = delete;
  MFontCache& operator=(const MFontCache&) = delete;

  // Makes the font file available to text drawing and caches, under
  // `family`, the family name the file declares. Returns that name; empty
  // (and nothing cached) when the file is missing or not a font.
  std::string AddTempFont(const std::string& family, const std::string& path);
  // The program's own font: <module folder>/font/Arial.ttf under "Arial",
  // when the file exists. True when it was added.
  bool AddModuleFont();
  // The family to draw `family` with: the one cached for it, else the
  // installed family that fontconfig gives for that name (including its
  // metric-compatible aliases, e.g. "Liberation Sans" for "Arial"), which is
  // then cached. Empty when the system has no such family.
  std::string FindTempFont(const std::string& family);
  // Forgets every cached name.
  void ClearTempFont();

 private:
  std::mutex m_lock;
  std::map<std::string, std::string> m_families;
};
