#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The reader and writer of every XML file of the program: the configuration
// file, the model files, and the profile and macro exchange files.
//
// The whole document is kept as one UTF-8 text plus an index of its elements.
// A cursor moves among sibling elements, enters and leaves them, reads and
// writes attributes, and new elements are inserted into the text in place, so
// a document that is loaded, changed and saved keeps everything it did not
// touch byte for byte.
//
// Nothing throws: problems are collected in a result log (a small XML
// fragment, one element per event, at most 1000 characters) and reported
// through boolean results. A document is a stack object of one operation and
// is never shared between threads.
class XmlDocument {
 public:
  // Bits of the file-flags word that LoadFile and SaveFile take and give back.
  enum FileFlag : uint32_t {
    kUtf16LeBom = 0x01,
    kUtf8Bom = 0x04,
    kReading = 0x10,
    kWriting = 0x20,
    kAppending = 0x40,
    kUtf16BeBom = 0x80,
  };

  // AddElement flag: no CR LF after the new element, and an empty-element
  // parent is not expanded to a start and end tag first.
  static constexpr int kAddNoLineBreak = 2;

  // Element number 0 names no element.
  using ElementId = int;

  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Reads the file, detects its encoding (byte-order mark, declared encoding,
  // else UTF-8), converts it to UTF-8 and keeps it as the document text. On
  // return *fileFlags carries the bit of the byte-order mark found, if any.
  // Does not parse: call ParseDocument next. False when the file cannot be
  // opened or read. resultLog and fileFlags may be null.
  bool LoadFile(const std::string& path, std::string* resultLog, uint32_t* fileFlags);

  // Rebuilds the element index from the document text and puts the cursor
  // before the root. True when the document is well formed: exactly one root
  // element, nothing after it, and no syntax problem. The index is built as
  // far as possible even when false.
  bool ParseDocument();

  // Replaces the document text (empty for null), clears the result log and
  // parses it.
  bool SetDocument(const char* text);

  // Writes the document: with the byte-order mark whose bit *fileFlags
  // carries (and its encoding), else in the encoding the document declares,
  // else UTF-8. The file is replaced only once the new content is completely
  // written. resultLog and fileFlags may be null; without fileFlags the flags
  // kept with the document are used (those of the last LoadFile or
  // SaveFile; SetDocument clears them).
  bool SaveFile(const std::string& path, std::string* resultLog, uint32_t* fileFlags);

  // Searches the siblings at the cursor's level, starting after the current
  // element (or at the first child of the parent when there is none), for an
  // element named `name` (case-sensitive). Never wraps: elements before the
  // current one are not found. On failure the cursor does not move.
  bool FindElement(const std::string& name);
  // The current element becomes the parent; the cursor moves before its
  // first child. False when there is no current element.
  bool EnterElement();
  // The parent becomes the current element again. False at the top level.
  bool LeaveElement();

  // Unescaped value of an attribute of the current element; empty when the
  // attribute or the current element is missing.
  std::string GetAttribute(const std::string& name) const;

  // Inserts a new element after the current one (or as the last child of the
  // parent when there is none) and makes it current. With text: start tag,
  // escaped text, end tag; with null text: an empty-element tag. Unless
  // kAddNoLineBreak is given, CR LF follows the element, and an empty-element
  // parent is first expanded to a start tag, CR LF, the content and an end tag.
  bool AddElement(const std::string& name, const char* text, int flags);

  // Replaces the value of an existing attribute of `element` or appends
  // ` name="value"` to its start tag; the value is escaped.
  bool SetAttribute(ElementId element, const std::string& name, const std::string& value);
  // The same on the current element.
  bool SetAttribute(const std::string& name, const std::string& value);

  // The current element, 0 when there is none.
  ElementId GetCurrentElement() const;
  // The tag name of the current element, empty when there is none.
  std::string GetTagName() const;
  const std::string& GetDocument() const;
  // The log of the last LoadFile/ParseDocument/SaveFile/SetDocument.
  const std::string& GetResultLog() const;
  // The file-flags word kept with the document.
  uint32_t GetFileFlags() const;

  // Escaping as the writers do it: attribute values escape < & > ' ", element
  // text escapes < & > only.
  static std::string EscapeAttribute(const std::string& text);
  static std::string EscapeText(const std::string& text);
  // Decodes character references (&#65; &#x41;) and the named entities of
  // HTML 4 (the exact name first, so &Eacute; is É and &eacute; is é; only
  // when there is none are ASCII capitals folded, so &AMP; is &); an unknown
  // or overlong (more than nine characters) reference stays as written.
  static std::string Unescape(const std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
