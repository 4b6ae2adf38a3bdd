#pragma once

#include <string>

class PageHost;

// The export and import buttons of the key page (profiles) and the macro
// page (macros): the desktop's file dialog, the file written or read, and a
// message when something went wrong. Window thread only.
class ExchangeFiles {
 public:
  explicit ExchangeFiles(PageHost& window) : m_window(window) {}

  // The selected profile (id and its name as listed) to a file.
  void ExportProfile(int profileId, const std::string& shownName);
  // A profile file as a new profile; its id, or 0 when none was made.
  int ImportProfile();
  void ExportMacro(int macroId);
  // A macro file as a new macro; its id, or 0.
  int ImportMacro();

 private:
  // Asks for a path; false (after saying why, when it matters) without one.
  bool ChoosePath(bool save, int titleText, const std::string& filterName, std::string& path);
  void Complain(int bodyText, const std::string& detail);

  PageHost& m_window;
};
