/*
 * Builds the key page's profile list, seeding a database that has no profiles and making sure one
 * profile is marked active.
 */
#include "profiles/ProfileList.h"

#include "profiles/ProfileNames.h"
#include "storage/DataStore.h"

ProfileListing LoadProfileListing(DataStore& store, const std::string& baseWord, int languageId) {
  std::vector<Profile> profiles;
  store.GetProfiles(profiles);
  if (profiles.empty()) {
    int first = 0;
    for (int n = 1; n <= 3; ++n) {
      // E.g. baseWord "Profile" gives "Profile 1", "Profile 2" and "Profile 3"; WriteDefaultConfig
      // runs once, right after the first add.
      const int id = store.AddProfile({.name = baseWord + " " + std::to_string(n)});
      if (n == 1) {
        first = id;
        store.WriteDefaultConfig();
      }
    }
    // When the first add failed nothing is set active here; the check below may still pick the
    // first row read back.
    if (first > 0) store.SetActiveProfile(first);
    store.GetProfiles(profiles);
  }

  ProfileListing listing;
  for (const Profile& profile : profiles) {
    listing.items.push_back({profile.id, ProfileDisplayName(profile.name, languageId, baseWord)});
  }
  listing.current = store.GetActiveProfile();
  // An empty list keeps whatever GetActiveProfile returned, and nothing is written.
  if (listing.current == 0 && !listing.items.empty()) {
    listing.current = listing.items.front().id;
    store.SetActiveProfile(listing.current);
  }
  return listing;
}
