#pragma once

#include <string>

#include "MControl.h"
#include "MTabLayout.h"

// Small helpers and looks the page builders share.

// The tint of a page's background panel.
inline constexpr COLORREF kPagePanelColour = 0x28180C;

// Language text `number` of the dialog section.
std::string DialogText(int number);

// Creates a control of `className` in `page` with a zero rectangle (the
// page's Layout places it) and the language text `textNumber` as its title
// (0: none). Null when the class is not registered, so a page still builds
// while one of its control classes is missing.
template <class T = MControl>
T* MakeControl(MTabLayout& page, const char* className, UINT id, int textNumber = 0) {
  return static_cast<T*>(page.CreateControl(className, id, CRect(), textNumber ? DialogText(textNumber) : "", 1, 1));
}

// Places control `id` of `page`, when it exists.
void Place(MTabLayout& page, UINT id, CRect rect);
