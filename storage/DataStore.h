#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "storage/Records.h"
#include "storage/SQLiteDB.h"

// The database of the current keyboard model and every named operation on
// its rows. One object per process (GetDataStore); tests may build their own.
//
// Thread safety: every member takes the store's recursive lock, so the UI
// thread and the device worker may call anything at any time; operations run
// one at a time. The inherited SQLiteDB calls are not locked: code that uses
// them directly (maintenance, tests) holds StoreLock(&Mutex()) itself.
//
// Failures are return values: false, 0, or an empty list. With no open
// database every operation returns its failure value. Ids returned by inserts
// are the new row id, or 0 on failure.
//
// Text fields are UTF-8 and are always passed to SQLite as parameters, never
// pasted into SQL.
class DataStore : public SQLiteDB {
 public:
  DataStore() = default;
  ~DataStore() override;

  std::recursive_mutex& Mutex() const { return m_lock; }

  // ---------------------------------------------------------------- the file
  // "<dataFolder>db/<model>_data_v3.db". The model name comes from a data
  // file, so it is made safe as one file-name component first.
  static std::string StorePath(const std::string& dataFolder, const std::string& modelName);

  // Opens the model's database, creating it with empty tables when the file
  // does not exist. Asking again for the database that is already open
  // returns true and keeps the connection; asking for another one while open
  // closes the current one first. The result is the open flag.
  bool OpenStore(const std::string& dataFolder, const std::string& modelName);
  // Creates the tables of a new database at the stored path. True when the
  // store is already open. When creation fails, no connection is kept and a
  // file that this call created is removed, so a half-built database is never
  // opened later as if it were complete.
  bool CreateStore();
  // Closes the connection and clears the open flag (done before switching
  // models or restoring defaults). False when the connection could not close.
  bool CloseStore();
  // Deletes the model's database file; a failed delete is ignored.
  void DeleteStoreFile(const std::string& dataFolder, const std::string& modelName);
  // Writes the eleven default settings rows of profile 1, all or none.
  bool WriteDefaultConfig();

  bool IsStoreOpen() const;
  std::string DatabasePath() const;

  // ---------------------------------------------------------------- profiles
  // Status and type are always written 0.
  int AddProfile(const Profile& profile);
  bool DeleteProfile(int id);
  bool RenameProfile(int id, const std::string& name);
  // `name` is emptied first; true when the profile exists.
  bool GetProfileName(int id, std::string& name);
  int GetProfiles(std::vector<Profile>& list);
  // Marks `id` as the only active profile.
  bool SetActiveProfile(int id);
  // The first active profile, or 0.
  int GetActiveProfile();

  // ----------------------------------------------------------- key functions
  // Replaces the key's row for (profile, fn_layer, key_code). A function whose
  // macro_value and macro_value2 are both 0 is the key's default: the row is
  // removed and 0 returned. Key code 0 changes nothing. Returns the new
  // key_id; on failure 0, and the key keeps its previous row.
  int SaveKeyAssignment(const KeyAssignment& assignment);
  // Single-row reads leave `out` unchanged when nothing is found.
  bool GetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignment& out);
  int GetKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignment>& list);
  bool DeleteProfileKeys(int profile);
  // Always true; the outputs change only when the row exists.
  bool GetKeyOtherData(int id, std::string& desc, std::string& param, int& type);

  // ----------------------------------------------------------- light modes
  int CountLightSettings(int profile);
  int AddLightSetting(const LightSetting& setting);
  // Stores the eight parameters of `setting` in the row (profile, mode); its
  // name and status stay.
  bool UpdateLightSetting(int profile, int mode, const LightSetting& setting);
  // Clears the active mark of every row of every profile, then marks one.
  bool SetActiveLightMode(int profile, int mode);
  int GetActiveLightMode(int profile);
  bool GetLightSetting(int profile, int mode, LightSetting& out);
  int GetLightSettings(int profile, std::vector<LightSetting>& list);

  // ---------------------------------------------------------- per-key colours
  // Inserts every row in one transaction, all or none. Returns the number of
  // rows stored: list.size(), or 0 when anything failed.
  int AddKeyLights(const std::vector<KeyLight>& list);
  // Removes the custom per-key layout (light id 128) of every profile.
  bool DeleteKeyLights();
  int GetKeyLights(int lightId, std::vector<KeyLight>& list);

  // ---------------------------------------------------------------- macros
  // A new macro played once, delay mode 1, with no events.
  int AddMacro(const std::string& name);
  int AddMacroFull(const Macro& macro);
  bool RenameMacro(int id, const std::string& name);
  // Stores play_times, delay_type and delay_time of `macro` under its macro_id.
  bool UpdateMacroPlayback(const Macro& macro);
  // Removes the macro, its events and every key (of any profile) that plays
  // it, all or none.
  bool DeleteMacro(int id);
  bool GetMacroPlayTimes(int id, int& count);
  bool GetMacro(int id, Macro& out);
  int GetMacros(std::vector<Macro>& list);
  int AddMacroRecord(const MacroRecord& record);
  // Inserts the events in list order in one transaction, all or none.
  bool AddMacroRecords(const std::vector<MacroRecord>& list);
  // A macro's events in record_index order.
  int GetMacroRecords(int macroId, std::vector<MacroRecord>& list);
  bool DeleteMacroRecords(int macroId);
  // The macro's events other than type 1.
  int CountMacroEvents(int macroId);

  // ---------------------------------------------------------- music layers
  // There is one music layer: profile 1, layer 1. The profile and layer
  // arguments are kept for the callers' sake and not used.
  int CountMusicLayers(int profile);
  int AddMusicLayer(int profile, const std::string& name, int foremode);
  bool GetMusicLayer(int layerId, MusicLayer& out);
  bool UpdateMusicLayer(int profile, const MusicLayer& layer);
  bool SelectMusicLayer(int profile, int layer);
  int GetSelectedMusicLayer(int profile);

 private:
  mutable std::recursive_mutex m_lock;
  std::string m_path;   // UTF-8 path of the database last opened or created
  bool m_open = false;  // result of the last OpenStore
};

// The process-wide store, created on first use and closed at exit.
DataStore& GetDataStore();
