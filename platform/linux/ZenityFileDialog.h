#pragma once

#include <string>

#include "platform/FileDialog.h"

namespace platform {

// The file dialogs of zenity (GNOME's dialog program), started without a
// shell; the chosen path comes back on its standard output.
class ZenityFileDialog : public FileDialog {
 public:
  Result Open(const std::string& title, const std::string& filterName, const std::string& pattern,
              std::string& path) override;
  Result Save(const std::string& title, const std::string& filterName, const std::string& pattern,
              std::string& path) override;
  std::string LastError() const override { return m_error; }

 private:
  Result Run(bool save, const std::string& title, const std::string& filterName, const std::string& pattern,
             std::string& path);
  std::string m_error;
};

}  // namespace platform
