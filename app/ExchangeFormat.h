#pragma once

// Reading and writing helpers of the exchange files, shared by the profile
// and the macro files (both carry the same macro record lines).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "storage/Records.h"

class XmlDocument;

// What an export or import achieved.
struct ExchangeResult {
  bool ok = false;
  std::string error;  // a short English reason, for the log or a message's detail
};

namespace exchange {

// Limits that keep a hostile or damaged file from costing unbounded memory or
// time. Files the program writes stay far below them.
inline constexpr size_t kMaxFileBytes = 16u << 20;
// The deepest element a valid file has is at level 4 (profile, macroinfo,
// macroitems, item); anything much deeper is not one of our files.
inline constexpr int kMaxDepth = 16;
// Every element of the file, whatever its name, known or not.
inline constexpr size_t kMaxElements = 110000;
// One text attribute (names, descriptions), counted in bytes of UTF-8.
inline constexpr size_t kMaxTextBytes = 1024;
// Record lines of all macros of one file together.
inline constexpr size_t kMaxMacroLines = 100000;

// Milliseconds a delay may last: one hour is far beyond any recorded pause.
inline constexpr int kMaxDelayMs = 3600000;
inline constexpr int kMaxPlayTimes = 99;
// 0 is what an export writes for a macro that no longer exists; 1 record
// delays, 2 no delays, 3 fixed delay.
inline constexpr int kMaxDelayType = 3;
// Record lines: 1 separator, 2 key press, 3 key release; the value is a
// Windows virtual-key code.
inline constexpr int kFirstRecordType = 1;
inline constexpr int kLastRecordType = 3;
inline constexpr int kMaxVirtualKey = 255;

inline constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Checks the raw document text before it is parsed: the element count and the
// nesting depth, in one linear pass, so the parser never builds an index for
// a file that would be refused anyway. Empty when acceptable, else the reason.
std::string CheckShape(std::string_view text);

// Checks the text's shape, parses it into `doc` and enters its root element
// `root`. Empty when that worked, else the reason.
std::string OpenDocument(const std::string& text, const char* root, XmlDocument& doc);

// Reads the document text of a file (any encoding XmlDocument understands),
// refusing files over kMaxFileBytes before reading them. Empty error on
// success.
std::string ReadExchangeFile(const std::string& path, std::string& text);

// Writes the document to `path`, replacing it only once the whole new content
// is written. Empty on success, else the reason.
std::string SaveExchangeFile(XmlDocument& doc, const std::string& path);

// The name an imported file gives: its file name without folder, cut before
// the first "." (no "." gives an empty name).
std::string NameFromPath(const std::string& path);

// Text for a name or description: well-formed UTF-8, at most kMaxTextBytes,
// and no control characters (a line break in a name would break the lists
// and the exported files). Refused, not repaired: an import should store
// what the file says or nothing. Empty when acceptable, else the reason.
std::string CheckText(const std::string& text);

// Reads attributes of the document's current element; `where` names the
// element in error messages. False with `error` set when the attribute is
// missing, is no plain decimal number, or lies outside [low, high].
bool ReadNumber(const XmlDocument& doc, const std::string& where, const char* name, int low, int high, int& out,
                std::string& error);
// A missing text attribute reads as empty text.
bool ReadText(const XmlDocument& doc, const std::string& where, const char* name, std::string& out,
              std::string& error);

// Reads the playback attributes of a macroinfo element (times, type,
// delaytime) into `macro`.
bool ReadMacroPlayback(const XmlDocument& doc, const std::string& where, Macro& macro, std::string& error);

// Reads the item children of the current element (the cursor is inside
// macroitems) as record lines numbered from 0. `linesLeft` is the file's
// remaining line budget and is lowered by the lines read.
bool ReadMacroItems(XmlDocument& doc, const std::string& where, size_t& linesLeft, std::vector<MacroRecord>& out,
                    std::string& error);

// Adds one item per record inside the current element (macroitems).
void WriteMacroItems(XmlDocument& doc, const std::vector<MacroRecord>& records);

}  // namespace exchange
