#pragma once

#include <string>

#include "platform/FileDialog.h"
#include "platform/linux/ChildWatch.h"

namespace platform {

// The file dialogs of zenity (GNOME's dialog program), started without a
// shell; the chosen path comes back on its standard output. Each dialog is a
// zenity process of its own, watched by a ChildWatch; the synchronous Open
// and Save are the asynchronous ones waited for.
class ZenityFileDialog : public FileDialog {
 public:
  Result Open(const std::string& title, const std::string& filterName, const std::string& pattern,
              std::string& path) override;
  Result Save(const std::string& title, const std::string& filterName, const std::string& pattern,
              std::string& path) override;
  std::string LastError() const override { return m_error; }
  void OpenAsync(const std::string& title, const std::string& filterName, const std::string& pattern,
                 Done done) override;
  void SaveAsync(const std::string& title, const std::string& filterName, const std::string& pattern,
                 Done done) override;

 private:
  void Ask(bool save, const std::string& title, const std::string& filterName, const std::string& pattern,
           Done done);
  Result Wait(bool save, const std::string& title, const std::string& filterName, const std::string& pattern,
              std::string& path);

  std::string m_error;  // of the last synchronous call, on its caller's thread
  // Last, so open dialogs are closed (and answered) before anything else goes.
  ChildWatch m_dialogs;
};

}  // namespace platform
