#pragma once

#include <string>

// Starting with the desktop session: an XDG autostart entry,
// `<config home>/autostart/<product>.desktop`, whose Exec line starts the
// program file. The entry's presence is the setting, whatever it runs.
class AutostartEntry {
 public:
  AutostartEntry(const std::string& configHome, const std::string& product, std::string programFile);

  const std::string& Path() const { return m_path; }
  bool Exists() const;
  // Writes the entry (and its folder); false when it cannot be written.
  bool Enable() const;
  // Removes the entry; true when none is left.
  bool Disable() const;
  // The entry's text.
  std::string Text() const;

 private:
  std::string m_path;
  std::string m_product;
  std::string m_programFile;
};
