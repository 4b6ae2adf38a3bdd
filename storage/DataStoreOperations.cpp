// The named data operations of the DataStore. Each holds the store lock, runs
// fixed SQL with bound parameters, and reads rows by column position.

#include "storage/DataStore.h"
#include "storage/StatementHelpers.h"
#include "storage/StoreLock.h"

using namespace storage::detail;

namespace {

// The light id of the custom per-key colour layout.
constexpr int kCustomKeyLightId = 128;
// Macro events of this type are not counted as events (the record list's
// separator lines).
constexpr int kUncountedEventType = 1;
// Keys that play a macro have this function type and the macro id as value.
constexpr int kMacroFunctionType = 3;
// There is one music layer, always in profile 1.
constexpr int kMusicProfile = 1;
constexpr int kMusicLayer = 1;

// Each reader takes columns by position, in the CREATE TABLE order of kSchema. Reordering or
// inserting a column in the schema silently shifts every field read after it.
Profile ReadProfile(const SQLiteStatement& row) {
  Profile profile;
  profile.id = row.ColumnInt(0);
  profile.name = row.ColumnString(1);
  profile.status = row.ColumnInt(2);
  profile.app = row.ColumnString(3);
  profile.type = row.ColumnInt(4);
  return profile;
}

// Eleven columns, 0 to 10, with key_id first as in t_key_macro_data.
KeyAssignment ReadKeyAssignment(const SQLiteStatement& row) {
  KeyAssignment key;
  key.key_id = row.ColumnInt(0);
  key.profile = row.ColumnInt(1);
  key.fn_layer = row.ColumnInt(2);
  key.key_code = row.ColumnInt(3);
  key.layout_value = row.ColumnInt(4);
  key.layout_desc = row.ColumnString(5);
  key.macro_type = row.ColumnInt(6);
  key.macro_value = row.ColumnInt(7);
  key.macro_value2 = row.ColumnInt(8);
  key.macro_value3 = row.ColumnInt(9);
  key.macro_desc = row.ColumnString(10);
  return key;
}

LightSetting ReadLightSetting(const SQLiteStatement& row) {
  LightSetting light;
  light.light_id = row.ColumnInt(0);
  light.profile = row.ColumnInt(1);
  light.name = row.ColumnString(2);
  light.mode = row.ColumnInt(3);
  light.brightness = row.ColumnInt(4);
  light.speed = row.ColumnInt(5);
  light.direction = row.ColumnInt(6);
  light.colorful = row.ColumnInt(7);
  light.colorindex = row.ColumnInt(8);
  light.color_value = row.ColumnInt(9);
  light.config_func = row.ColumnInt(10);
  light.reserved = row.ColumnInt(11);
  light.status = row.ColumnInt(12);
  return light;
}

KeyLight ReadKeyLight(const SQLiteStatement& row) {
  KeyLight light;
  light.keylight_id = row.ColumnInt(0);
  light.profile = row.ColumnInt(1);
  light.light_id = row.ColumnInt(2);
  light.key_code = row.ColumnInt(3);
  light.key_rgb = row.ColumnInt(4);
  return light;
}

Macro ReadMacro(const SQLiteStatement& row) {
  Macro macro;
  macro.macro_id = row.ColumnInt(0);
  macro.play_times = row.ColumnInt(1);
  macro.delay_type = row.ColumnInt(2);
  macro.delay_time = row.ColumnInt(3);
  macro.link_count = row.ColumnInt(4);
  macro.name = row.ColumnString(5);
  return macro;
}

MacroRecord ReadMacroRecord(const SQLiteStatement& row) {
  MacroRecord record;
  record.record_id = row.ColumnInt(0);
  record.macro_id = row.ColumnInt(1);
  record.type = row.ColumnInt(2);
  record.record_index = row.ColumnInt(3);
  record.desc = row.ColumnString(4);
  record.value = row.ColumnInt(5);
  record.delay_time = row.ColumnInt(6);
  return record;
}

// Column 8, sel, is not read, so a MusicLayer read here carries no selection mark;
// GetSelectedMusicLayer reports it instead.
MusicLayer ReadMusicLayer(const SQLiteStatement& row) {
  MusicLayer layer;
  layer.layer_id = row.ColumnInt(0);
  layer.profile = row.ColumnInt(1);
  layer.name = row.ColumnString(2);
  layer.deviceindex = row.ColumnInt(3);
  layer.foremode = row.ColumnInt(4);
  layer.fore_amplitude = row.ColumnInt(5);
  layer.backmode = row.ColumnInt(6);
  layer.backb_right = row.ColumnInt(7);
  return layer;
}

// Empties `list`, then appends one record per result row. Returns the number
// of rows read.
template <typename Record, typename Reader, typename... Args>
int ReadList(SQLiteDB& db, std::vector<Record>& list, Reader read, const char* sql, const Args&... args) {
  // The list is cleared first, so a failed query leaves it empty. The loop keeps appending while
  // Run's first step and each later Step report a row; three matching rows give a size of 3.
  list.clear();
  SQLiteStatement statement;
  for (int code = Run(db, statement, sql, args...); code == kSQLiteRow; code = statement.Step()) {
    list.push_back(read(statement));
  }
  return static_cast<int>(list.size());
}

// Fills `out` from the first row; leaves it alone when there is none.
template <typename Record, typename Reader, typename... Args>
bool ReadOne(SQLiteDB& db, Record& out, Reader read, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  // Only the first row is read, and any further matches are ignored.
  if (Run(db, statement, sql, args...) != kSQLiteRow) return false;
  out = read(statement);
  return true;
}

// Column 0 of the first row, or 0.
template <typename... Args>
int ReadInt(SQLiteDB& db, const char* sql, const Args&... args) {
  SQLiteStatement statement;
  // A returned 0 means no row, a failed query, or a stored 0 alike.
  if (Run(db, statement, sql, args...) != kSQLiteRow) return 0;
  return statement.ColumnInt(0);
}

// Shared by AddMacro and AddMacroFull. macro_id is not listed, so SQLite assigns it.
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kInsertMacroRecord =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) VALUES (?, ?, ?, ?, ?, ?);";

// Shared by the single and batch inserts. record_id is not written, so a caller's record_id is
// ignored and the new id is returned.
int InsertMacroRecord(SQLiteDB& db, const MacroRecord& r) {
  return Insert(db, kInsertMacroRecord, r.macro_id, r.type, r.record_index, r.desc, r.value, r.delay_time);
}

}  // namespace

// ---------------------------------------------------------------- profiles

int DataStore::AddProfile(const Profile& profile) {
  StoreLock lock(&m_lock);
  // The profile id is not bound, so SQLite assigns a new one; profile.status and profile.type are
  // ignored.
  return Insert(*this, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);", profile.name, 0,
                profile.app, 0);
}

bool DataStore::DeleteProfile(int id) {
  StoreLock lock(&m_lock);
  // The profile's keys go with it: SQLite hands the highest row id out
  // again, so keys left behind would reappear on the next new profile.
  return Atomically(*this, [&] {
    // The && skips the key delete when the profile delete fails, and that false is what Atomically
    // receives.
    return Write(*this, "DELETE FROM t_profile_data WHERE profile = ?", id) &&
           Write(*this, "DELETE FROM t_key_macro_data WHERE profile = ?", id);
  });
}

bool DataStore::RenameProfile(int id, const std::string& name) {
  StoreLock lock(&m_lock);
  return Write(*this, "UPDATE t_profile_data SET name = ? WHERE profile = ?", name, id);
}

bool DataStore::GetProfileName(int id, std::string& name) {
  StoreLock lock(&m_lock);
  // Clearing first makes a missing profile yield an empty name, unlike the other single-row reads,
  // which leave `out` untouched.
  name.clear();
  return ReadOne(
      *this, name, [](const SQLiteStatement& row) { return row.ColumnString(0); },
      "SELECT name FROM t_profile_data WHERE profile = ?", id);
}

int DataStore::GetProfiles(std::vector<Profile>& list) {
  StoreLock lock(&m_lock);
  return ReadList(*this, list, ReadProfile, "SELECT * FROM t_profile_data");
}

bool DataStore::SetActiveProfile(int id) {
  StoreLock lock(&m_lock);
  SQLiteStatement statement;
  // The result of this clear-all is not checked. An id with no row ends with every profile at
  // status 0, so GetActiveProfile returns 0.
  Run(*this, statement, "UPDATE t_profile_data SET status = ?", 0);
  return IsStepOk(Run(*this, statement, "UPDATE t_profile_data SET status = ? WHERE profile = ?", 1, id));
}

int DataStore::GetActiveProfile() {
  StoreLock lock(&m_lock);
  // With several rows at status 1, the first one SQLite returns wins. AUTOINCREMENT ids start at
  // 1, so 0 never names a real profile.
  return ReadInt(*this, "SELECT profile FROM t_profile_data WHERE status = ?", 1);
}

// ---------------------------------------------------------- key functions

int DataStore::SaveKeyAssignment(const KeyAssignment& a) {
  StoreLock lock(&m_lock);
  // A zero key code returns before any SQL runs.
  if (a.key_code == 0) return 0;
  const char* removeOld = "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?";
  // Only macro_value and macro_value2 decide this. For example, type 3 with values 0 and 0 counts
  // as the default and deletes the row, whatever macro_type and macro_value3 hold.
  if (a.macro_value == 0 && a.macro_value2 == 0) {
    // The key's default function is stored as no row at all.
    Write(*this, removeOld, a.profile, a.fn_layer, a.key_code);
    return 0;
  }
  // Replace in one transaction: a failed insert must not cost the user the
  // key's previous function, and a failed delete must not leave two rows.
  int id = 0;
  const bool saved = Atomically(*this, [&] {
    if (!Write(*this, removeOld, a.profile, a.fn_layer, a.key_code)) return false;
    id = Insert(*this,
                "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type, "
                "macro_value, macro_value2, macro_value3, macro_desc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                a.profile, a.fn_layer, a.key_code, a.layout_value, a.layout_desc, a.macro_type, a.macro_value,
                a.macro_value2, a.macro_value3, a.macro_desc);
    // Insert gives 0 on failure, and that false reaches Atomically.
    return id != 0;
  });
  // When the transaction does not complete, 0 is returned even if the insert had produced an id.
  return saved ? id : 0;
}

bool DataStore::GetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignment& out) {
  StoreLock lock(&m_lock);
  // If several rows match the triple, the first returned is used.
  return ReadOne(*this, out, ReadKeyAssignment,
                 "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?", profile,
                 fnLayer, keyCode);
}

int DataStore::GetKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignment>& list) {
  StoreLock lock(&m_lock);
  return ReadList(*this, list, ReadKeyAssignment, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?",
                  profile, fnLayer);
}

bool DataStore::DeleteProfileKeys(int profile) {
  StoreLock lock(&m_lock);
  return Write(*this, "DELETE FROM t_key_macro_data WHERE profile = ?", profile);
}

bool DataStore::GetKeyOtherData(int id, std::string& desc, std::string& param, int& type) {
  StoreLock lock(&m_lock);
  SQLiteStatement statement;
  // The outputs are written only on a row, and the method returns true regardless. Callers must
  // preset desc, param and type to tell a missing row apart.
  if (Run(*this, statement, "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?", id) ==
      kSQLiteRow) {
    desc = statement.ColumnString(0);
    param = statement.ColumnString(1);
    type = statement.ColumnInt(2);
  }
  return true;
}

// ---------------------------------------------------------- light modes

int DataStore::CountLightSettings(int profile) {
  StoreLock lock(&m_lock);
  // count(*) always yields one row, so 0 here means no rows or a failed query.
  return ReadInt(*this, "select count(*) FROM t_light_data WHERE profile = ?", profile);
}

int DataStore::AddLightSetting(const LightSetting& s) {
  StoreLock lock(&m_lock);
  return Insert(*this,
                "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, colorindex, "
                "color_value, config_func, reserved, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                s.profile, s.name, s.mode, s.brightness, s.speed, s.direction, s.colorful, s.colorindex,
                s.color_value, s.config_func, s.reserved, s.status);
}

bool DataStore::UpdateLightSetting(int profile, int mode, const LightSetting& s) {
  StoreLock lock(&m_lock);
  // Only these eight columns change. Name, status and light_id stay, and every row with this
  // profile and mode is updated.
  return Write(*this,
               "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
               "color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?",
               s.brightness, s.speed, s.direction, s.colorful, s.colorindex, s.color_value, s.config_func,
               s.reserved, profile, mode);
}

bool DataStore::SetActiveLightMode(int profile, int mode) {
  StoreLock lock(&m_lock);
  SQLiteStatement statement;
  // Status is cleared across every profile, not just this one, so at most one light mode is active
  // in the whole table. The result is unchecked.
  Run(*this, statement, "UPDATE t_light_data SET status = ?", 0);
  return IsStepOk(
      Run(*this, statement, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?", 1, profile, mode));
}

int DataStore::GetActiveLightMode(int profile) {
  StoreLock lock(&m_lock);
  // Returns 0 both when this profile has no active mode and when another profile holds the single
  // active mark.
  return ReadInt(*this, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?", profile, 1);
}

bool DataStore::GetLightSetting(int profile, int mode, LightSetting& out) {
  StoreLock lock(&m_lock);
  return ReadOne(*this, out, ReadLightSetting, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?", profile,
                 mode);
}

int DataStore::GetLightSettings(int profile, std::vector<LightSetting>& list) {
  StoreLock lock(&m_lock);
  return ReadList(*this, list, ReadLightSetting, "SELECT * FROM t_light_data WHERE profile = ?", profile);
}

// ---------------------------------------------------------- per-key colours

int DataStore::AddKeyLights(const std::vector<KeyLight>& list) {
  StoreLock lock(&m_lock);
  // The loop stops at the first failed insert. With five rows where the third fails, nothing is
  // kept and 0 is returned.
  const bool stored = Atomically(*this, [&] {
    for (const KeyLight& k : list) {
      if (!Insert(*this, "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);",
                  k.profile, k.light_id, k.key_code, k.key_rgb)) {
        return false;
      }
    }
    return true;
  });
  return stored ? static_cast<int>(list.size()) : 0;
}

bool DataStore::DeleteKeyLights() {
  StoreLock lock(&m_lock);
  // Only rows with light id 128 go, across all profiles. Rows of other light ids stay.
  return Write(*this, "DELETE FROM t_key_light_data WHERE light_id = ?", kCustomKeyLightId);
}

int DataStore::GetKeyLights(int lightId, std::vector<KeyLight>& list) {
  StoreLock lock(&m_lock);
  // The filter is the light id alone, so matching rows of every profile are returned together.
  return ReadList(*this, list, ReadKeyLight, "SELECT * FROM t_key_light_data WHERE light_id = ?", lightId);
}

// ---------------------------------------------------------------- macros

int DataStore::AddMacro(const std::string& name) {
  StoreLock lock(&m_lock);
  // Bound as play_times 1, delay_type 1, delay_time 0, link_count 0, then the name.
  return Insert(*this, kInsertMacro, 1, 1, 0, 0, name);
}

int DataStore::AddMacroFull(const Macro& m) {
  StoreLock lock(&m_lock);
  // m.macro_id is not written; the returned value is the id SQLite assigned.
  return Insert(*this, kInsertMacro, m.play_times, m.delay_type, m.delay_time, m.link_count, m.name);
}

bool DataStore::RenameMacro(int id, const std::string& name) {
  StoreLock lock(&m_lock);
  return Write(*this, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?", name, id);
}

bool DataStore::UpdateMacroPlayback(const Macro& m) {
  StoreLock lock(&m_lock);
  // link_count and name are left unchanged.
  return Write(*this, "UPDATE t_macro_data SET play_times = ?, delay_type = ?, delay_time = ? WHERE macro_id = ?",
               m.play_times, m.delay_type, m.delay_time, m.macro_id);
}

bool DataStore::DeleteMacro(int id) {
  StoreLock lock(&m_lock);
  // All or none: a macro gone while keys still play it, or keys reset while
  // the macro stays, would both leave the user with a half-done delete.
  return Atomically(*this, [&] {
    // The third delete resets only keys whose function type is 3 and whose value is this id. A key
    // of another type with the same value keeps its row.
    return Write(*this, "DELETE FROM t_macro_data WHERE macro_id = ?", id) &&
           Write(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?", id) &&
           Write(*this, "DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?", kMacroFunctionType,
                 id);
  });
}

bool DataStore::GetMacroPlayTimes(int id, int& count) {
  StoreLock lock(&m_lock);
  // count keeps its old value when the macro does not exist.
  return ReadOne(
      *this, count, [](const SQLiteStatement& row) { return row.ColumnInt(0); },
      "SELECT play_times FROM t_macro_data WHERE macro_id = ?", id);
}

bool DataStore::GetMacro(int id, Macro& out) {
  StoreLock lock(&m_lock);
  return ReadOne(*this, out, ReadMacro, "SELECT * FROM t_macro_data WHERE macro_id = ?", id);
}

int DataStore::GetMacros(std::vector<Macro>& list) {
  StoreLock lock(&m_lock);
  return ReadList(*this, list, ReadMacro, "SELECT * FROM t_macro_data");
}

int DataStore::AddMacroRecord(const MacroRecord& record) {
  StoreLock lock(&m_lock);
  return InsertMacroRecord(*this, record);
}

bool DataStore::AddMacroRecords(const std::vector<MacroRecord>& list) {
  StoreLock lock(&m_lock);
  return Atomically(*this, [&] {
    for (const MacroRecord& record : list) {
      // The batch stops at the first failed insert, and the lambda's false reaches Atomically.
      if (!InsertMacroRecord(*this, record)) return false;
    }
    return true;
  });
}

int DataStore::GetMacroRecords(int macroId, std::vector<MacroRecord>& list) {
  StoreLock lock(&m_lock);
  // Ordering by record_index makes play order independent of insertion order. Rows that share an
  // index come back in no defined order.
  return ReadList(*this, list, ReadMacroRecord,
                  "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC", macroId);
}

bool DataStore::DeleteMacroRecords(int macroId) {
  StoreLock lock(&m_lock);
  return Write(*this, "DELETE FROM t_macrorecord WHERE macro_id = ?", macroId);
}

int DataStore::CountMacroEvents(int macroId) {
  StoreLock lock(&m_lock);
  SQLiteStatement statement;
  int count = 0;
  for (int code = Run(*this, statement, "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC",
                      macroId);
       code == kSQLiteRow; code = statement.Step()) {
    // Column 2 is type in t_macrorecord's schema order. For example, event types 0, 1, 0, 0 give a
    // count of 3.
    if (statement.ColumnInt(2) != kUncountedEventType) ++count;
  }
  return count;
}

// ---------------------------------------------------------- music layers

int DataStore::CountMusicLayers(int /*profile*/) {
  StoreLock lock(&m_lock);
  // The profile argument is ignored; the count is over profile 1 rows.
  return ReadInt(*this, "select count(*) FROM t_musiclayer_data WHERE profile = ?", kMusicProfile);
}

int DataStore::AddMusicLayer(int /*profile*/, const std::string& name, int foremode) {
  StoreLock lock(&m_lock);
  // Always profile 1, with the fixed starting values bound below and sel 0, so a new layer starts
  // unselected. Returns the new layer_id.
  return Insert(*this,
                "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, fore_amplitude, backmode, "
                "backb_right, sel) VALUES (?, ?, ?, ?, ?, ?, ?, ?);",
                kMusicProfile, name, 0, foremode, 300, 0, 100, 0);
}

bool DataStore::GetMusicLayer(int layerId, MusicLayer& out) {
  StoreLock lock(&m_lock);
  return ReadOne(*this, out, ReadMusicLayer, "SELECT * FROM t_musiclayer_data WHERE layer_id = ?", layerId);
}

bool DataStore::UpdateMusicLayer(int /*profile*/, const MusicLayer& l) {
  StoreLock lock(&m_lock);
  // The row written is layer_id 1, whatever l.layer_id holds. Name, profile and sel are unchanged.
  return Write(*this,
               "UPDATE t_musiclayer_data SET deviceindex = ?, foremode = ?, fore_amplitude = ?, backmode = ?, "
               "backb_right = ? WHERE layer_id = ?",
               l.deviceindex, l.foremode, l.fore_amplitude, l.backmode, l.backb_right, kMusicLayer);
}

bool DataStore::SelectMusicLayer(int /*profile*/, int /*layer*/) {
  StoreLock lock(&m_lock);
  SQLiteStatement statement;
  // This clears sel on every profile 1 row without checking the result. The next statement then
  // marks layer 1 only, whatever layer was asked for.
  Run(*this, statement, "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ?", 0, kMusicProfile);
  return IsStepOk(Run(*this, statement, "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ? AND layer_id = ?", 1,
                      kMusicProfile, kMusicLayer));
}

int DataStore::GetSelectedMusicLayer(int /*profile*/) {
  StoreLock lock(&m_lock);
  // Returns 1 when layer 1 is marked, otherwise 0.
  return ReadInt(*this, "SELECT layer_id FROM t_musiclayer_data WHERE profile = ? AND sel = ?", kMusicProfile, 1);
}
