#pragma once

// Profile exchange files: a profile's layer-0 key functions and every macro
// they play, written to and read from an XML file that moves between the
// databases of one keyboard model.
//
// The file: the XML declaration, then a `profile` root holding `profileinfo`
// (name = the name shown in the profile list), `keyitems` with one `item` per
// key function (fn_layer, key_code, layout_value, layout_desc, macro_type,
// macro_value, macro_value2, macro_value3, macro_desc) and, for every key
// that plays a macro, in key order, a `macroinfo` (name, macro_id, times,
// type, delaytime) with its `macroitems` (one `item` per line: desc, type,
// value, delay_time). UTF-8 without a byte-order mark, CR LF after every
// element, no indentation.
//
// Nothing here shows messages or touches the window: the callers do. Every
// function may be called from any thread; the store serialises access.

#include <string>
#include <vector>

#include "app/ExchangeFormat.h"
#include "storage/Records.h"

class DataStore;

// A macro as a profile file carries it: the macro with its id in the
// exporting database, and its lines in order.
struct ProfileFileMacro {
  Macro macro{};
  std::vector<MacroRecord> records{};
  bool operator==(const ProfileFileMacro&) const = default;
};

// The content of a profile file. Key functions carry no profile and no key_id.
struct ProfileFile {
  std::string shownName{};
  std::vector<KeyAssignment> keys{};
  std::vector<ProfileFileMacro> macros{};
  bool operator==(const ProfileFile&) const = default;
};

// Limits of what an import accepts, beyond the shared file limits (16 MiB,
// 16 levels of elements, 110 000 elements, 100 000 macro lines in all, texts
// of 1 024 bytes without control characters):
// - at most 256 key items (the key table has no room for more) and 256
//   macroinfo elements (one per key at most);
// - fn_layer 0..255, key_code 1..255, macro_type 1, 2, 3 or 5..12, layout_value
//   and macro values 0..65535, macro_id 0..2^31-1;
// - times 0..99, type 0..3 (0 is what an export writes for a vanished
//   macro), delaytime and delay_time 0..3 600 000 ms;
// - line type 1..3, line value 0..255.
inline constexpr size_t kMaxProfileKeys = 256;
inline constexpr size_t kMaxProfileMacros = 256;

// The file text of `file`, byte for byte as an export writes it.
std::string ProfileFileText(const ProfileFile& file);

// Parses and checks file text. The shown name is not read. False with `error`
// when the text is not a well-formed profile file or breaks a limit above;
// `out` is then unspecified.
bool ParseProfileFile(const std::string& text, ProfileFile& out, std::string& error);

// Writes the profile (its layer-0 key functions and every macro they play)
// to `path`. The file is replaced only once completely written, so a failure
// leaves no half file. A key that plays a vanished macro gets a macroinfo
// with empty name and zeros. Fails when the store is closed or the profile
// does not exist.
ExchangeResult ExportProfile(DataStore& store, int profileId, const std::string& shownName, const std::string& path);

struct ProfileImport {
  ExchangeResult result;
  int profileId = 0;
  std::vector<int> newMacroIds;  // the macros created, in file order
};

// Imports a profile file as a new profile named after the file (its name
// before the first '.'; none gives an empty name). Macros come first: a
// macroinfo whose name and macro_id both equal a macro already in the
// database is skipped (keys keep referring to it); every other one becomes a
// new macro, and keys that play its old id play the new one (when an old id
// comes twice, the later copy wins). All or nothing: one transaction, and on
// any failure the database is left as it was. The profile is not made active:
// the caller does that along with its list.
ProfileImport ImportProfile(DataStore& store, const std::string& path);
