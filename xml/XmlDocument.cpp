#include "xml/XmlDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "base/Utf8.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlEntities.h"
#include "xml/XmlResultLog.h"
#include "xml/XmlSyntax.h"

namespace {

using xml::detail::IsQuote;
using xml::detail::IsSpace;

constexpr uint32_t kModeFlags = XmlDocument::kReading | XmlDocument::kWriting | XmlDocument::kAppending;
constexpr uint32_t kMarkFlags = XmlDocument::kUtf8Bom | XmlDocument::kUtf16LeBom | XmlDocument::kUtf16BeBom;

enum ElementFlag : uint32_t {
  kEmptyTag = 0x1,  // written as <name .../>
  kUnended = 0x2,   // no end tag: it ends where its parent ends
};

// One element of the index. Offsets are bytes into the document text; the
// element spans [start, start + length), its start tag the first
// startTagLength bytes and its end tag the last endTagLength bytes.
struct Element {
  size_t start = 0;
  size_t length = 0;
  size_t startTagLength = 0;
  size_t endTagLength = 0;
  size_t nameLength = 0;
  uint32_t flags = 0;
  int parent = 0;
  int firstChild = 0;
  int lastChild = 0;
  int next = 0;
  int prev = 0;
};

bool IsNameStart(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == ':' || b >= 0x80;
}

bool EndsTagName(char c) { return IsSpace(c) || IsQuote(c) || c == '/' || c == '>' || c == '<' || c == '='; }

// Names the writers accept: whatever the parser would read back as the same
// single name.
bool IsValidName(std::string_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (EndsTagName(c) || c == '&' || c == '!' || c == '?' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view lowerPrefix) {
  if (text.size() - at < lowerPrefix.size()) return false;
  for (size_t i = 0; i < lowerPrefix.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[i]) return false;
  }
  return true;
}

// The '>' that ends a document type declaration whose keyword ends at
// `from`, skipping quoted strings, the internal subset and comments in it.
size_t DoctypeEnd(std::string_view t, size_t from) {
  size_t depth = 0;
  for (size_t p = from; p < t.size(); ++p) {
    const char c = t[p];
    if (IsQuote(c)) {
      p = t.find(c, p + 1);
      if (p == std::string_view::npos) return p;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (depth) --depth;
    } else if (c == '>' && depth == 0) {
      return p;
    } else if (depth && t.compare(p, 4, "<!--") == 0) {
      p = t.find("-->", p + 4);
      if (p == std::string_view::npos) return p;
      p += 2;
    }
  }
  return std::string_view::npos;
}

bool IsValidScalar(char32_t cp) { return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// The value of the character reference or entity that starts with the '&' at
// `amp`, with *end just after its ';'; 0 when there is none. Numeric values
// are returned as written, surrogates included, for the caller to pair.
char32_t ReadReference(std::string_view text, size_t amp, size_t* end) {
  // At most nine characters between '&' and ';'.
  const size_t limit = std::min(text.size(), amp + 11);
  size_t semi = amp + 1;
  while (semi < limit && text[semi] != ';') ++semi;
  if (semi >= limit || semi == amp + 1) return 0;
  const std::string_view ref = text.substr(amp + 1, semi - amp - 1);
  *end = semi + 1;
  if (ref[0] != '#') return xml::detail::LookupEntity(ref);
  const bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  char32_t value = 0;  // seven hex or eight decimal digits at most: no overflow
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
  }
  return value;
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Reads a whole file; returns 0 or the errno that stopped it.
int ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.reserve(static_cast<size_t>(st.st_size));
  }
  int error = 0;
  char buffer[65536];
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return error;
}

int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

// Writes `bytes` to a new file beside `path` and renames it over `path` only
// once everything is on disk, so a failed save leaves the old file intact.
// Returns 0 or the errno of the failure.
int ReplaceFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return ENOENT;
  std::string target = path;
  struct stat st {};
  // A symbolic link keeps pointing at the file it named; that file is replaced.
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    if (real) target = real.get();
  }
  const bool existed = stat(target.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) return EISDIR;

  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  // The replacement keeps the permissions of the file it replaces.
  if (existed) (void)fchmod(fd, st.st_mode & 07777);

  int error = WriteAll(fd, bytes);
  if (!error && fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) unlink(temp.c_str());
  return error;
}

}  // namespace

struct XmlDocument::Impl {
  std::string text;
  // Record 0 stands for the document itself: its children are the top-level
  // elements, so the cursor needs no special case at the top.
  std::vector<Element> elements{Element{}};
  int parent = 0;
  int current = 0;
  XmlResultLog log;
  uint32_t fileFlags = 0;
  // True while the records after the first are sorted by their start, as
  // parsing and appending leave them; then a splice finds the records it
  // moves by bisection instead of visiting every one, so building a
  // document element by element stays linear.
  bool inDocumentOrder = true;

  bool Valid(int id) const { return id > 0 && static_cast<size_t>(id) < elements.size(); }
  // A file is being read or written: the document is not to be touched.
  bool Busy() const { return fileFlags & (kReading | kWriting); }

  std::string_view NameOf(int id) const {
    const Element& e = elements[static_cast<size_t>(id)];
    return std::string_view(text).substr(e.start + 1, e.nameLength);
  }

  // The part of the start tag between the name and the closing ">" or "/>".
  std::pair<size_t, std::string_view> AttributeList(int id) const {
    const Element& e = elements[static_cast<size_t>(id)];
    const size_t begin = e.start + 1 + e.nameLength;
    const size_t end = e.start + e.startTagLength - ((e.flags & kEmptyTag) ? 2 : 1);
    return {begin, std::string_view(text).substr(begin, end - begin)};
  }

  void ResetIndex() {
    inDocumentOrder = true;
    elements.assign(1, Element{});
    elements[0].length = text.size();
    parent = current = 0;
  }

  void Report(const char* word, std::string_view tagName, size_t offset) {
    if (log.Full()) return;
    XmlResultLog::Event event(word);
    if (!tagName.empty()) event.Text("tagname", tagName);
    log.Add(event.Number("offset", offset));
  }

  // Appends a new element record as the last child of `parentId`.
  int AppendChild(Element e, int parentId) {
    const int id = static_cast<int>(elements.size());
    e.parent = parentId;
    e.prev = elements[static_cast<size_t>(parentId)].lastChild;
    if (e.prev) {
      elements[static_cast<size_t>(e.prev)].next = id;
    } else {
      elements[static_cast<size_t>(parentId)].firstChild = id;
    }
    elements[static_cast<size_t>(parentId)].lastChild = id;
    Push(e);
    return id;
  }

  void Push(const Element& e) {
    if (elements.size() > 1 && e.start < elements.back().start) inDocumentOrder = false;
    elements.push_back(e);
  }

  // Room for one more record, growing geometrically: reserving exactly one
  // more each time would copy the whole index on every insertion.
  void ReserveOneMore() {
    if (elements.size() == elements.capacity()) elements.reserve(std::max<size_t>(16, 2 * elements.capacity()));
  }

  bool Parse();
  void Splice(size_t pos, size_t eraseLength, std::string_view insert, int container);
};

// One pass over the text with an explicit stack of open elements, so neither
// deep nesting nor long documents cost more than their size. Every scan of a
// tag stops at the next '<', and an unterminated comment, CDATA section or
// processing instruction ends the pass, so no byte is looked at twice over.
bool XmlDocument::Impl::Parse() {
  ResetIndex();
  const std::string_view t = text;
  const size_t n = t.size();
  bool wellFormed = true;
  int topLevelCount = 0;
  std::vector<int> open;
  // Open elements by name, so that an end tag finds out in constant time
  // whether anything it could close is open at all.
  std::unordered_map<std::string_view, int> openNames;

  const auto problem = [&](const char* word, std::string_view tagName, size_t offset) {
    wellFormed = false;
    Report(word, tagName, offset);
  };
  const auto popOpen = [&]() {
    const int id = open.back();
    open.pop_back();
    const auto it = openNames.find(NameOf(id));
    if (--it->second == 0) openNames.erase(it);
    return id;
  };
  const auto endUnended = [&](int id, size_t end) {
    Element& e = elements[static_cast<size_t>(id)];
    e.length = end - e.start;
    e.endTagLength = 0;
    e.flags |= kUnended;
    problem("unended_start_tag", NameOf(id), e.start);
  };

  size_t pos = 0;
  while (pos < n) {
    const size_t lt = t.find('<', pos);
    if (lt == std::string_view::npos) break;
    if (lt + 1 >= n) {
      problem("unterminated_tag_syntax", {}, lt);
      break;
    }
    const char c = t[lt + 1];

    if (c == '?') {
      const size_t end = t.find("?>", lt + 2);
      if (end == std::string_view::npos) {
        problem("unterminated_tag_syntax", {}, lt);
        break;
      }
      pos = end + 2;
      continue;
    }

    if (c == '!') {
      if (t.compare(lt, 4, "<!--") == 0) {
        const size_t end = t.find("-->", lt + 4);
        if (end == std::string_view::npos) {
          problem("comment_tag_syntax", {}, lt);
          break;
        }
        pos = end + 3;
      } else if (t.compare(lt, 9, "<![CDATA[") == 0) {
        const size_t end = t.find("]]>", lt + 9);
        if (end == std::string_view::npos) {
          problem("cdata_section_syntax", {}, lt);
          break;
        }
        pos = end + 3;
      } else if (StartsWithNoCase(t, lt, "<!doctype")) {
        // Only before the root element.
        if (!open.empty() || topLevelCount) problem("doctype_tag_syntax", {}, lt);
        const size_t end = DoctypeEnd(t, lt + 9);
        if (end == std::string_view::npos) {
          problem("doctype_tag_syntax", {}, lt);
          break;
        }
        pos = end + 1;
      } else if (t.compare(lt, 3, "<![") == 0) {
        problem("cdata_section_syntax", {}, lt);
        pos = lt + 1;
      } else if (t.compare(lt, 3, "<!-") == 0) {
        problem("comment_tag_syntax", {}, lt);
        pos = lt + 1;
      } else {
        problem("exclamation_tag_syntax", {}, lt);
        pos = lt + 1;
      }
      continue;
    }

    if (c == '/') {
      size_t p = lt + 2;
      while (p < n && !EndsTagName(t[p])) ++p;
      const std::string_view name = t.substr(lt + 2, p - lt - 2);
      if (name.empty() || !IsNameStart(name[0])) {
        problem("first_tag_syntax", {}, lt);
        pos = lt + 1;
        continue;
      }
      while (p < n && t[p] != '>' && t[p] != '<') ++p;
      if (p >= n || t[p] == '<') {
        problem("unterminated_tag_syntax", name, lt);
        pos = p;
        continue;
      }
      pos = p + 1;
      if (!openNames.contains(name)) {
        problem("lone_end_tag", name, lt);
        continue;
      }
      // Everything opened inside the element this tag closes was never
      // closed itself: it ends where this element's content ends.
      while (true) {
        const int id = popOpen();
        if (NameOf(id) != name) {
          endUnended(id, lt);
          continue;
        }
        Element& e = elements[static_cast<size_t>(id)];
        e.length = pos - e.start;
        e.endTagLength = pos - lt;
        break;
      }
      continue;
    }

    if (!IsNameStart(c)) {
      problem("first_tag_syntax", {}, lt);
      pos = lt + 1;
      continue;
    }

    // A start tag ends at the first '>' outside quotes. A '<' anywhere in it
    // means the tag was never finished; parsing goes on from that '<'.
    size_t p = lt + 1;
    while (p < n && !EndsTagName(t[p])) ++p;
    const size_t nameLength = p - lt - 1;
    size_t close = std::string_view::npos;
    while (p < n) {
      const char ch = t[p];
      if (ch == '>') {
        close = p;
        break;
      }
      if (ch == '<') break;
      if (IsQuote(ch)) {
        size_t q = p + 1;
        while (q < n && t[q] != ch && t[q] != '<') ++q;
        p = q;
        if (q >= n || t[q] == '<') break;
      }
      ++p;
    }
    if (close == std::string_view::npos) {
      problem("unterminated_tag_syntax", t.substr(lt + 1, nameLength), lt);
      pos = p;
      continue;
    }
    if (elements.size() >= static_cast<size_t>(INT_MAX)) {
      problem("unterminated_tag_syntax", t.substr(lt + 1, nameLength), lt);
      break;
    }

    Element e;
    e.start = lt;
    e.startTagLength = close + 1 - lt;
    e.nameLength = nameLength;
    const int parentId = open.empty() ? 0 : open.back();
    if (parentId == 0 && topLevelCount++ > 0) problem("root_has_sibling", t.substr(lt + 1, nameLength), lt);
    if (t[close - 1] == '/' && close - 1 >= lt + 1 + nameLength) {
      e.flags |= kEmptyTag;
      e.length = e.startTagLength;
      AppendChild(e, parentId);
    } else {
      const int id = AppendChild(e, parentId);
      open.push_back(id);
      ++openNames[NameOf(id)];
    }
    pos = close + 1;
  }

  while (!open.empty()) endUnended(popOpen(), n);
  if (topLevelCount == 0) {
    wellFormed = false;
    log.Add(XmlResultLog::Event("no_root_element"));
  }
  return wellFormed;
}

// Replaces eraseLength bytes at pos with `insert` and keeps the index true:
// `container` (whose start tag or content holds pos) and its ancestors change
// length, every element from pos on moves.
void XmlDocument::Impl::Splice(size_t pos, size_t eraseLength, std::string_view insert, int container) {
  text.replace(pos, eraseLength, insert);
  // Unsigned arithmetic wraps, so adding the difference also shrinks.
  const size_t delta = insert.size() - eraseLength;
  size_t first = 1;
  if (inDocumentOrder) {
    first = static_cast<size_t>(
        std::lower_bound(elements.begin() + 1, elements.end(), pos,
                         [](const Element& e, size_t at) { return e.start < at; }) -
        elements.begin());
  }
  for (size_t i = first; i < elements.size(); ++i) {
    if (elements[i].start >= pos) elements[i].start += delta;
  }
  for (int id = container;; id = elements[static_cast<size_t>(id)].parent) {
    elements[static_cast<size_t>(id)].length += delta;
    if (id == 0) break;
  }
}

XmlDocument::XmlDocument() : m_impl(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::LoadFile(const std::string& path, std::string* resultLog, uint32_t* fileFlags) {
  Impl& d = *m_impl;
  bool ok = false;
  try {
    d.log.Clear();
    d.text.clear();
    d.ResetIndex();
    d.fileFlags = ((fileFlags ? *fileFlags : d.fileFlags) & ~kModeFlags & ~kMarkFlags) | kReading;
    std::string bytes;
    if (const int error = ReadWholeFile(path, bytes)) {
      d.log.Add(XmlResultLog::Event("file_error").Text("msg", ErrorText(error)).Number("n", static_cast<uint64_t>(error)));
    } else {
      uint32_t mark = 0;
      d.text = xml::detail::DecodeDocument(bytes, d.log, &mark);
      d.fileFlags |= mark;
      ok = true;
    }
  } catch (const std::exception&) {
    d.text.clear();
    ok = false;
  }
  d.ResetIndex();
  d.fileFlags &= ~kModeFlags;
  if (fileFlags) *fileFlags = d.fileFlags;
  if (resultLog) *resultLog = d.log.Text();
  return ok;
}

bool XmlDocument::ParseDocument() {
  try {
    return m_impl->Parse();
  } catch (const std::exception&) {
    m_impl->ResetIndex();
    return false;
  }
}

bool XmlDocument::SetDocument(const char* text) {
  Impl& d = *m_impl;
  try {
    d.text = text ? text : "";
    d.log.Clear();
    // A new text has nothing to do with the file the old one came from.
    d.fileFlags = 0;
  } catch (const std::exception&) {
    d.text.clear();
  }
  return ParseDocument();
}

bool XmlDocument::SaveFile(const std::string& path, std::string* resultLog, uint32_t* fileFlags) {
  Impl& d = *m_impl;
  bool ok = false;
  const uint32_t flags = (fileFlags ? *fileFlags : d.fileFlags) & ~kModeFlags;
  uint32_t mark = 0;
  try {
    d.log.Clear();
    d.fileFlags = flags | kWriting;
    std::string encoding;
    const std::string bytes = xml::detail::EncodeDocument(d.text, flags, d.log, &mark, &encoding);
    if (const int error = ReplaceFile(path, bytes)) {
      d.log.Add(XmlResultLog::Event("file_error").Text("msg", ErrorText(error)).Number("n", static_cast<uint64_t>(error)));
    } else {
      d.log.Add(XmlResultLog::Event("write").Text("encoding", encoding).Number("length", bytes.size()));
      ok = true;
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // The flags tell which mark the file got.
  d.fileFlags = (flags & ~kMarkFlags) | mark;
  if (fileFlags) *fileFlags = d.fileFlags;
  if (resultLog) *resultLog = d.log.Text();
  return ok;
}

bool XmlDocument::FindElement(const std::string& name) {
  Impl& d = *m_impl;
  if (d.Busy()) return false;
  int id = d.current ? d.elements[static_cast<size_t>(d.current)].next
                     : d.elements[static_cast<size_t>(d.parent)].firstChild;
  for (; id; id = d.elements[static_cast<size_t>(id)].next) {
    if (d.NameOf(id) == name) {
      d.current = id;
      return true;
    }
  }
  return false;
}

bool XmlDocument::EnterElement() {
  Impl& d = *m_impl;
  if (!d.current) return false;
  d.parent = d.current;
  d.current = 0;
  return true;
}

bool XmlDocument::LeaveElement() {
  Impl& d = *m_impl;
  if (!d.parent) return false;
  d.current = d.parent;
  d.parent = d.elements[static_cast<size_t>(d.parent)].parent;
  return true;
}

std::string XmlDocument::GetAttribute(const std::string& name) const {
  const Impl& d = *m_impl;
  if (!d.Valid(d.current)) return {};
  try {
    const auto [begin, list] = d.AttributeList(d.current);
    size_t pos = 0;
    xml::detail::AttributeSpan span;
    while (xml::detail::NextAttribute(list, pos, span)) {
      if (list.substr(span.nameBegin, span.nameEnd - span.nameBegin) == name) {
        return Unescape(std::string(list.substr(span.valueBegin, span.valueEnd - span.valueBegin)));
      }
    }
  } catch (const std::exception&) {
  }
  return {};
}

bool XmlDocument::AddElement(const std::string& name, const char* text, int flags) {
  Impl& d = *m_impl;
  if (d.Busy() || !IsValidName(name) || d.elements.size() >= static_cast<size_t>(INT_MAX)) return false;
  try {
    const bool lineBreak = !(flags & kAddNoLineBreak);
    const std::string_view newLine = lineBreak ? "\r\n" : "";
    Element e;
    e.nameLength = name.size();
    std::string markup;
    if (text) {
      markup = "<" + name + ">" + EscapeText(text) + "</" + name + ">";
      e.startTagLength = name.size() + 2;
      e.endTagLength = name.size() + 3;
    } else {
      markup = "<" + name + "/>";
      e.startTagLength = markup.size();
      e.flags = kEmptyTag;
    }
    e.length = markup.size();
    // No allocation may fail once the text has changed.
    d.ReserveOneMore();

    const int parentId = d.parent;
    if (d.current) {
      // After the current element and the line break that ends its line.
      const Element& current = d.elements[static_cast<size_t>(d.current)];
      size_t pos = current.start + current.length;
      if (lineBreak) {
        if (d.text.compare(pos, 2, "\r\n") == 0) {
          pos += 2;
        } else if (pos < d.text.size() && d.text[pos] == '\n') {
          pos += 1;
        }
      }
      d.Splice(pos, 0, markup + std::string(newLine), parentId);
      e.start = pos;
      e.parent = parentId;
      const int id = static_cast<int>(d.elements.size());
      Element& before = d.elements[static_cast<size_t>(d.current)];
      e.prev = d.current;
      e.next = before.next;
      if (before.next) {
        d.elements[static_cast<size_t>(before.next)].prev = id;
      } else {
        d.elements[static_cast<size_t>(parentId)].lastChild = id;
      }
      before.next = id;
      d.Push(e);
      d.current = id;
      return true;
    }

    Element& parent = d.elements[static_cast<size_t>(parentId)];
    if (parentId && (parent.flags & kEmptyTag)) {
      // <parent/> becomes <parent>, the new content and </parent>.
      const std::string endTag = "</" + std::string(d.NameOf(parentId)) + ">";
      // Every slash before the '>' goes: of "<a//>" only "<a/" would be left
      // otherwise, still an empty-element tag.
      const size_t close = parent.start + parent.startTagLength - 1;
      size_t slashes = 1;
      while (close - slashes - 1 > parent.start + parent.nameLength && d.text[close - slashes - 1] == '/') ++slashes;
      d.Splice(close - slashes, slashes, "", parentId);
      parent.startTagLength -= slashes;
      const size_t pos = parent.start + parent.startTagLength;
      d.Splice(pos, 0, std::string(newLine) + markup + std::string(newLine) + endTag, parentId);
      parent.endTagLength = endTag.size();
      parent.flags &= ~kEmptyTag;
      e.start = pos + newLine.size();
    } else {
      const size_t pos = parent.start + parent.length - parent.endTagLength;
      d.Splice(pos, 0, markup + std::string(newLine), parentId);
      e.start = pos;
    }
    d.current = d.AppendChild(e, parentId);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool XmlDocument::SetAttribute(ElementId element, const std::string& name, const std::string& value) {
  Impl& d = *m_impl;
  if (d.Busy() || !d.Valid(element) || !IsValidName(name)) return false;
  try {
    const std::string escaped = EscapeAttribute(value);
    const auto [begin, list] = d.AttributeList(element);
    size_t pos = 0;
    size_t lastEnd = 0;
    bool lastWantsValue = false;
    xml::detail::AttributeSpan span;
    size_t at = 0;
    size_t eraseLength = 0;
    std::string insert;
    bool found = false;
    while (xml::detail::NextAttribute(list, pos, span)) {
      if (list.substr(span.nameBegin, span.nameEnd - span.nameBegin) == name) {
        found = true;
        if (span.quoted) {
          at = begin + span.valueBegin;
          eraseLength = span.valueEnd - span.valueBegin;
          insert = escaped;
        } else if (span.hasValue) {
          at = begin + span.valueBegin;
          eraseLength = span.valueEnd - span.valueBegin;
          insert = "\"" + escaped + "\"";
        } else {
          at = begin + span.nameEnd;
          insert = "=\"" + escaped + "\"";
        }
        break;
      }
      lastEnd = pos;
      lastWantsValue = span.hasValue && !span.quoted && span.valueBegin == span.valueEnd;
    }
    if (!found) {
      // Right after the last attribute, so white space before "/>" stays;
      // but after a bare "name=" the new attribute would be read as its
      // value, so then it goes right after the element name.
      at = begin + (lastWantsValue ? 0 : lastEnd);
      insert = " " + name + "=\"" + escaped + "\"";
    }
    d.Splice(at, eraseLength, insert, element);
    d.elements[static_cast<size_t>(element)].startTagLength += insert.size() - eraseLength;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool XmlDocument::SetAttribute(const std::string& name, const std::string& value) {
  return SetAttribute(m_impl->current, name, value);
}

XmlDocument::ElementId XmlDocument::GetCurrentElement() const { return m_impl->current; }

std::string XmlDocument::GetTagName() const {
  const Impl& d = *m_impl;
  if (!d.Valid(d.current)) return {};
  return std::string(d.NameOf(d.current));
}

const std::string& XmlDocument::GetDocument() const { return m_impl->text; }

const std::string& XmlDocument::GetResultLog() const { return m_impl->log.Text(); }

uint32_t XmlDocument::GetFileFlags() const { return m_impl->fileFlags; }

namespace {

// Attribute values also escape both quotes; element text only needs the
// three characters that would start or end markup.
std::string Escape(const std::string& text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '&': out += "&amp;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += quotes ? "&apos;" : "'"; break;
      case '"': out += quotes ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string XmlDocument::EscapeAttribute(const std::string& text) { return Escape(text, true); }

std::string XmlDocument::EscapeText(const std::string& text) { return Escape(text, false); }

std::string XmlDocument::Unescape(const std::string& text) {
  size_t amp = text.find('&');
  if (amp == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  const std::string_view t = text;
  for (; amp != std::string::npos; amp = text.find('&', i)) {
    out.append(t.substr(i, amp - i));
    size_t end = 0;
    char32_t cp = ReadReference(t, amp, &end);
    // A character beyond the BMP written as two references to its UTF-16
    // surrogates (as UTF-16 writers do) is still one character.
    if (cp >= 0xD800 && cp <= 0xDBFF && end < t.size() && t[end] == '&') {
      size_t lowEnd = 0;
      const char32_t low = ReadReference(t, end, &lowEnd);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        end = lowEnd;
      }
    }
    if (IsValidScalar(cp)) {
      Utf8Append(out, cp);
      i = end;
    } else {
      out += '&';
      i = amp + 1;
    }
  }
  out.append(t.substr(i));
  return out;
}
