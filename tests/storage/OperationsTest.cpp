/*
 * Exercises DataStore's row operations on the K1 store that StoreTest opens fresh for each test:
 * profiles, key assignments, imported key data, light settings, per-key lights, macros with their
 * records, and the music layer. Each test calls store methods, then checks return values and
 * out-parameters, or reads the raw tables back through QueryRows, so both the public results and
 * the stored rows are pinned down. Pre-sized vectors and pre-filled outputs show that lists are
 * replaced and how each failed lookup treats its output.
 */
#include "StoreTestSupport.h"

namespace {

using OperationsTest = StoreTest;

TEST_F(OperationsTest, Profiles_AddRenameActivateDelete) {
  // Status and type are the store's to decide: always written 0.
  EXPECT_EQ(m_store.AddProfile({.id = 9, .name = "One", .app = "app.exe", .type = 5, .status = 1}), 1);
  EXPECT_EQ(m_store.AddProfile({.name = "Two"}), 2);
  EXPECT_EQ(m_store.AddProfile({.name = "Three"}), 3);

  std::vector<Profile> list(2);  // reused vectors start over
  ASSERT_EQ(m_store.GetProfiles(list), 3);
  // An app left unset reads back as empty text, and every status and type is 0 as stored.
  EXPECT_EQ(list, (std::vector<Profile>{{1, "One", "app.exe", 0, 0}, {2, "Two", "", 0, 0}, {3, "Three", "", 0, 0}}));
  // No profile is active until SetActiveProfile marks one; 0 stands for none.
  EXPECT_EQ(m_store.GetActiveProfile(), 0);

  EXPECT_TRUE(m_store.RenameProfile(2, "Deux"));
  std::string name = "stale";
  EXPECT_TRUE(m_store.GetProfileName(2, name));
  EXPECT_EQ(name, "Deux");
  // An unknown id fails and also clears the output, unlike GetKeyAssignment and GetLightSetting,
  // which leave theirs untouched.
  EXPECT_FALSE(m_store.GetProfileName(42, name));
  EXPECT_EQ(name, "");

  EXPECT_TRUE(m_store.SetActiveProfile(2));
  EXPECT_TRUE(m_store.SetActiveProfile(3));
  // Exactly one row has status 1 after activating 2 and then 3, so activation moves the mark
  // rather than adding a second one.
  EXPECT_EQ(QueryRows(m_store, "SELECT profile FROM t_profile_data WHERE status = 1"), Rows{{"3"}});
  EXPECT_EQ(m_store.GetActiveProfile(), 3);

  EXPECT_TRUE(m_store.DeleteProfile(3));
  // Deleting the active profile leaves none active, and the count of 2 shows the three-entry list
  // was replaced.
  EXPECT_EQ(m_store.GetActiveProfile(), 0);
  EXPECT_EQ(m_store.GetProfiles(list), 2);
}

// Builds a key assignment for one profile and key, leaving every other field at its default.
KeyAssignment Key(int profile, int keyCode, int type, int value, int value2 = 0) {
  return {.profile = profile, .key_code = keyCode, .macro_type = type, .macro_value = value, .macro_value2 = value2};
}

TEST_F(OperationsTest, DeleteProfile_TakesItsKeysAlong) {
  ASSERT_EQ(m_store.AddProfile({.name = "One"}), 1);
  ASSERT_EQ(m_store.AddProfile({.name = "Two"}), 2);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(1, 4, 1, 1)), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(2, 5, 1, 1)), 0);
  ASSERT_GT(m_store.SaveKeyAssignment(Key(2, 6, 2, 7)), 0);

  ASSERT_TRUE(m_store.DeleteProfile(2));
  // Both key rows of profile 2 go with it, while profile 1's key 4 stays.
  EXPECT_EQ(QueryRows(m_store, "SELECT profile, key_code FROM t_key_macro_data"), (Rows{{"1", "4"}}));
}

TEST_F(OperationsTest, SaveKeyAssignment_KeepsAtMostOneRowPerKey) {
  struct Case {
    const char* what;
    KeyAssignment saved;
    bool returnsId;
    std::vector<int> valuesOfKey4;  // macro_value of the rows of key 4, profile 1
  };
  // The cases run in order on one store, each starting from what the previous left: key 4 holds 1,
  // then 7 after replacement, stays 7 when key code 0 is refused, becomes 0 when only value2 is
  // set, and vanishes once both values are 0.
  const std::vector<Case> cases = {
      {"disable stores a row", Key(1, 4, 1, 1), true, {1}},
      {"second function replaces the first", Key(1, 4, 2, 7), true, {7}},
      {"key code 0 touches nothing", Key(1, 0, 2, 9), false, {7}},
      {"only value2 set still stores", Key(1, 4, 12, 0, 3), true, {0}},
      {"both values 0 restores the default", Key(1, 4, 2, 0, 0), false, {}},
      {"restoring again is harmless", Key(1, 4, 0, 0, 0), false, {}},
  };
  m_store.SaveKeyAssignment(Key(2, 4, 1, 1));  // the same key in another profile stays throughout
  // Each stored row must get a larger id than the last, so a replacement is a new row, not an
  // update of the old one.
  int lastId = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int id = m_store.SaveKeyAssignment(c.saved);
    if (c.returnsId) {
      EXPECT_GT(id, lastId);
      lastId = id;
    } else {
      // Zero covers both a refused key code 0 and a save that restores the default by removing the
      // row.
      EXPECT_EQ(id, 0);
    }
    std::vector<int> values;
    // Only profile 1's rows are collected; since no case stores another key there, they are key
    // 4's rows.
    for (const auto& row : QueryRows(m_store, "SELECT macro_value FROM t_key_macro_data WHERE profile = 1"))
      values.push_back(std::stoi(row[0]));
    EXPECT_EQ(values, c.valuesOfKey4);
    // Profile 2's key 4 survives every replacement and removal, so saving is scoped to profile and
    // key together.
    EXPECT_EQ(QueryRows(m_store, "SELECT count(*) FROM t_key_macro_data WHERE profile = 2"), Rows{{"1"}});
  }
}

TEST_F(OperationsTest, KeyAssignments_ReadBackEveryField_ByProfileAndLayer) {
  // Distinct values everywhere, so a column read from the wrong position shows.
  const KeyAssignment a{0, 1, 0, 0x04, 11, "layout A", 2, 0x10, 0x20, 0x30, "Ctrl+A"};
  const KeyAssignment b{0, 1, 0, 0x05, 12, "layout B", 3, 7, 0, 0, "Macro 7"};
  // otherLayer and otherProfile share a's key code but sit on layer 1 and profile 2, so a read
  // that ignored either filter would return them.
  const KeyAssignment otherLayer{0, 1, 1, 0x04, 0, "", 1, 1, 0, 0, ""};
  const KeyAssignment otherProfile{0, 2, 0, 0x04, 0, "", 1, 1, 0, 0, ""};
  std::vector<KeyAssignment> saved;
  for (KeyAssignment k : {a, b, otherLayer, otherProfile}) {
    // The returned id is written back so that saved holds exactly what a read should return.
    k.key_id = m_store.SaveKeyAssignment(k);
    ASSERT_NE(k.key_id, 0);
    saved.push_back(k);
  }

  KeyAssignment one;
  EXPECT_TRUE(m_store.GetKeyAssignment(1, 0, 0x04, one));
  EXPECT_EQ(one, saved[0]);
  EXPECT_FALSE(m_store.GetKeyAssignment(1, 0, 0x06, one));
  EXPECT_EQ(one, saved[0]);  // left as it was

  // Five entries going in and two coming out shows the list is replaced, not filled in place.
  std::vector<KeyAssignment> list(5);
  EXPECT_EQ(m_store.GetKeyAssignments(1, 0, list), 2);
  EXPECT_EQ(list, (std::vector<KeyAssignment>{saved[0], saved[1]}));
  EXPECT_EQ(m_store.GetKeyAssignments(1, 1, list), 1);

  // DeleteProfileKeys clears every layer of profile 1 and empties the list, while profile 2's key
  // stays.
  EXPECT_TRUE(m_store.DeleteProfileKeys(1));
  EXPECT_EQ(m_store.GetKeyAssignments(1, 0, list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(m_store.GetKeyAssignments(2, 0, list), 1);
}

TEST_F(OperationsTest, GetKeyOtherData_FillsOnlyWhenTheRowExists) {
  // Only imported databases carry these rows; the program never writes them.
  ASSERT_EQ(m_store.Execute("INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES ('Editor', '/usr/bin/ed', 8)"),
            kSQLiteOk);
  // Sentinel values make it visible whether a call wrote its outputs.
  std::string desc = "d", param = "p";
  int type = -1;
  // No row has id 2, yet the call returns true and leaves all three outputs as they were, so the
  // result alone does not tell whether a row was found.
  EXPECT_TRUE(m_store.GetKeyOtherData(2, desc, param, type));
  EXPECT_EQ(std::tie(desc, param, type), std::make_tuple("d", "p", -1));
  // The inserted row took macro_value 1 from the AUTOINCREMENT key, and that is the id looked up
  // here.
  EXPECT_TRUE(m_store.GetKeyOtherData(1, desc, param, type));
  EXPECT_EQ(std::tie(desc, param, type), std::make_tuple("Editor", "/usr/bin/ed", 8));
}

TEST_F(OperationsTest, LightSettings_StoreUpdateAndActivate) {
  LightSetting wave{0, 1, "Wave", 3, 4, 2, 1, 1, 5, 0x00FF8040, 0x1F, 77, 1};
  LightSetting still{0, 1, "Still", 1, 1, 1, 0, 0, 0, 0xFF, 0x01, 0, 0};
  LightSetting otherProfile{0, 2, "Wave", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (LightSetting* s : {&wave, &still, &otherProfile}) {
    s->light_id = m_store.AddLightSetting(*s);
    ASSERT_NE(s->light_id, 0);
  }
  // Counts are per profile: profile 1 has wave and still, profile 3 nothing.
  EXPECT_EQ(m_store.CountLightSettings(1), 2);
  EXPECT_EQ(m_store.CountLightSettings(3), 0);

  LightSetting read;
  // Lookup is by profile and mode; a missing mode leaves read as it was.
  ASSERT_TRUE(m_store.GetLightSetting(1, 3, read));
  EXPECT_EQ(read, wave);
  EXPECT_FALSE(m_store.GetLightSetting(1, 9, read));
  EXPECT_EQ(read, wave);

  // The update carries the eight parameters only; name and status stay.
  const LightSetting update{99, 9, "ignored", 9, 5, 3, 2, 0, 6, 0x123456, 0x2F, 88, 0};
  EXPECT_TRUE(m_store.UpdateLightSetting(1, 3, update));
  ASSERT_TRUE(m_store.GetLightSetting(1, 3, read));
  // Id, profile, name and status keep wave's values, so update's 99, 9, "ignored" and status 0
  // were all dropped.
  EXPECT_EQ(read, (LightSetting{wave.light_id, 1, "Wave", 3, 5, 3, 2, 0, 6, 0x123456, 0x2F, 88, 1}));

  // Activating a mode of profile 2 clears the mark of profile 1 as well.
  EXPECT_EQ(m_store.GetActiveLightMode(1), 3);
  EXPECT_TRUE(m_store.SetActiveLightMode(2, 3));
  EXPECT_EQ(m_store.GetActiveLightMode(1), 0);
  EXPECT_EQ(m_store.GetActiveLightMode(2), 3);

  std::vector<LightSetting> list(1);
  // The one-entry list comes back with two, still after wave.
  EXPECT_EQ(m_store.GetLightSettings(1, list), 2);
  EXPECT_EQ(list[1], still);
}

TEST_F(OperationsTest, KeyLights_CustomLayoutOfEveryProfile) {
  std::vector<KeyLight> rows;
  // 110 lights go round the profiles 1 to 3 with third field 128, so i = 5 gives profile 3, key
  // code 9 and colour 0x010203 * 5; one more row uses 129.
  for (int i = 0; i < 110; ++i) rows.push_back({0, 1 + i % 3, 128, 4 + i, 0x010203 * i});
  rows.push_back({0, 1, 129, 4, 0xFF});
  ASSERT_EQ(m_store.AddKeyLights(rows), 111);
  // An empty batch inserts nothing and returns 0.
  EXPECT_EQ(m_store.AddKeyLights({}), 0);

  std::vector<KeyLight> list(3);
  // The lookup returns the 128 rows of all three profiles, replacing the three-entry list.
  ASSERT_EQ(m_store.GetKeyLights(128, list), 110);
  for (size_t i = 0; i < list.size(); ++i) {
    // Ids run 1 to 110 in insertion order, so each expected row gets its id before the comparison.
    rows[i].keylight_id = static_cast<int>(i) + 1;
    EXPECT_EQ(list[i], rows[i]);
  }
  // DeleteKeyLights removes the 128 rows here, yet the single 129 row stays.
  EXPECT_TRUE(m_store.DeleteKeyLights());
  EXPECT_EQ(m_store.GetKeyLights(128, list), 0);
  EXPECT_EQ(m_store.GetKeyLights(129, list), 1);
}

TEST_F(OperationsTest, Macros_AddEditAndRead) {
  EXPECT_EQ(m_store.AddMacro("Macro 1"), 1);
  EXPECT_EQ(m_store.AddMacroFull({.name = "Copy", .link_count = 4, .play_times = 3, .delay_type = 3, .delay_time = 250}),
            2);
  Macro m;
  ASSERT_TRUE(m_store.GetMacro(1, m));
  // A macro added by name alone reads back with play_times 1 and delay_type 1, every other field
  // at its default.
  EXPECT_EQ(m, (Macro{.macro_id = 1, .name = "Macro 1", .play_times = 1, .delay_type = 1}));
  EXPECT_FALSE(m_store.GetMacro(3, m));
  // A missing macro leaves m as it was.
  EXPECT_EQ(m.macro_id, 1);

  EXPECT_TRUE(m_store.RenameMacro(2, "Paste"));
  // Only play_times, delay_type and delay_time are written; the name and link_count given here are
  // dropped, as the list check below shows.
  EXPECT_TRUE(m_store.UpdateMacroPlayback({.macro_id = 2, .name = "ignored", .link_count = 9, .play_times = 5,
                                           .delay_type = 2, .delay_time = 10}));
  int times = 0;
  EXPECT_TRUE(m_store.GetMacroPlayTimes(2, times));
  EXPECT_EQ(times, 5);
  // A missing macro fails without touching times.
  EXPECT_FALSE(m_store.GetMacroPlayTimes(3, times));
  EXPECT_EQ(times, 5);

  std::vector<Macro> list(4);
  ASSERT_EQ(m_store.GetMacros(list), 2);
  // Positionally: id 2, the new name, the original link_count 4 and the updated playback values.
  EXPECT_EQ(list[1], (Macro{2, "Paste", 4, 5, 2, 10}));
}

TEST_F(OperationsTest, MacroRecords_ReadInIndexOrder_AndCountOnlyEvents) {
  const int id = m_store.AddMacro("m");
  // The fourth field is the index; the records go in with indexes 2, 1, 0 and come back sorted by
  // it, so their ids read 3, 2, 1.
  const std::vector<MacroRecord> records = {
      {0, id, 2, 2, 0x41, 30, "A up"},
      {0, id, 1, 1, 0, 0, "separator"},  // type 1 is not an event
      {0, id, 2, 0, 0x41, 50, "A down"},
  };
  EXPECT_TRUE(m_store.AddMacroRecords(records));
  // The record belongs to a macro id never added, and its id 4 follows the three above.
  EXPECT_EQ(m_store.AddMacroRecord({0, id + 1, 2, 0, 0x42, 0, "other macro"}), 4);

  std::vector<MacroRecord> list(2);
  ASSERT_EQ(m_store.GetMacroRecords(id, list), 3);
  EXPECT_EQ(list, (std::vector<MacroRecord>{{3, id, 2, 0, 0x41, 50, "A down"},
                                            {2, id, 1, 1, 0, 0, "separator"},
                                            {1, id, 2, 2, 0x41, 30, "A up"}}));
  // Of three records only the two of type 2 are counted.
  EXPECT_EQ(m_store.CountMacroEvents(id), 2);

  EXPECT_TRUE(m_store.DeleteMacroRecords(id));
  EXPECT_EQ(m_store.GetMacroRecords(id, list), 0);
  // Deleting one macro's records leaves the other macro's record in place.
  EXPECT_EQ(m_store.CountMacroEvents(id + 1), 1);
}

TEST_F(OperationsTest, DeleteMacro_RemovesItsEventsAndTheKeysThatPlayIt) {
  const int doomed = m_store.AddMacro("doomed");
  const int kept = m_store.AddMacro("kept");
  m_store.AddMacroRecords({{0, doomed, 2, 0, 0x41, 0, "a"}, {0, kept, 2, 0, 0x42, 0, "b"}});
  m_store.SaveKeyAssignment(Key(1, 4, 3, doomed));
  m_store.SaveKeyAssignment(Key(2, 5, 3, doomed));
  m_store.SaveKeyAssignment(Key(1, 6, 2, doomed));  // a shortcut whose value merely equals the id
  m_store.SaveKeyAssignment(Key(1, 7, 3, kept));

  // The doomed macro, its record and its type 3 keys in both profiles go; the type 2 key with the
  // same value and the key playing kept stay.
  EXPECT_TRUE(m_store.DeleteMacro(doomed));
  EXPECT_EQ(QueryRows(m_store, "SELECT name FROM t_macro_data"), Rows{{"kept"}});
  EXPECT_EQ(QueryRows(m_store, "SELECT macro_id FROM t_macrorecord"), Rows{{std::to_string(kept)}});
  EXPECT_EQ(QueryRows(m_store, "SELECT profile, key_code FROM t_key_macro_data ORDER BY key_code"),
            (Rows{{"1", "6"}, {"1", "7"}}));
}

TEST_F(OperationsTest, MusicLayer_IsAlwaysProfileOneLayerOne) {
  EXPECT_EQ(m_store.CountMusicLayers(5), 0);
  // The profile argument 5 is ignored: the layer reads back as profile 1, and counting for profile
  // 7 already sees it.
  ASSERT_EQ(m_store.AddMusicLayer(5, "Layer", 2), 1);
  EXPECT_EQ(m_store.CountMusicLayers(7), 1);

  MusicLayer layer;
  ASSERT_TRUE(m_store.GetMusicLayer(1, layer));
  // The last argument 2 becomes foremode; the other parameters get fixed starting values.
  EXPECT_EQ(layer, (MusicLayer{1, 1, "Layer", 0, 2, 300, 0, 100}));
  EXPECT_EQ(QueryRows(m_store, "SELECT sel FROM t_musiclayer_data"), Rows{{"0"}});
  EXPECT_FALSE(m_store.GetMusicLayer(2, layer));

  // Only deviceindex, foremode, fore_amplitude, backmode and backb_right are written; id, profile
  // and name stay as added.
  EXPECT_TRUE(m_store.UpdateMusicLayer(5, {.layer_id = 9, .profile = 9, .name = "ignored", .deviceindex = 1,
                                           .foremode = 3, .fore_amplitude = 150, .backmode = 2, .backb_right = 40}));
  ASSERT_TRUE(m_store.GetMusicLayer(1, layer));
  EXPECT_EQ(layer, (MusicLayer{1, 1, "Layer", 1, 3, 150, 2, 40}));

  EXPECT_EQ(m_store.GetSelectedMusicLayer(3), 0);
  // Arguments 3 and 4 still set sel to 1, which GetSelectedMusicLayer then reports.
  EXPECT_TRUE(m_store.SelectMusicLayer(3, 4));
  EXPECT_EQ(m_store.GetSelectedMusicLayer(3), 1);
}

}  // namespace
