#pragma once

#include <string>

namespace platform {

// The Windows language id of a POSIX locale name such as "pt_BR.UTF-8" or
// "zh_CN.GB18030@pinyin": the exact language and territory first, then the
// language alone. "C", "POSIX", empty and unknown names give 1033 (English,
// United States), the language of the untranslated system.
int LanguageIdFromLocale(const std::string& locale);

// The locale that decides the user's messages language: LC_ALL, else
// LC_MESSAGES, else LANG, the first that is set and not empty.
std::string MessagesLocaleFromEnvironment();

}  // namespace platform
