/*
 * Table tests for the profile name helpers. ProfileDisplayName swaps a known numbered prefix for
 * the language's base word. NextProfileName picks the lowest unused number after a base word, and
 * IsAcceptableProfileName refuses empty names, control characters and names containing listed
 * words, whatever their letter case.
 */
#include <gtest/gtest.h>

#include "profiles/ProfileNames.h"

namespace {

TEST(ProfileNames, DisplayName_ShowsTheLanguagesBaseWord) {
  struct Case {
    const char* stored;
    int language;
    const char* base;
    const char* shown;
  };
  // Each row gives the stored name, the language, that language's base word and the name expected
  // on screen; a prefix is replaced only where the language has rules for it.
  const Case cases[] = {
      {"Profile 2", 2052, "配置方案", "配置方案 2"},
      {"Perfil 2", 2052, "配置方案", "配置方案 2"},
      {"My keys", 2052, "配置方案", "My keys"},
      {"配置方案 1", 1033, "Profile", "Profile 1"},
      {"Perfil 4", 1033, "Profile", "Profile 4"},
      {"Profile 3", 1033, "Profile", "Profile 3"},
      {"配置方案 5", 1046, "Perfil", "Perfil 5"},
      {"Profile 5", 1046, "Perfil", "Profile 5"},  // not a prefix tested for this language
      {"配置方案 1", 1031, "Profil", "配置方案 1"},  // a language without rules shows names as stored
      {"Profiles", 2052, "配置方案", "配置方案s"},  // the prefix rule is plain text, as stored names expect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(ProfileDisplayName(c.stored, c.language, c.base), c.shown);
  }
}

TEST(ProfileNames, NextName_FillsTheFirstGap) {
  EXPECT_EQ(NextProfileName({}, "Profile"), "Profile 1");
  EXPECT_EQ(NextProfileName({"Profile 1", "Profile 3"}, "Profile"), "Profile 2");
  // Names under another base word do not count, so numbering starts again at 1.
  EXPECT_EQ(NextProfileName({"Profile 1", "Profile 2"}, "Perfil"), "Perfil 1");

  std::vector<std::string> all;
  for (int n = 1; n <= 1000; ++n) all.push_back("P " + std::to_string(n));
  EXPECT_EQ(NextProfileName(all, "P"), "P 1000");
}

TEST(ProfileNames, Acceptable_RefusesEmptyControlAndForbiddenInAnyCase) {
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"Gaming", true},
      {"Jogos à noite", true},
      {"游戏", true},
      {"", false},
      {"two\nlines", false},
      {"tab\there", false},
      {std::string("nul\x01"), false},
      {"del\x7f", false},
      {"SHITTY keys", false},
      {"Porra", false},
      {"我的傻逼键", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsAcceptableProfileName(c.name), c.ok);
  }
}

}  // namespace
