#pragma once

#include "platform/UserEnvironment.h"

namespace platform {

// Folders from the XDG base-directory variables (with their documented
// defaults), the program file from /proc, the language from the locale.
class LinuxUserEnvironment : public UserEnvironment {
 public:
  std::string ProgramFile() override;
  std::string DataHome() override;
  std::string ConfigHome() override;
  std::string RuntimeDir() override;
  int UserUiLanguage() override;
};

}  // namespace platform
