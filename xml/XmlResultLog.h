#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The result log of an XmlDocument: a small XML fragment with one element per
// event, e.g. <read encoding="UTF-8" length="123"/>, never containing a line
// break. It holds at most kMaxCharacters code points; the first event that
// does not fit closes it, so the log is always a complete prefix of what
// happened and a flood of parse problems costs nothing once it is full.
class XmlResultLog {
 public:
  static constexpr size_t kMaxCharacters = 1000;

  // One event under construction: the event word plus its attributes, in the
  // order they are given.
  class Event {
   public:
    explicit Event(std::string_view word);
    // A text attribute; values are escaped and cut to a few dozen code points
    // so that one huge tag name cannot fill the log on its own.
    Event& Text(std::string_view name, std::string_view value);
    Event& Number(std::string_view name, uint64_t value);

   private:
    friend class XmlResultLog;
    std::string m_markup;
  };

  void Clear();
  void Add(const Event& event);
  // True once an event has been dropped; later events are dropped too.
  bool Full() const { return m_full; }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
  size_t m_characters = 0;
  bool m_full = false;
};
