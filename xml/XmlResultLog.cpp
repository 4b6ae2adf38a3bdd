#include "xml/XmlResultLog.h"

#include "base/Utf8.h"
#include "xml/XmlEncoding.h"

namespace {

// Long enough for any tag or encoding name a real file carries.
constexpr size_t kMaxValueCharacters = 100;

}  // namespace

XmlResultLog::Event::Event(std::string_view word) : m_markup("<") { m_markup.append(word); }

XmlResultLog::Event& XmlResultLog::Event::Text(std::string_view name, std::string_view value) {
  // Names come from the document, which SetDocument takes as it is; the log
  // itself stays valid UTF-8.
  std::string repaired(value.substr(0, kMaxValueCharacters * 4));
  xml::detail::RepairUtf8(repaired, "\xEF\xBF\xBD");
  const std::string cut = Utf8Truncate(repaired, kMaxValueCharacters);
  m_markup.push_back(' ');
  m_markup.append(name);
  m_markup.append("=\"");
  for (const char c : cut) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '<': m_markup.append("&lt;"); break;
      case '>': m_markup.append("&gt;"); break;
      case '&': m_markup.append("&amp;"); break;
      case '"': m_markup.append("&quot;"); break;
      case '\'': m_markup.append("&apos;"); break;
      default:
        // Control characters (line breaks above all) become references so
        // that every event stays on one line.
        if (byte < 0x20 || byte == 0x7F) {
          m_markup.append("&#" + std::to_string(byte) + ";");
        } else {
          m_markup.push_back(c);
        }
    }
  }
  m_markup.push_back('"');
  return *this;
}

XmlResultLog::Event& XmlResultLog::Event::Number(std::string_view name, uint64_t value) {
  m_markup.push_back(' ');
  m_markup.append(name);
  m_markup.append("=\"");
  m_markup.append(std::to_string(value));
  m_markup.push_back('"');
  return *this;
}

void XmlResultLog::Clear() {
  m_text.clear();
  m_characters = 0;
  m_full = false;
}

void XmlResultLog::Add(const Event& event) {
  if (m_full) return;
  // The markup is valid UTF-8 only when the values were; count what is there.
  const size_t characters = Utf8Length(event.m_markup) + 2;
  if (m_characters + characters > kMaxCharacters) {
    m_full = true;
    return;
  }
  m_text.append(event.m_markup);
  m_text.append("/>");
  m_characters += characters;
}
