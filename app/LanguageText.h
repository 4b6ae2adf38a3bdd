#pragma once

#include <string>

// Every text the program shows is looked up by number in the current
// language file "<program folder>/language/<id>.lan".

// The language id in effect for this run (process-wide).
int GetLanguageId();
void SetLanguageId(int id);

// The text `number` of `section` (every caller passes "KB.DIALOG") from the
// current language file, at most 259 characters; empty when the file, the
// section or the number is missing. The file is read again on every call,
// so a changed language or file takes effect at once.
std::string LanguageText(const std::string& section, int number);

// The start-up choice: the stored id; when none is stored, the user's
// interface language, which is stored too, so the second run speaks the
// language of the first. A language without a language file would show no
// text at all, so English (1033) runs instead (and is what a first run
// stores). Sets and returns the id in effect.
int DecideLanguageId(int userUiLanguage);

// True when the program folder holds the language file of `id`.
bool HasLanguageFile(int id);

// The language file of an id.
std::string LanguageFilePath(int id);
