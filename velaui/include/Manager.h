#pragma once

#include <cstdint>
#include <string>

// Process-wide settings of the UI library; static members only, no instances.
// The program sets them once at start-up, before any window exists, and reads
// them from any thread afterwards.
class Manager {
 public:
  Manager() = delete;

  // The product name: window titles, the settings key, the single-instance
  // lock and the data folder are named after it. Default "Clavio".
  static void SetDeviceName(const std::string& name);
  static std::string GetDeviceName();

  // Default font family and pixel size of every text-bearing control.
  static void SetFont(const std::string& name, int width);
  static void SetFontName(const std::string& name);
  static std::string GetFontName();
  static int GetFontWidth();

  // Highlight colour of selected items, ARGB.
  static uint32_t GetSelectColor();

  // The skin theme folder below the skin folder; a constant.
  static std::string GetTheme();
};
