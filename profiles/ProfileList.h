#pragma once

#include <string>
#include <vector>

class DataStore;

// The profiles of the open database as the key page lists them.
struct ProfileItem {
  int id = 0;
  std::string shown;  // the display name in the current language
  bool operator==(const ProfileItem&) const = default;
};

struct ProfileListing {
  std::vector<ProfileItem> items;  // in row order
  int current = 0;                 // the active profile; 0 with no profiles
};

// Reads the profiles. A database without any gets three, named from
// `baseWord` ("<base> 1" … "<base> 3"), the default settings and the first
// marked active. When no profile is marked active, the first listed becomes
// the active one.
ProfileListing LoadProfileListing(DataStore& store, const std::string& baseWord, int languageId);
