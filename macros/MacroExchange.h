#pragma once

// Macro exchange files: one macro with its lines, written to and read from an
// XML file.
//
// The file: the XML declaration, then a `macro` root holding `macroinfo`
// (name, times, type, delaytime; no id) and, as its sibling, `macroitems`
// with one `item` per line (desc, type, value, delay_time). UTF-8 without a
// byte-order mark, CR LF after every element, no indentation.
//
// Nothing here shows messages or touches the window: the callers do.

#include <string>
#include <vector>

#include "app/ExchangeFormat.h"
#include "storage/Records.h"

class DataStore;

// The content of a macro file: the macro (its id and link_count are not
// carried) and its lines in order.
struct MacroFile {
  Macro macro{};
  std::vector<MacroRecord> records{};
  bool operator==(const MacroFile&) const = default;
};

// The file text of `file`, byte for byte as an export writes it.
std::string MacroFileText(const MacroFile& file);

// Parses and checks file text. Limits: 16 MiB, 16 levels of elements,
// 110 000 elements, 100 000 lines; the name and descriptions at most 1 024
// bytes of UTF-8 without control characters; times 0..99, type 0..3,
// delaytime and delay_time 0..3 600 000 ms, line type 1..3, line value
// 0..255. A macroinfo is required (its numbers have no sane default);
// macroitems is looked for after it among its siblings, so a macroitems
// nested inside macroinfo (the profile file's layout) gives no lines. Lines
// carry record_index from 0 and no ids. False with `error` otherwise.
bool ParseMacroFile(const std::string& text, MacroFile& out, std::string& error);

// Writes the macro and its lines to `path`, replacing the file only once
// completely written. Fails when the store is closed or the macro does not
// exist.
ExchangeResult ExportMacro(DataStore& store, int macroId, const std::string& path);

struct MacroImport {
  ExchangeResult result;
  int macroId = 0;
  std::string name;
};

// Imports a macro file as a new macro named after the file (its name before
// the first '.'; none gives an empty name); the name inside the file is not
// used. No check against existing macros: the same file imported twice gives
// two macros. All or nothing: one transaction, and on any failure the
// database is left as it was.
MacroImport ImportMacro(DataStore& store, const std::string& path);
