/*
 * Helpers shared by the exchange-file readers and writers. A file is read with ReadExchangeFile,
 * which checks its type and size before loading. OpenDocument then runs the linear shape check,
 * parses the text and enters the root element. ReadMacroPlayback and ReadMacroItems pull strictly
 * checked attributes from there, and WriteMacroItems and SaveExchangeFile go the other way.
 * Functions that return a string return empty on success and a short reason otherwise; the bool
 * readers fill `error` instead, naming the element and the attribute.
 */
#include "app/ExchangeFormat.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/Utf8.h"
#include "xml/XmlDocument.h"

namespace exchange {

std::string CheckShape(std::string_view text) {
  // The limit on raw text is twice the file limit, 32 MiB.
  if (text.size() > 2 * kMaxFileBytes) return "the file is too large";
  size_t elements = 0;
  int depth = 0;
  size_t i = 0;
  // Skips to just after `end`, or to the end of the text when it is missing
  // (the parser then reports the damage).
  auto skipPast = [&](std::string_view end) {
    const size_t found = text.find(end, i);
    i = found == std::string_view::npos ? text.size() : found + end.size();
  };
  // Comments, CDATA sections, processing instructions and declarations are skipped whole, so a '<'
  // inside them is neither counted nor taken as a tag.
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
    } else if (rest.starts_with("<?")) {
      skipPast("?>");
    } else if (rest.starts_with("<!")) {
      skipPast(">");
    } else if (rest.starts_with("</")) {
      // A stray end tag cannot push depth below zero.
      if (depth > 0) --depth;
      skipPast(">");
    } else {
      // A start tag: its end is the first '>' outside a quoted value.
      size_t j = i + 1;
      char quote = 0;
      // Quote tracking keeps a '>' inside an attribute value from ending the tag.
      for (; j < text.size(); ++j) {
        const char c = text[j];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      // Every start tag counts, including self-closing ones and one left unterminated at the end
      // of the text.
      if (++elements > kMaxElements) return "the file has too many elements";
      // A self-closing tag adds no depth. For "<a><b/><c></c></a>", the count ends at 3 elements
      // and the depth peaks at 2.
      if (j < text.size() && text[j - 1] != '/' && ++depth > kMaxDepth) return "the elements are nested too deeply";
      i = j < text.size() ? j + 1 : text.size();
    }
  }
  return {};
}

std::string ReadExchangeFile(const std::string& path, std::string& text) {
  // Cleared first, so any failure leaves the text empty.
  text.clear();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "the file cannot be opened";
  // Only regular files: a pipe or device would block or never end.
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // The size is checked before anything is read, so an oversized file is never loaded.
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) return "the file is too large";
  XmlDocument doc;
  if (!doc.LoadFile(path, nullptr, nullptr)) return "the file cannot be read";
  text = doc.GetDocument();
  return {};
}

std::string SaveExchangeFile(XmlDocument& doc, const std::string& path) {
  std::string log;
  uint32_t flags = 0;  // UTF-8 without a byte-order mark
  if (doc.SaveFile(path, &log, &flags)) return {};
  // The log's file_error event carries the system's reason.
  std::string reason = "the file cannot be written";
  XmlDocument events;
  if (events.SetDocument(("<log>" + log + "</log>").c_str()) && events.FindElement("log") &&
      events.EnterElement() && events.FindElement("file_error")) {
    const std::string msg = events.GetAttribute("msg");
    if (!msg.empty()) reason += ": " + msg;
  }
  return reason;
}

std::string NameFromPath(const std::string& path) {
  // Only '/' separates folders. For example, "/a/my.macro.xml" gives "my", while "/a/readme" and
  // "/a/.hidden" both give an empty name.
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find('.');
  return dot == std::string::npos ? std::string() : file.substr(0, dot);
}

std::string CheckText(const std::string& text) {
  // The checks run in order: length, then UTF-8 validity, then control bytes. Bytes from 0x80 up
  // pass the last check, and tab and line breaks are refused.
  if (text.size() > kMaxTextBytes) return "text longer than " + std::to_string(kMaxTextBytes) + " bytes";
  if (!Utf8IsValid(text)) return "text that is not valid UTF-8";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "a control character in a text";
  }
  return {};
}

bool ReadNumber(const XmlDocument& doc, const std::string& where, const char* name, int low, int high, int& out,
                std::string& error) {
  const std::string text = doc.GetAttribute(name);
  const std::string prefix = where + ": " + name;
  // An attribute whose value is empty is reported as missing too.
  if (text.empty()) {
    error = prefix + " is missing";
    return false;
  }
  // Plain decimal only: no blanks, no '+', no trailing characters, at most
  // ten digits so the value cannot overflow before the range check.
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t digits = text.size() - i;
  // A lone "-" has no digits and so is refused. "+5" and " 5" are refused as well, while "007"
  // reads as 7.
  if (digits == 0 || digits > 10 || text.find_first_not_of("0123456789", i) != std::string::npos) {
    error = prefix + " is not a number";
    return false;
  }
  // At most ten digits fit easily in 64 bits, so 9999999999 builds without overflow and is then
  // refused by the range check.
  int64_t value = 0;
  for (; i < text.size(); ++i) value = value * 10 + (text[i] - '0');
  if (text[0] == '-') value = -value;
  if (value < low || value > high) {
    error = prefix + " " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high);
    return false;
  }
  // The value lies within [low, high], so it fits in an int.
  out = static_cast<int>(value);
  return true;
}

bool ReadText(const XmlDocument& doc, const std::string& where, const char* name, std::string& out,
              std::string& error) {
  // `out` is assigned even when the check then fails.
  out = doc.GetAttribute(name);
  const std::string problem = CheckText(out);
  if (problem.empty()) return true;
  error = where + ": " + name + " has " + problem;
  return false;
}

bool ReadMacroPlayback(const XmlDocument& doc, const std::string& where, Macro& macro, std::string& error) {
  // Reading stops at the first failing attribute; the attributes read before it are already stored
  // in `macro`.
  return ReadNumber(doc, where, "times", 0, kMaxPlayTimes, macro.play_times, error) &&
         ReadNumber(doc, where, "type", 0, kMaxDelayType, macro.delay_type, error) &&
         ReadNumber(doc, where, "delaytime", 0, kMaxDelayMs, macro.delay_time, error);
}

bool ReadMacroItems(XmlDocument& doc, const std::string& where, size_t& linesLeft, std::vector<MacroRecord>& out,
                    std::string& error) {
  out.clear();
  while (doc.FindElement("item")) {
    // The budget is checked before it is lowered, so a file may hold exactly kMaxMacroLines lines.
    // Because `linesLeft` is shared across all the macros of a file, the error names the file-wide
    // limit.
    if (linesLeft == 0) {
      error = "more than " + std::to_string(kMaxMacroLines) + " macro lines";
      return false;
    }
    --linesLeft;
    // Error messages number items from 1, while record_index numbers them from 0 by position in
    // the file.
    const std::string at = where + " item " + std::to_string(out.size() + 1);
    MacroRecord record;
    record.record_index = static_cast<int>(out.size());
    if (!ReadText(doc, at, "desc", record.desc, error) ||
        !ReadNumber(doc, at, "type", kFirstRecordType, kLastRecordType, record.type, error) ||
        !ReadNumber(doc, at, "value", 0, kMaxVirtualKey, record.value, error) ||
        !ReadNumber(doc, at, "delay_time", 0, kMaxDelayMs, record.delay_time, error)) {
      // On failure, `out` keeps the records read so far.
      return false;
    }
    out.push_back(std::move(record));
  }
  return true;
}

void WriteMacroItems(XmlDocument& doc, const std::vector<MacroRecord>& records) {
  for (const MacroRecord& record : records) {
    // record_index is not written; a reader numbers the records again from their order in the
    // file.
    doc.AddElement("item", nullptr, 0);
    doc.SetAttribute("desc", record.desc);
    doc.SetAttribute("type", std::to_string(record.type));
    doc.SetAttribute("value", std::to_string(record.value));
    doc.SetAttribute("delay_time", std::to_string(record.delay_time));
  }
}

std::string OpenDocument(const std::string& text, const char* root, XmlDocument& doc) {
  // The shape is checked before parsing, so a file that would be refused is never handed to the
  // parser.
  if (std::string error = CheckShape(text); !error.empty()) return error;
  if (!doc.SetDocument(text.c_str())) return "the file is not well-formed XML";
  if (!doc.FindElement(root) || !doc.EnterElement()) return std::string("the root element is not ") + root;
  return {};
}

}  // namespace exchange
