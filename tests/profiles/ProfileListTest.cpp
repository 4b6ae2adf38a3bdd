/*
 * Checks LoadProfileListing against a StoreTest store. A new store gets three numbered profiles
 * and its default settings exactly once. Stored names are shown with the requested base word
 * without being rewritten. With no active mark the first profile becomes current and is stored as
 * active, and a closed store gives an empty listing with current 0.
 */
#include <gtest/gtest.h>

#include "profiles/ProfileList.h"
#include "storage/StoreTestSupport.h"

namespace {

using ProfileListTest = StoreTest;

TEST_F(ProfileListTest, NewDatabase_GetsThreeProfilesAndTheDefaultsOnce) {
  const ProfileListing first = LoadProfileListing(m_store, "Profile", 1033);
  EXPECT_EQ(first.items, (std::vector<ProfileItem>{{1, "Profile 1"}, {2, "Profile 2"}, {3, "Profile 3"}}));
  EXPECT_EQ(first.current, 1);
  EXPECT_EQ(m_store.GetActiveProfile(), 1);
  // Counted after the first load so the second load can be shown to add no settings rows; the
  // check below also makes sure there were some to count.
  const Rows settings = QueryRows(m_store, "SELECT count(*) FROM t_configdata");

  // Loading again finds them and adds nothing.
  const ProfileListing again = LoadProfileListing(m_store, "Profile", 1033);
  EXPECT_EQ(again.items, first.items);
  EXPECT_EQ(QueryRows(m_store, "SELECT count(*) FROM t_configdata"), settings);
  EXPECT_NE(settings, (Rows{{"0"}}));
}

TEST_F(ProfileListTest, ShownNamesFollowTheLanguage_AndAMissingActiveMarkFallsOnTheFirst) {
  ASSERT_EQ(m_store.AddProfile({.name = "Profile 1"}), 1);
  ASSERT_EQ(m_store.AddProfile({.name = "My keys"}), 2);
  // Profile 1 is shown with the base word passed in, while the stored name stays as it was added.
  const ProfileListing listing = LoadProfileListing(m_store, "配置方案", 2052);
  EXPECT_EQ(listing.items, (std::vector<ProfileItem>{{1, "配置方案 1"}, {2, "My keys"}}));
  EXPECT_EQ(listing.current, 1);
  EXPECT_EQ(m_store.GetActiveProfile(), 1);
  std::string stored;
  ASSERT_TRUE(m_store.GetProfileName(1, stored));
  EXPECT_EQ(stored, "Profile 1");

  ASSERT_TRUE(m_store.SetActiveProfile(2));
  EXPECT_EQ(LoadProfileListing(m_store, "配置方案", 2052).current, 2);
}

TEST_F(ProfileListTest, ClosedStore_ListsNothing) {
  m_store.CloseStore();
  const ProfileListing listing = LoadProfileListing(m_store, "Profile", 1033);
  EXPECT_TRUE(listing.items.empty());
  EXPECT_EQ(listing.current, 0);
}

}  // namespace
