#include "Manager.h"

#include <mutex>

namespace {

struct ManagerState {
  std::mutex lock;
  std::string deviceName = "Clavio";
  std::string fontName = "Arial";
  int fontWidth = 14;
};

ManagerState& State() {
  static ManagerState state;
  return state;
}

}  // namespace

void Manager::SetDeviceName(const std::string& name) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().deviceName = name;
}

std::string Manager::GetDeviceName() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().deviceName;
}

void Manager::SetFont(const std::string& name, int width) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().fontName = name;
  State().fontWidth = width;
}

void Manager::SetFontName(const std::string& name) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().fontName = name;
}

std::string Manager::GetFontName() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().fontName;
}

int Manager::GetFontWidth() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().fontWidth;
}

uint32_t Manager::GetSelectColor() { return 0xFF285055u; }

std::string Manager::GetTheme() { return "theme1/"; }
