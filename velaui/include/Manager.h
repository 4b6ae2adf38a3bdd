#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MMessages.h"

class MWindow;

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

  // Runs messages of the user-interface thread until WM_QUIT; returns its
  // exit code. A message is not handled while Alt and F4 are both held, so
  // Alt+F4 never closes a window of the library.
  static int MessageLoop();
  // 1 exactly when Alt and F4 are both held.
  static int PreTranslateMessage(MSG* msg);

  // The program module the library serves; kept for the program, the
  // library itself loads nothing through it.
  static void SetInstance(void* instance);
  static void* GetInstance();
  // Start and end of the program's use of the library: both forget the
  // window set (windows still alive add themselves again when re-created).
  static void InitGdiplus();
  static void UnInitGdiplus();

  // The live windows of the library, in creation order.
  static void AddWnd(MWindow* window);
  static void DeleteWnd(MWindow* window);
  static std::vector<MWindow*> GetWindows();
};
