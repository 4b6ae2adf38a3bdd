// Fuzzes the XML reader from file bytes to cursor: decoding (marks, declared
// encodings, repairs), parsing, navigation, attribute access and the writers.
// Besides crashes it checks what must always hold:
// - decoded text is valid UTF-8 without NULs;
// - the result log stays within its cap and on one line;
// - an attribute that was set reads back unchanged;
// - editing a well-formed document leaves it well formed;
// - the text survives saving and loading through every byte-order mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Utf8.h"
#include "xml/XmlDocument.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlResultLog.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckLog(const std::string& log) {
  Check(Utf8Length(log) <= XmlResultLog::kMaxCharacters);
  Check(Utf8IsValid(log));
  Check(log.find('\n') == std::string::npos && log.find('\r') == std::string::npos);
}

const char* const kNames[] = {"r", "a", "b", "key", "profile"};

// Visits elements with the names the seeds use, depth first, reading
// attributes on the way; bounded so that a huge input stays fast.
void Walk(XmlDocument& doc, int& budget) {
  for (const char* name : kNames) {
    while (budget-- > 0 && doc.FindElement(name)) {
      (void)doc.GetAttribute("a");
      (void)doc.GetAttribute("name");
      Check(doc.GetTagName() == name);
      if (doc.EnterElement()) {
        Walk(doc, budget);
        Check(doc.LeaveElement());
        Check(doc.GetTagName() == name);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  XmlResultLog log;
  uint32_t mark = 0;
  const std::string text = xml::detail::DecodeDocument(bytes, log, &mark);
  Check(Utf8IsValid(text));
  Check(text.find('\0') == std::string::npos);
  CheckLog(log.Text());

  XmlDocument doc;
  const bool wellFormed = doc.SetDocument(text.c_str());
  CheckLog(doc.GetResultLog());
  int budget = 2000;
  Walk(doc, budget);

  // Unescaping valid text gives valid text.
  // The sample is cut at a character boundary: a cut inside a character
  // would make valid text invalid before unescaping starts.
  Check(Utf8IsValid(XmlDocument::Unescape(Utf8PrefixBytes(text, 4096))));

  // Edit inside the root, then read back what was written.
  XmlDocument edited;
  edited.SetDocument(text.c_str());
  if (edited.FindElement("r") || edited.FindElement("a")) {
    const std::string value = "<\"&'>" + text.substr(0, 16);
    Check(edited.SetAttribute("a", value));
    Check(edited.GetAttribute("a") == value);
    Check(edited.EnterElement());
    edited.FindElement("a");
    Check(edited.AddElement("n", value.c_str(), static_cast<int>(size % 3)));
    Check(edited.SetAttribute("v", value));
    Check(edited.GetAttribute("v") == value);
    Check(edited.LeaveElement());
    Check(edited.GetAttribute("a") == value);
    XmlDocument reread;
    const bool stillWellFormed = reread.SetDocument(edited.GetDocument().c_str());
    if (wellFormed) Check(stillWellFormed);
  }

  // The text survives encoding and decoding through every mark.
  for (const uint32_t flags : {XmlDocument::kUtf8Bom, XmlDocument::kUtf16LeBom, XmlDocument::kUtf16BeBom}) {
    XmlResultLog saveLog;
    XmlResultLog loadLog;
    uint32_t written = 0;
    uint32_t found = 0;
    const std::string file = xml::detail::EncodeDocument(text, flags, saveLog, &written, nullptr);
    Check(written == flags);
    Check(xml::detail::DecodeDocument(file, loadLog, &found) == text);
    Check(found == flags);
  }
  // And through whatever the text declares.
  XmlResultLog saveLog;
  const std::string file = xml::detail::EncodeDocument(text, 0, saveLog, nullptr, nullptr);
  CheckLog(saveLog.Text());
  (void)xml::detail::DecodeDocument(file, log, &mark);
  return 0;
}
