/*
 * Checks the settings read and write functions against a simulated store that SetUp installs as
 * the global store and TearDown removes. Every call looks up the key named by the current
 * ProductName at the time of the call. A read creates a missing key and gives 0; when the key is
 * broken or cannot be created, the language reads as 1046, other settings read as 0, and writes
 * are dropped.
 */
#include <gtest/gtest.h>

#include "app/ProductName.h"
#include "app/StoredSettings.h"
#include "platform/sim/SimSettingsStore.h"

namespace {

class StoredSettings : public ::testing::Test {
 protected:
  void SetUp() override { SetSettingsStore(&m_store); }
  void TearDown() override { SetSettingsStore(nullptr); }
  std::string Product() const { return ProductName(); }

  platform::sim::SimSettingsStore m_store;
};

}  // namespace

// With no key yet, the first read creates it and gives 0; the 1046 fallback applies only when the
// key is unusable.
TEST_F(StoredSettings, TheFirstReadCreatesTheKeyAndReadsZero) {
  EXPECT_EQ(ReadLanguageId(), 0);
  EXPECT_TRUE(m_store.HasKey(Product()));
  EXPECT_EQ(ReadSetting("exit_mode"), 0);
}

TEST_F(StoredSettings, ValuesRoundTripAsDecimalText) {
  m_store.CreateKey(Product());
  // Stored under the value name "LCID" as decimal text, as the next checks show.
  WriteLanguageId(1046);
  WriteSetting("exit_mode", "2");
  EXPECT_EQ(m_store.Value(Product(), "LCID"), "1046");
  EXPECT_EQ(ReadLanguageId(), 1046);
  EXPECT_EQ(ReadSetting("exit_mode"), 2);
}

TEST_F(StoredSettings, UnusableKeysGiveTheFallbacksAndDropWrites) {
  m_store.SetKeyBroken(Product(), true);
  EXPECT_EQ(ReadLanguageId(), 1046);
  EXPECT_EQ(ReadSetting("exit_mode"), 0);
  WriteSetting("exit_mode", "1");
  // The key is repaired before the check so the store can be read; an empty value shows that the
  // write made while it was broken was dropped.
  m_store.SetKeyBroken(Product(), false);
  EXPECT_EQ(m_store.Value(Product(), "exit_mode"), "");
}

TEST_F(StoredSettings, AKeyThatCannotBeCreatedReadsAsTheFallbackLanguage) {
  m_store.SetCreateFails(true);
  EXPECT_EQ(ReadLanguageId(), 1046);
  EXPECT_EQ(ReadSetting("exit_mode"), 0);
  WriteLanguageId(2052);  // no key: nothing is written, nothing breaks
  EXPECT_FALSE(m_store.HasKey(Product()));
}

TEST_F(StoredSettings, ValuesThatAreNotNumbersOrTooLongReadAsZero) {
  m_store.CreateKey(Product());
  const struct {
    std::string stored;
    int value;
  } cases[] = {{"abc", 0}, {"", 0}, {"12abc", 12}, {std::string(254, '7'), 2147483647}, {std::string(255, '7'), 0}};
  for (const auto& c : cases) {
    m_store.WriteValue(Product(), "exit_mode", c.stored);
    EXPECT_EQ(ReadSetting("exit_mode"), c.value) << c.stored.size();
  }
}

TEST_F(StoredSettings, EachProductNameHasItsOwnKey) {
  m_store.CreateKey(Product());
  WriteSetting("exit_mode", "1");
  const std::string before = Product();
  SetProductName("Another Product");
  // After the rename, the read creates and reads the new product's key, which is empty, so it
  // gives 0; switching back finds the 1 written earlier.
  EXPECT_EQ(ReadSetting("exit_mode"), 0);
  EXPECT_TRUE(m_store.HasKey("Another Product"));
  SetProductName(before);
  EXPECT_EQ(ReadSetting("exit_mode"), 1);
}
