#pragma once

#include <string>

namespace platform {

// Where the program and the user's files are, and the user's language.
class UserEnvironment {
 public:
  virtual ~UserEnvironment() = default;

  // Full path of the running program file.
  virtual std::string ProgramFile() = 0;
  // The base folder of per-user data files (no trailing slash).
  virtual std::string DataHome() = 0;
  // The base folder of per-user settings files (no trailing slash).
  virtual std::string ConfigHome() = 0;
  // A private per-user folder for sockets and locks (no trailing slash).
  virtual std::string RuntimeDir() = 0;
  // The user's interface language as a Windows language id (1033 English
  // (US), 2052 Chinese (PRC), 1046 Portuguese (Brazil), ...).
  virtual int UserUiLanguage() = 0;
};

}  // namespace platform
