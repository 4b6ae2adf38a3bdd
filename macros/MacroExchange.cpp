/*
 * Turns a macro and its lines into exchange-file text and back, and moves them between that text
 * and the store. MacroFileText builds the XML that ExportMacro saves. ParseMacroFile checks the
 * text that ImportMacro has read. The import then writes the macro and every line in one store
 * transaction, under the store's lock.
 */
#include "macros/MacroExchange.h"

#include "app/ExchangeFormat.h"
#include "storage/DataStore.h"
#include "storage/SQLiteAutoTransaction.h"
#include "storage/StoreLock.h"
#include "xml/XmlDocument.h"

using namespace exchange;

std::string MacroFileText(const MacroFile& file) {
  XmlDocument doc;
  doc.SetDocument(kDeclaration);
  doc.AddElement("macro", nullptr, 0);
  doc.EnterElement();
  doc.AddElement("macroinfo", nullptr, 0);
  doc.SetAttribute("name", file.macro.name);
  doc.SetAttribute("times", std::to_string(file.macro.play_times));
  doc.SetAttribute("type", std::to_string(file.macro.delay_type));
  doc.SetAttribute("delaytime", std::to_string(file.macro.delay_time));
  // Added at the macro level, since no EnterElement followed macroinfo, so macroitems becomes
  // macroinfo's sibling, the layout ParseMacroFile looks for.
  doc.AddElement("macroitems", nullptr, 0);
  doc.EnterElement();
  WriteMacroItems(doc, file.records);
  doc.LeaveElement();
  doc.LeaveElement();
  return doc.GetDocument();
}

bool ParseMacroFile(const std::string& text, MacroFile& out, std::string& error) {
  // Cleared first, so nothing from an earlier parse stays in `out`.
  out = {};
  XmlDocument doc;
  error = OpenDocument(text, "macro", doc);
  if (!error.empty()) return false;
  if (!doc.FindElement("macroinfo")) {
    error = "the file has no macroinfo";
    return false;
  }
  if (!ReadText(doc, "macroinfo", "name", out.macro.name, error) ||
      !ReadMacroPlayback(doc, "macroinfo", out.macro, error)) {
    return false;
  }
  // Optional: a file without macroitems parses as a macro with no lines.
  if (doc.FindElement("macroitems")) {
    doc.EnterElement();
    size_t linesLeft = kMaxMacroLines;
    if (!ReadMacroItems(doc, "macroitems", linesLeft, out.records, error)) return false;
  }
  return true;
}

ExchangeResult ExportMacro(DataStore& store, int macroId, const std::string& path) {
  MacroFile file;
  {
    StoreLock lock(&store.Mutex());
    if (!store.IsStoreOpen()) return {false, "no database is open"};
    if (!store.GetMacro(macroId, file.macro)) return {false, "the macro does not exist"};
    store.GetMacroRecords(macroId, file.records);
  }
  XmlDocument doc;
  // Parsed back into a document because SaveExchangeFile takes one, so the saved bytes are
  // MacroFileText's.
  doc.SetDocument(MacroFileText(file).c_str());
  const std::string error = SaveExchangeFile(doc, path);
  return {error.empty(), error};
}

MacroImport ImportMacro(DataStore& store, const std::string& path) {
  MacroImport result;
  auto fail = [&](std::string error) {
    return MacroImport{{false, std::move(error)}, 0, {}};
  };
  const std::string name = NameFromPath(path);
  if (const std::string problem = CheckText(name); !problem.empty()) return fail("the file name has " + problem);
  std::string text;
  MacroFile file;
  std::string error = ReadExchangeFile(path, text);
  // Parsing runs only when the read succeeded; both steps report through one error string, so the
  // single check below covers either failure.
  if (error.empty()) ParseMacroFile(text, file, error);
  if (!error.empty()) return fail(error);

  StoreLock lock(&store.Mutex());
  if (!store.IsStoreOpen()) return fail("no database is open");
  // A transaction of someone else's would swallow ours, and its end would
  // commit half an import.
  if (store.InTransaction()) return fail("the database is busy");
  SQLiteAutoTransaction transaction(&store);
  // The first check refuses a caller's open transaction; this one catches a transaction that did
  // not start.
  if (!store.InTransaction()) return fail("the database is busy");
  Macro macro = file.macro;
  macro.name = name;
  // Cleared so that AddMacroFull gives the row a fresh id and it starts unlinked.
  macro.macro_id = 0;
  macro.link_count = 0;
  const int id = store.AddMacroFull(macro);
  bool stored = id > 0;
  // One insert per line rather than AddMacroRecords: that one ends a
  // transaction of its own, which would commit this one half way.
  for (size_t i = 0; stored && i < file.records.size(); ++i) {
    MacroRecord record = file.records[i];
    record.macro_id = id;
    stored = store.AddMacroRecord(record) > 0;
  }
  if (!stored || !transaction.Commit()) {
    transaction.Rollback();
    // When every insert worked, only the commit can have failed, hence the two messages.
    return fail(stored ? "the database refused the import" : "the macro could not be stored");
  }
  result.result.ok = true;
  result.macroId = id;
  result.name = name;
  return result;
}
