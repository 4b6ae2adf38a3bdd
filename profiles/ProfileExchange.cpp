/*
 * Reads and writes profile exchange files and moves their content into and out of the data store.
 * Export reads the profile's layer-0 keys and the macros they play under one store lock, renders
 * them with ProfileFileText and hands the text to SaveExchangeFile. Import reads and parses the
 * file with ParseProfileFile before locking, then under the lock opens one transaction in which
 * WriteImport stores new macros, the profile and its keys through StoreKey. Any failure in that
 * step rolls the transaction back.
 */
#include "profiles/ProfileExchange.h"

#include <map>

#include "keyboard_model/KeyFunction.h"
#include "app/ExchangeFormat.h"
#include "storage/DataStore.h"
#include "storage/SQLiteAutoTransaction.h"
#include "storage/SQLiteStatement.h"
#include "storage/StoreLock.h"
#include "xml/XmlDocument.h"

using namespace exchange;

namespace {

constexpr int kMaxFnLayer = 255;
constexpr int kMaxKeyCode = 255;
constexpr int kMaxKeyValue = 0xFFFF;
constexpr int kMaxMacroId = 0x7FFFFFFF;

bool IsKnownFunctionType(int type) {
  // Accepts the range from kFunctionDisabled to kFunctionConsumer except type 4, which
  // ReadKeyItem's range check alone would let through.
  return type >= kFunctionDisabled && type <= kFunctionConsumer && type != 4;
}

ExchangeResult Failure(std::string error) { return {false, std::move(error)}; }

bool ReadKeyItem(const XmlDocument& doc, const std::string& at, KeyAssignment& key, std::string& error) {
  // The reads run in attribute order and stop at the first that fails, so later attributes are not
  // read once an earlier one is bad.
  if (!ReadNumber(doc, at, "fn_layer", 0, kMaxFnLayer, key.fn_layer, error) ||
      !ReadNumber(doc, at, "key_code", 1, kMaxKeyCode, key.key_code, error) ||
      !ReadNumber(doc, at, "layout_value", 0, kMaxKeyValue, key.layout_value, error) ||
      !ReadText(doc, at, "layout_desc", key.layout_desc, error) ||
      !ReadNumber(doc, at, "macro_type", 0, kFunctionConsumer, key.macro_type, error) ||
      !ReadNumber(doc, at, "macro_value", 0, kMaxKeyValue, key.macro_value, error) ||
      !ReadNumber(doc, at, "macro_value2", 0, kMaxKeyValue, key.macro_value2, error) ||
      !ReadNumber(doc, at, "macro_value3", 0, kMaxKeyValue, key.macro_value3, error) ||
      !ReadText(doc, at, "macro_desc", key.macro_desc, error)) {
    return false;
  }
  // ReadNumber has only checked 0..kFunctionConsumer; this narrows it to the known types.
  if (!IsKnownFunctionType(key.macro_type)) {
    error = at + ": macro_type " + std::to_string(key.macro_type) + " is unknown";
    return false;
  }
  return true;
}

// Replaces the key's row the way SaveKeyAssignment does (a function with both
// values 0 only removes the row). Done with plain statements because the
// store's own operation commits a transaction of its own, which would end the
// import's transaction half way.
bool StoreKey(DataStore& store, const KeyAssignment& a) {
  // Deleting first leaves this profile, layer and key with only the row inserted below, if any.
  SQLiteStatement remove;
  if (store.Prepare(remove, "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?") !=
          kSQLiteOk ||
      remove.BindInt(1, a.profile) != kSQLiteOk || remove.BindInt(2, a.fn_layer) != kSQLiteOk ||
      remove.BindInt(3, a.key_code) != kSQLiteOk || !IsStepOk(remove.Step())) {
    return false;
  }
  // E.g. macro_value 0 and macro_value2 0, whatever macro_value3 is, stores nothing, so the key
  // reads back as having no row.
  if (a.macro_value == 0 && a.macro_value2 == 0) return true;
  SQLiteStatement insert;
  // A failed prepare, bind or step returns false; WriteImport turns that into an error and
  // ImportProfile rolls the transaction back.
  return store.Prepare(insert,
                       "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, "
                       "macro_type, macro_value, macro_value2, macro_value3, macro_desc) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);") == kSQLiteOk &&
         insert.BindInt(1, a.profile) == kSQLiteOk && insert.BindInt(2, a.fn_layer) == kSQLiteOk &&
         insert.BindInt(3, a.key_code) == kSQLiteOk && insert.BindInt(4, a.layout_value) == kSQLiteOk &&
         insert.BindText(5, a.layout_desc) == kSQLiteOk && insert.BindInt(6, a.macro_type) == kSQLiteOk &&
         insert.BindInt(7, a.macro_value) == kSQLiteOk && insert.BindInt(8, a.macro_value2) == kSQLiteOk &&
         insert.BindInt(9, a.macro_value3) == kSQLiteOk && insert.BindText(10, a.macro_desc) == kSQLiteOk &&
         IsStepOk(insert.Step());
}

// Everything the import writes; false at the first failure, with `error`.
bool WriteImport(DataStore& store, const ProfileFile& file, const std::string& name, ProfileImport& out,
                 std::string& error) {
  // Existing macros are read once before any insert, so macros added by this loop are never
  // matched; two identical macroinfos both become new macros.
  std::vector<Macro> existing;
  store.GetMacros(existing);
  std::map<int, int> newIds;  // old id → new id
  for (const ProfileFileMacro& m : file.macros) {
    bool present = false;
    // A macro counts as present only when both name and id match; the same name under another id
    // is stored again.
    for (const Macro& e : existing) present = present || (e.name == m.macro.name && e.macro_id == m.macro.macro_id);
    if (present) continue;
    Macro macro = m.macro;
    // The file's id and link count belong to the exporting database, so both are zeroed; a
    // positive return from AddMacroFull is taken as the new id.
    macro.macro_id = 0;
    macro.link_count = 0;
    const int id = store.AddMacroFull(macro);
    if (id <= 0) {
      error = "the macro \"" + m.macro.name + "\" could not be stored";
      return false;
    }
    // When an old id comes twice this overwrites the mapping, so keys play the later copy.
    newIds[m.macro.macro_id] = id;
    out.newMacroIds.push_back(id);
    for (MacroRecord record : m.records) {
      // record is a copy, so each line is re-pointed at the new macro without changing the parsed
      // file.
      record.macro_id = id;
      if (store.AddMacroRecord(record) <= 0) {
        error = "a line of the macro \"" + m.macro.name + "\" could not be stored";
        return false;
      }
    }
  }
  Profile profile;
  // The profile is named after the file path, not after the shownName inside the file.
  profile.name = name;
  out.profileId = store.AddProfile(profile);
  if (out.profileId <= 0) {
    error = "the profile could not be stored";
    return false;
  }
  for (KeyAssignment key : file.keys) {
    key.profile = out.profileId;
    if (key.macro_type == kFunctionMacro) {
      // E.g. a macroinfo with macro_id 7 stored as 42 turns a key with macro_value 7 into 42; an
      // id not in newIds, as for a skipped macro, stays as written.
      if (const auto found = newIds.find(key.macro_value); found != newIds.end()) key.macro_value = found->second;
    }
    if (!StoreKey(store, key)) {
      error = "the key " + std::to_string(key.key_code) + " could not be stored";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ProfileFileText(const ProfileFile& file) {
  XmlDocument doc;
  doc.SetDocument(kDeclaration);
  // The Enter and Leave pairs build a profile root holding profileinfo and keyitems side by side,
  // the items inside keyitems, then each macroinfo with its macroitems inside.
  doc.AddElement("profile", nullptr, 0);
  doc.EnterElement();
  doc.AddElement("profileinfo", nullptr, 0);
  doc.SetAttribute("name", file.shownName);
  doc.AddElement("keyitems", nullptr, 0);
  doc.EnterElement();
  for (const KeyAssignment& key : file.keys) {
    doc.AddElement("item", nullptr, 0);
    doc.SetAttribute("fn_layer", std::to_string(key.fn_layer));
    doc.SetAttribute("key_code", std::to_string(key.key_code));
    doc.SetAttribute("layout_value", std::to_string(key.layout_value));
    doc.SetAttribute("layout_desc", key.layout_desc);
    doc.SetAttribute("macro_type", std::to_string(key.macro_type));
    doc.SetAttribute("macro_value", std::to_string(key.macro_value));
    doc.SetAttribute("macro_value2", std::to_string(key.macro_value2));
    doc.SetAttribute("macro_value3", std::to_string(key.macro_value3));
    doc.SetAttribute("macro_desc", key.macro_desc);
  }
  // Leaving keyitems before the macros puts every macroinfo beside keyitems, as a child of the
  // root.
  doc.LeaveElement();
  for (const ProfileFileMacro& m : file.macros) {
    doc.AddElement("macroinfo", nullptr, 0);
    doc.SetAttribute("name", m.macro.name);
    doc.SetAttribute("macro_id", std::to_string(m.macro.macro_id));
    doc.SetAttribute("times", std::to_string(m.macro.play_times));
    doc.SetAttribute("type", std::to_string(m.macro.delay_type));
    doc.SetAttribute("delaytime", std::to_string(m.macro.delay_time));
    doc.EnterElement();
    doc.AddElement("macroitems", nullptr, 0);
    doc.EnterElement();
    WriteMacroItems(doc, m.records);
    doc.LeaveElement();
    // Two leaves close macroitems and macroinfo, so the next macroinfo is again a child of the
    // root.
    doc.LeaveElement();
  }
  doc.LeaveElement();
  return doc.GetDocument();
}

bool ParseProfileFile(const std::string& text, ProfileFile& out, std::string& error) {
  // out is reset so nothing from an earlier parse survives; after a failure it holds whatever was
  // read up to that point.
  out = {};
  XmlDocument doc;
  error = OpenDocument(text, "profile", doc);
  if (!error.empty()) return false;
  // Keys: keyitems is looked for after profileinfo when there is one.
  doc.FindElement("profileinfo");
  if (doc.FindElement("keyitems") && doc.EnterElement()) {
    while (doc.FindElement("item")) {
      // The limit is checked when one more item is found: 256 items pass, a 257th fails.
      if (out.keys.size() == kMaxProfileKeys) {
        error = "more than " + std::to_string(kMaxProfileKeys) + " key items";
        return false;
      }
      KeyAssignment key;
      // Positions in messages count from 1, e.g. "keyitems item 3".
      if (!ReadKeyItem(doc, "keyitems item " + std::to_string(out.keys.size() + 1), key, error)) return false;
      out.keys.push_back(std::move(key));
    }
    doc.LeaveElement();
  }
  // Macros: every macroinfo of the root, from its first child on.
  doc.LeaveElement();
  doc.EnterElement();
  // One budget of macro lines is shared by every macroinfo, passed to each ReadMacroItems call.
  size_t linesLeft = kMaxMacroLines;
  while (doc.FindElement("macroinfo")) {
    if (out.macros.size() == kMaxProfileMacros) {
      error = "more than " + std::to_string(kMaxProfileMacros) + " macroinfo elements";
      return false;
    }
    const std::string at = "macroinfo " + std::to_string(out.macros.size() + 1);
    ProfileFileMacro m;
    if (!ReadText(doc, at, "name", m.macro.name, error) ||
        !ReadNumber(doc, at, "macro_id", 0, kMaxMacroId, m.macro.macro_id, error) ||
        !ReadMacroPlayback(doc, at, m.macro, error)) {
      return false;
    }
    doc.EnterElement();
    // A macroinfo without macroitems is accepted with no lines.
    if (doc.FindElement("macroitems")) {
      doc.EnterElement();
      if (!ReadMacroItems(doc, at, linesLeft, m.records, error)) return false;
      doc.LeaveElement();
    }
    // Returns to the root level so the next FindElement looks for the following macroinfo.
    doc.LeaveElement();
    out.macros.push_back(std::move(m));
  }
  return true;
}

ExchangeResult ExportProfile(DataStore& store, int profileId, const std::string& shownName, const std::string& path) {
  ProfileFile file;
  file.shownName = shownName;
  {
    // One lock for all reads, so the file shows one state of the database.
    StoreLock lock(&store.Mutex());
    // Both failures return before anything is written, so no file is created.
    if (!store.IsStoreOpen()) return Failure("no database is open");
    std::string storedName;
    // Only existence is checked here; the file carries the caller's shownName, not the stored
    // name.
    if (!store.GetProfileName(profileId, storedName)) return Failure("the profile does not exist");
    // Only the keys of layer 0 are read, as the header states for exports.
    store.GetKeyAssignments(profileId, 0, file.keys);
    for (const KeyAssignment& key : file.keys) {
      if (key.macro_type != kFunctionMacro) continue;
      ProfileFileMacro m;
      // A macro that no longer exists still gets a default-filled entry, written with empty name
      // and zeros; a macro played by two keys appears twice.
      if (store.GetMacro(key.macro_value, m.macro)) store.GetMacroRecords(key.macro_value, m.records);
      file.macros.push_back(std::move(m));
    }
  }
  XmlDocument doc;
  // The file is rendered and written after the store lock is released, so disk writes do not hold
  // up the store.
  doc.SetDocument(ProfileFileText(file).c_str());
  const std::string error = SaveExchangeFile(doc, path);
  return error.empty() ? ExchangeResult{true, {}} : Failure(error);
}

ProfileImport ImportProfile(DataStore& store, const std::string& path) {
  ProfileImport result;
  const std::string name = NameFromPath(path);
  // The name is checked before the file is opened, so a bad file name fails without reading
  // anything.
  if (const std::string problem = CheckText(name); !problem.empty()) {
    result.result = Failure("the file name has " + problem);
    return result;
  }
  std::string text;
  ProfileFile file;
  std::string error = ReadExchangeFile(path, text);
  // Parsing is skipped when reading failed, and its outcome is judged by error alone.
  if (error.empty()) ParseProfileFile(text, file, error);
  if (!error.empty()) {
    result.result = Failure(error);
    return result;
  }

  // From here to the end the store stays locked; reading and parsing happened before it.
  StoreLock lock(&store.Mutex());
  if (!store.IsStoreOpen()) {
    result.result = Failure("no database is open");
    return result;
  }
  // A transaction of someone else's would swallow ours, and its end would
  // commit half an import.
  if (store.InTransaction()) {
    result.result = Failure("the database is busy");
    return result;
  }
  SQLiteAutoTransaction transaction(&store);
  // Checked again because a transaction that failed to begin leaves none open.
  if (!store.InTransaction()) {
    result.result = Failure("the database is busy");
    return result;
  }
  if (!WriteImport(store, file, name, result, error) || !transaction.Commit()) {
    // A refused Commit leaves error empty, hence the generic text.
    if (error.empty()) error = "the database refused the import";
    transaction.Rollback();
    // A fresh result drops profileId and newMacroIds, since the rollback removed those rows.
    return ProfileImport{Failure(error), 0, {}};
  }
  result.result.ok = true;
  return result;
}
