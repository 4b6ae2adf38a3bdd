#pragma once

#include <cstddef>
#include <string>

// Every text the program shows is looked up by number in the current
// language file "<program folder>/language/<id>.lan".

// The language id in effect for this run (process-wide). Setting it, even
// to the id in effect, has the next text read the language file anew.
int GetLanguageId();
void SetLanguageId(int id);

// The text `number` of `section` (every caller passes "KB.DIALOG") from the
// current language file, at most 259 characters; empty when the file, the
// section or the number is missing. The file's texts are read once and
// kept; each call only checks that the file is unchanged (size, times,
// identity), so a changed language or file still takes effect at once.
// Any thread may call it.
std::string LanguageText(const std::string& section, int number);

// How many times a language file has been read in this process, for tests
// and benchmarks that check texts come from memory.
size_t LanguageFileReads();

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
