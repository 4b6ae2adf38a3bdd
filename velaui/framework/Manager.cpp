/*
 * Keeps process-wide settings and the list of live windows in one static state guarded by a single
 * mutex. MWindow adds and removes itself through AddWnd and DeleteWnd, and GetWindows returns a
 * copy, so callers can walk it without the lock. MessageLoop pumps messages until quit and drops
 * Alt+F4.
 */
#include "Manager.h"

#include <algorithm>
#include <mutex>

#include "WindowServices.h"
#include "backend/WindowSystem.h"

namespace {

// The defaults hold until the matching setters run.
struct ManagerState {
  std::mutex lock;
  std::string deviceName = "Clavio";
  std::string fontName = "Arial";
  int fontWidth = 14;
  std::vector<MWindow*> windows;
  void* instance = nullptr;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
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

// Returns 1, so the message is not dispatched, whenever Alt and F4 are both down by
// WindowServices' key state; otherwise returns 0.
int Manager::PreTranslateMessage(MSG*) {
  const WindowServices& services = WindowServices::Current();
  return services.IsKeyDown(VK_MENU) && services.IsKeyDown(VK_F4) ? 1 : 0;
}

int Manager::MessageLoop() {
  auto& system = vela::backend::WindowSystem::Get();
  MSG msg;
  while (system.GetMessage(msg)) {
    if (!PreTranslateMessage(&msg)) system.Dispatch(msg);
  }
  // The quit message's wParam becomes the exit code.
  return static_cast<int>(msg.wParam);
}

void Manager::AddWnd(MWindow* window) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().windows.push_back(window);
}

void Manager::DeleteWnd(MWindow* window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto& windows = State().windows;
  // Erase-remove drops every copy of the pointer, and a pointer not in the list changes nothing.
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

std::vector<MWindow*> Manager::GetWindows() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().windows;
}

void Manager::SetInstance(void* instance) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().instance = instance;
}

void* Manager::GetInstance() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().instance;
}

// Both this and UnInitGdiplus only empty the window list; the windows themselves stay alive, just
// unlisted.
void Manager::InitGdiplus() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().windows.clear();
}

void Manager::UnInitGdiplus() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().windows.clear();
}
