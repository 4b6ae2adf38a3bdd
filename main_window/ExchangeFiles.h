#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/FileDialog.h"

class PageHost;

// The export and import buttons of the key page (profiles) and the macro
// page (macros): the desktop's file dialog, the file written or read, and a
// message when something went wrong. Window thread only.
//
// The dialog is a separate program the window does not wait for: a click
// shows it and returns, and the answer is carried over to the window's
// thread, where the file is written or read. One dialog shows at a time: a
// click on any of the four buttons while one is showing does nothing.
//
// The dialog may outlive these buttons (the program's entry point owns it);
// an answer that arrives after they are gone is dropped.
class ExchangeFiles {
 public:
  // What an import made: the new profile's or macro's id. Called on the
  // window's thread, only when something was made, and only while these
  // buttons exist.
  using Imported = std::function<void(int id)>;

  explicit ExchangeFiles(PageHost& window);
  ~ExchangeFiles();
  ExchangeFiles(const ExchangeFiles&) = delete;
  ExchangeFiles& operator=(const ExchangeFiles&) = delete;

  // The selected profile (id and its name as listed) to a file.
  void ExportProfile(int profileId, const std::string& shownName);
  // A profile file as a new profile.
  void ImportProfile(Imported imported);
  void ExportMacro(int macroId);
  // A macro file as a new macro.
  void ImportMacro(Imported imported);

 private:
  // What the dialog's answer may reach, shared with the answers still out.
  struct Link;
  // Runs on the window's thread with the path the user chose.
  using Chosen = std::function<void(const std::string& path)>;

  // Shows the dialog; `chosen` follows only when a path was chosen. Nothing
  // while another dialog is showing.
  void Ask(bool save, int titleText, const std::string& filterName, Chosen chosen);
  // On the window's thread: the dialog answered.
  void Answered(platform::FileDialog::Result result, const std::string& path, const std::string& error,
                const Chosen& next);
  void Complain(int bodyText, const std::string& detail);

  PageHost& m_window;
  std::shared_ptr<Link> m_link;
  bool m_asking = false;  // a dialog shows, its answer not yet handled
};
