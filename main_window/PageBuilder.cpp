/*
 * Looks up dialog-section language texts, and places page controls by id only when they exist.
 */
#include "main_window/PageBuilder.h"

#include "app/LanguageText.h"

std::string DialogText(int number) { return LanguageText("KB.DIALOG", number); }

void Place(MTabLayout& page, UINT id, CRect rect) {
  if (MControl* control = page.GetControl(id)) control->SetControlRect(rect);
}
