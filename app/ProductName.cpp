/*
 * Keeps the product name in one string behind a mutex; each read returns a copy taken under it.
 */
#include "app/ProductName.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::string g_name = "Clavio";

}  // namespace

std::string ProductName() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_name;
}

void SetProductName(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_name = name;
}
