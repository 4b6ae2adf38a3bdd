/*
 * Two threads share one DataStore for 150 rounds each, and any result that shows an operation
 * partly applied adds one to a shared atomic counter that must end at zero. The first test sets
 * key remapping and profile renaming against a worker that deletes and rewrites the custom layout.
 * The second closes and reopens the store on alternating models under that same worker. Both
 * threads are joined before the counter and the final rows are checked.
 */
#include <atomic>
#include <set>
#include <thread>

#include "StoreTestSupport.h"

namespace {

using ConcurrencyTest = StoreTest;

constexpr int kRounds = 150;
constexpr int kLayoutSize = 110;

std::vector<KeyLight> Layout(int round) {
  std::vector<KeyLight> rows;
  // Each round gives 110 rows whose fourth field runs 4..113 and whose last field is the round
  // number, so Layout(3) is 110 rows all ending in 3.
  for (int i = 0; i < kLayoutSize; ++i) rows.push_back({0, 1, 128, 4 + i, round});
  return rows;
}

// The UI thread: remaps keys and reads the profile's keys back.
void RemapKeys(DataStore& store, std::atomic<int>& broken) {
  std::vector<KeyAssignment> keys;
  for (int i = 0; i < kRounds; ++i) {
    // Key codes cycle through 4..13, so the 150 saves touch only 10 keys and should replace rows,
    // never add an eleventh.
    store.SaveKeyAssignment({.profile = 1, .key_code = 4 + i % 10, .macro_type = 1, .macro_value = 1 + i});
    store.GetKeyAssignments(1, 0, keys);
    std::set<int> codes;
    for (const KeyAssignment& k : keys) codes.insert(k.key_code);
    if (codes.size() != keys.size()) ++broken;  // two rows for one key
    store.RenameProfile(1, "round " + std::to_string(i));
  }
}

// The device worker: rewrites the custom layout and reads it back.
void RewriteLayout(DataStore& store, std::atomic<int>& broken, bool mustSucceed) {
  std::vector<KeyLight> rows;
  for (int i = 0; i < kRounds; ++i) {
    store.DeleteKeyLights();
    const int stored = store.AddKeyLights(Layout(i));
    // When the store may be closed mid-round, a failed add returning 0 is accepted, but any other
    // partial count is counted as broken.
    if (mustSucceed ? stored != kLayoutSize : stored != 0 && stored != kLayoutSize) ++broken;
    // Only one thread writes the layout, so a read should see 0 or 110 rows; a count such as 55 is
    // not a multiple of 110 and is counted.
    if (store.GetKeyLights(128, rows) % kLayoutSize != 0) ++broken;  // a layout seen half-written
    // The result is unused; it only adds another read against the store while the other thread
    // writes.
    store.GetActiveProfile();
  }
}

TEST_F(ConcurrencyTest, TwoThreads_HammeringOperations_SeeEveryOperationWhole) {
  // Profile 1 must exist before the threads start, since every save and rename in RemapKeys
  // addresses it.
  ASSERT_EQ(m_store.AddProfile({.name = "p"}), 1);
  std::atomic<int> broken{0};
  std::thread ui(RemapKeys, std::ref(m_store), std::ref(broken));
  std::thread worker(RewriteLayout, std::ref(m_store), std::ref(broken), true);
  ui.join();
  worker.join();
  EXPECT_EQ(broken, 0);
  std::vector<KeyAssignment> keys;
  // Ten distinct key codes were saved, so exactly ten rows must remain.
  EXPECT_EQ(m_store.GetKeyAssignments(1, 0, keys), 10);
  std::vector<KeyLight> rows;
  EXPECT_EQ(m_store.GetKeyLights(128, rows), kLayoutSize);
}

TEST_F(ConcurrencyTest, SwitchingModels_WhileTheWorkerWrites_NeverHalfWrites) {
  // Switches to model K2 before the worker starts; the loop then alternates K1 and K2 with a close
  // before each open.
  ASSERT_TRUE(m_store.OpenStore(Folder(), "K2"));
  std::atomic<int> broken{0};
  std::thread worker(RewriteLayout, std::ref(m_store), std::ref(broken), false);
  for (int i = 0; i < kRounds; ++i) {
    // Each close leaves a gap in which the worker's calls fail, which is why that thread runs with
    // mustSucceed false.
    m_store.CloseStore();
    EXPECT_TRUE(m_store.OpenStore(Folder(), i % 2 ? "K1" : "K2"));
  }
  worker.join();
  EXPECT_EQ(broken, 0);
}

}  // namespace
