#pragma once

#include <functional>
#include <string>

#include "storage/Records.h"

// What the key page's keyboard picture shows on a key with a function of
// its own: a check mark and a tip of two lines, a title naming the kind of
// function and a text naming the function.

// The title (a dialog text number) of a function type's tip; 0 for types
// whose keys get the check mark and no tip.
int KeyTipTitle(int functionType);

// The tip's second line. `text` looks a dialog text up by number; the
// macro's stored name is shown with the current language's word for
// "macro" when it begins with another language's.
std::string BuildKeyTipText(const KeyAssignment& row, int languageId, const std::function<std::string(int)>& text);

// A macro's name as the macro lists show it: a name that begins with another
// language's word for "macro" shows `macroWord` in its place.
std::string MacroDisplayName(const std::string& name, int languageId, const std::string& macroWord);
