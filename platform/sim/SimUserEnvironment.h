/*
 * Answers every UserEnvironment query from a public field that a test may overwrite; each getter
 * returns the field as it is at the call, so later changes show at once.
 */
#pragma once

#include <string>

#include "platform/UserEnvironment.h"

namespace platform::sim {

// Fixed folders and language, set by the test.
class SimUserEnvironment : public UserEnvironment {
 public:
  std::string programFile = "/opt/clavio/Clavio";
  std::string dataHome = "/tmp/data";
  std::string configHome = "/tmp/config";
  std::string runtimeDir = "/tmp/runtime";
  int uiLanguage = 1033;

  std::string ProgramFile() override { return programFile; }
  std::string DataHome() override { return dataHome; }
  std::string ConfigHome() override { return configHome; }
  std::string RuntimeDir() override { return runtimeDir; }
  int UserUiLanguage() override { return uiLanguage; }
};

}  // namespace platform::sim
