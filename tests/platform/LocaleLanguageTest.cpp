/*
 * Checks how POSIX locale names map to Windows language ids, and which environment variable
 * chooses the messages locale.
 */
#include <gtest/gtest.h>

#include "platform/linux/LocaleLanguage.h"
#include "support/ScopedEnv.h"

// The codeset and the @modifier are ignored (zh_CN.GB18030@pinyin gives 2052), and de_BE gives the
// same id as de_DE. A bare "pt" gives the Brazilian 1046, while C, POSIX, empty and unknown names
// fall back to 1033.
TEST(LocaleLanguage, LocaleNamesMapToWindowsLanguageIds) {
  const struct {
    const char* locale;
    int id;
  } cases[] = {
      {"en_US.UTF-8", 1033}, {"zh_CN.UTF-8", 2052}, {"zh_CN.GB18030@pinyin", 2052}, {"pt_BR", 1046},
      {"pt_PT.UTF-8", 2070}, {"de_DE@euro", 1031},  {"de_BE.UTF-8", 1031},          {"en_GB.UTF-8", 2057},
      {"zh_TW.Big5", 1028},  {"C", 1033},           {"POSIX", 1033},                 {"C.UTF-8", 1033},
      {"", 1033},            {"xx_YY", 1033},       {"pt", 1046},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::LanguageIdFromLocale(c.locale), c.id) << c.locale;
}

TEST(LocaleLanguage, LcAllWinsOverLcMessagesOverLang) {
  // The variables are put back afterwards: later tests of this process read
  // the locale too.
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  ScopedEnv messages("LC_MESSAGES", "pt_BR.UTF-8");
  // An empty LC_ALL counts as unset, so the first check falls through to LC_MESSAGES; Set(nullptr)
  // later removes the variables.
  ScopedEnv all("LC_ALL", "");
  EXPECT_EQ(platform::MessagesLocaleFromEnvironment(), "pt_BR.UTF-8");
  all.Set("zh_CN.UTF-8");
  EXPECT_EQ(platform::MessagesLocaleFromEnvironment(), "zh_CN.UTF-8");
  all.Set(nullptr);
  messages.Set(nullptr);
  EXPECT_EQ(platform::MessagesLocaleFromEnvironment(), "de_DE.UTF-8");
}
