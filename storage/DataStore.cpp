/*
 * Manages the per-model SQLite database file behind DataStore: it builds the file's path, opens an
 * existing file or creates a new one with the fixed schema, closes and deletes it, and seeds
 * default settings. OpenStore is the usual entry point. It closes any connection to a different or
 * vanished file, then falls through to CreateStore when the file is absent. Every method takes the
 * recursive store lock first, so OpenStore can call CloseStore and CreateStore while it already
 * holds the lock. m_open records the last OpenStore result and can differ from the inherited
 * IsOpen, which is why both are checked.
 */
#include "storage/DataStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "base/Path.h"
#include "storage/StatementHelpers.h"
#include "storage/StoreLock.h"

using namespace storage::detail;

namespace {

// Reads select every column and take them by position, so the column order
// of each table is part of the file format.
constexpr std::array<const char*, 17> kSchema = {
    "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
    "key TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
    "status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
    "fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, macro_type INTEGER, "
    "macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, play_times INTEGER, "
    "delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, macro_id INTEGER, "
    "type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
    "name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, direction INTEGER, colorful INTEGER, "
    "colorindex INTEGER, color_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
    "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
    "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
    "name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER, backmode INTEGER, "
    "backb_right INTEGER, sel INTEGER)",
    "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id)",
};

struct DefaultSetting {
  const char* key;
  const char* value;
};

// WriteDefaultConfig inserts these rows in array order, each under profile 1, with every value
// stored as TEXT.
constexpr std::array<DefaultSetting, 11> kDefaultConfig = {{
    {"version", "1.0.1"},
    {"keyboard_layout", "1"},
    {"fn_layer", "0"},
    {"lightmode", "1"},
    {"sleep_light", "1"},
    {"userlight", "0"},
    {"customlight_run", "0"},
    {"gamemode", "0"},
    {"disable_alttab", "0"},
    {"disable_altf4", "0"},
    {"disable_win", "0"},
}};

// True when stat succeeds for anything at the path, a directory included. Any stat failure, such
// as a permission error, reads as absent.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

// Close runs only when the last OpenStore succeeded. The lock keeps another thread's operation
// from running mid-close.
DataStore::~DataStore() {
  StoreLock lock(&m_lock);
  if (m_open) Close();
  m_open = false;
}

std::string DataStore::StorePath(const std::string& dataFolder, const std::string& modelName) {
  std::string path = dataFolder;
  // The separator is added only when missing, so "/data" and "/data/" both give "/data/db/…". An
  // empty folder gives the relative "db/…".
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path + "db/" + SafeFileName(modelName) + "_data_v3.db";
}

bool DataStore::OpenStore(const std::string& dataFolder, const std::string& modelName) {
  StoreLock lock(&m_lock);
  const std::string path = StorePath(dataFolder, modelName);
  const bool exists = FileExists(path);
  // Reuse needs all four conditions: the flag, a live connection, the file still on disk and the
  // same path. If any one changes, the code falls through to reopening.
  if (m_open && IsOpen() && exists && path == m_path) return true;
  // Another model's database, or this one's file was deleted under the open
  // connection: writing on would change a file nobody will read again.
  if (m_open || IsOpen()) CloseStore();
  m_path = path;
  // An existing file is opened as it is, with no schema check. A missing one is built by
  // CreateStore, which reads the m_path set just above.
  m_open = exists ? Open(m_path.c_str(), kOpenExisting) : CreateStore();
  return m_open;
}

bool DataStore::CreateStore() {
  StoreLock lock(&m_lock);
  if (IsOpen()) return true;
  // SQLite reads an empty path as "a private temporary database".
  if (m_path.empty()) return false;
  // This is recorded before opening, because kOpenCreate makes the file and the cleanup below must
  // delete only a file that this call created.
  const bool existed = FileExists(m_path);
  if (!Open(m_path.c_str(), kOpenCreate)) return false;
  bool created = true;
  // Every statement runs even after one fails, and any failure marks the whole creation as failed.
  // IF NOT EXISTS makes rerunning on a partly built file harmless.
  for (const char* statement : kSchema) {
    if (Execute(statement) != kSQLiteOk) created = false;
  }
  if (created) return true;
  Close();
  // A file that existed before is closed but kept, so a failed create never removes data that was
  // already there.
  if (!existed) unlink(m_path.c_str());
  return false;
}

bool DataStore::CloseStore() {
  StoreLock lock(&m_lock);
  // The flag is cleared before Close, so it reads false even when closing fails.
  m_open = false;
  return Close();
}

void DataStore::DeleteStoreFile(const std::string& dataFolder, const std::string& modelName) {
  StoreLock lock(&m_lock);
  // The path is rebuilt from the arguments rather than taken from m_path.
  unlink(StorePath(dataFolder, modelName).c_str());
}

bool DataStore::WriteDefaultConfig() {
  StoreLock lock(&m_lock);
  // The first failed insert returns false to Atomically, and no default row is kept.
  return Atomically(*this, [this] {
    for (const DefaultSetting& setting : kDefaultConfig) {
      if (!Insert(*this, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);", 1, setting.key,
                  setting.value)) {
        return false;
      }
    }
    return true;
  });
}

bool DataStore::IsStoreOpen() const {
  StoreLock lock(&m_lock);
  return m_open;
}

std::string DataStore::DatabasePath() const {
  StoreLock lock(&m_lock);
  return m_path;
}

DataStore& GetDataStore() {
  // A function-local static: built on the first call, initialized once even with concurrent
  // callers, and destroyed at exit, when its destructor runs.
  static DataStore store;
  return store;
}
