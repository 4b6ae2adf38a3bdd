/*
 * Current returns the installed override if there is one and the backend WindowSystem otherwise.
 * Install swaps the override and returns what Current gave before.
 */
#include "WindowServices.h"

#include <atomic>

#include "backend/WindowSystem.h"

namespace {
std::atomic<WindowServices*> g_installed{nullptr};
}  // namespace

WindowServices& WindowServices::Current() {
  WindowServices* installed = g_installed.load(std::memory_order_acquire);
  return installed ? *installed : vela::backend::WindowSystem::Get();
}

WindowServices* WindowServices::Install(WindowServices* services) {
  WindowServices* previous = &Current();
  // Passing nullptr goes back to the backend default.
  g_installed.store(services, std::memory_order_release);
  return previous;
}
