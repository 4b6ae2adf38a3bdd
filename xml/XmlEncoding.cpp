/*
 * Converts documents between the bytes of a file and the UTF-8 text that XmlDocument keeps. On
 * load, DecodeDocument strips a byte-order mark or else finds the declared encoding in the first
 * bytes (an XML declaration, else an HTML meta charset), maps the name through the alias table to
 * an iconv codeset and converts to UTF-8, putting U+FFFD where input cannot be decoded. On save,
 * EncodeDocument picks the encoding from the mark bits of the file flags or from the declaration
 * and converts back, putting "?" where the target cannot hold a character. Both write their events
 * into the caller's XmlResultLog and fall back to UTF-8 when iconv cannot open a converter. Each
 * conversion opens and closes its own iconv descriptor, so no state is shared between calls.
 */
#include "xml/XmlEncoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "xml/XmlDocument.h"
#include "xml/XmlSyntax.h"

namespace xml::detail {

namespace {

// Only this many leading bytes are searched for a declaration or meta charset, so one placed later
// is not seen and the text is read as UTF-8.
constexpr size_t kSniffBytes = 1024;
// Appended on load once for each undecodable sequence, and once for a sequence cut off at the end
// of the input.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// One table entry: a name as a document may declare it and the codeset name handed to iconv_open.
struct Alias {
  std::string_view name;  // lower case
  // KindOf also reads this name, so the entries that map to UTF-8 or to one of the two UTF-16 byte
  // orders take the special paths for those encodings.
  const char* iconvName;
};

// Where Windows reads a name as a wider code page than the name says (gb2312
// as GBK, shift_jis as code page 932, euc-kr as 949, big5 as 950), we do the
// same: files written there use the wider set under the narrower name.
constexpr Alias kAliases[] = {
    {"utf-8", "UTF-8"}, {"utf8", "UTF-8"}, {"unicode-1-1-utf-8", "UTF-8"}, {"unicode-2-0-utf-8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},

    // Without an order of its own, UTF-16 is little-endian as Windows writes it.
    {"utf-16", "UTF-16LE"}, {"utf16", "UTF-16LE"}, {"utf-16le", "UTF-16LE"}, {"utf16le", "UTF-16LE"},
    {"unicode", "UTF-16LE"}, {"ucs-2", "UTF-16LE"}, {"ucs2", "UTF-16LE"}, {"ucs-2le", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"}, {"csunicode", "UTF-16LE"},
    {"utf-16be", "UTF-16BE"}, {"utf16be", "UTF-16BE"}, {"unicodefffe", "UTF-16BE"}, {"ucs-2be", "UTF-16BE"},

    {"us-ascii", "ASCII"}, {"ascii", "ASCII"}, {"ansi_x3.4-1968", "ASCII"}, {"ansi_x3.4-1986", "ASCII"},
    {"iso-ir-6", "ASCII"}, {"iso646-us", "ASCII"}, {"iso_646.irv:1991", "ASCII"}, {"us", "ASCII"},
    {"ibm367", "ASCII"}, {"cp367", "ASCII"}, {"csascii", "ASCII"}, {"cp20127", "ASCII"},

    {"iso-8859-1", "ISO-8859-1"}, {"iso8859-1", "ISO-8859-1"}, {"iso_8859-1", "ISO-8859-1"},
    {"iso_8859-1:1987", "ISO-8859-1"}, {"latin1", "ISO-8859-1"}, {"latin-1", "ISO-8859-1"}, {"l1", "ISO-8859-1"},
    {"iso-ir-100", "ISO-8859-1"}, {"ibm819", "ISO-8859-1"}, {"cp819", "ISO-8859-1"},
    {"csisolatin1", "ISO-8859-1"}, {"cp28591", "ISO-8859-1"},
    {"iso-8859-2", "ISO-8859-2"}, {"iso8859-2", "ISO-8859-2"}, {"iso_8859-2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"}, {"l2", "ISO-8859-2"}, {"iso-ir-101", "ISO-8859-2"}, {"csisolatin2", "ISO-8859-2"},
    {"cp28592", "ISO-8859-2"},
    {"iso-8859-3", "ISO-8859-3"}, {"iso8859-3", "ISO-8859-3"}, {"iso_8859-3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"}, {"l3", "ISO-8859-3"}, {"iso-ir-109", "ISO-8859-3"}, {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-4", "ISO-8859-4"}, {"iso8859-4", "ISO-8859-4"}, {"iso_8859-4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"}, {"l4", "ISO-8859-4"}, {"iso-ir-110", "ISO-8859-4"}, {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-5", "ISO-8859-5"}, {"iso8859-5", "ISO-8859-5"}, {"iso_8859-5", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"}, {"iso-ir-144", "ISO-8859-5"}, {"csisolatincyrillic", "ISO-8859-5"},
    {"iso-8859-6", "ISO-8859-6"}, {"iso8859-6", "ISO-8859-6"}, {"iso_8859-6", "ISO-8859-6"},
    {"arabic", "ISO-8859-6"}, {"iso-ir-127", "ISO-8859-6"}, {"ecma-114", "ISO-8859-6"}, {"asmo-708", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"iso-8859-7", "ISO-8859-7"}, {"iso8859-7", "ISO-8859-7"}, {"iso_8859-7", "ISO-8859-7"},
    {"greek", "ISO-8859-7"}, {"greek8", "ISO-8859-7"}, {"iso-ir-126", "ISO-8859-7"}, {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"}, {"csisolatingreek", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"}, {"iso8859-8", "ISO-8859-8"}, {"iso_8859-8", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8"}, {"hebrew", "ISO-8859-8"}, {"iso-ir-138", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"}, {"visual", "ISO-8859-8"},
    {"iso-8859-9", "ISO-8859-9"}, {"iso8859-9", "ISO-8859-9"}, {"iso_8859-9", "ISO-8859-9"},
    {"latin5", "ISO-8859-9"}, {"l5", "ISO-8859-9"}, {"iso-ir-148", "ISO-8859-9"}, {"csisolatin5", "ISO-8859-9"},
    {"iso-8859-10", "ISO-8859-10"}, {"iso8859-10", "ISO-8859-10"}, {"iso_8859-10", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"}, {"l6", "ISO-8859-10"}, {"iso-ir-157", "ISO-8859-10"}, {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-11", "ISO-8859-11"}, {"iso8859-11", "ISO-8859-11"}, {"iso_8859-11", "ISO-8859-11"},
    {"iso-8859-13", "ISO-8859-13"}, {"iso8859-13", "ISO-8859-13"}, {"iso_8859-13", "ISO-8859-13"},
    {"latin7", "ISO-8859-13"}, {"l7", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"}, {"iso8859-14", "ISO-8859-14"}, {"iso_8859-14", "ISO-8859-14"},
    {"latin8", "ISO-8859-14"}, {"l8", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"}, {"iso8859-15", "ISO-8859-15"}, {"iso_8859-15", "ISO-8859-15"},
    {"latin9", "ISO-8859-15"}, {"latin-9", "ISO-8859-15"}, {"l9", "ISO-8859-15"}, {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"}, {"iso8859-16", "ISO-8859-16"}, {"latin10", "ISO-8859-16"},

    {"windows-1250", "CP1250"}, {"cp1250", "CP1250"}, {"x-cp1250", "CP1250"},
    {"windows-1251", "CP1251"}, {"cp1251", "CP1251"}, {"x-cp1251", "CP1251"},
    {"windows-1252", "CP1252"}, {"cp1252", "CP1252"}, {"x-cp1252", "CP1252"}, {"ms-ansi", "CP1252"},
    {"windows-1253", "CP1253"}, {"cp1253", "CP1253"},
    {"windows-1254", "CP1254"}, {"cp1254", "CP1254"},
    {"windows-1255", "CP1255"}, {"cp1255", "CP1255"},
    {"windows-1256", "CP1256"}, {"cp1256", "CP1256"},
    {"windows-1257", "CP1257"}, {"cp1257", "CP1257"},
    {"windows-1258", "CP1258"}, {"cp1258", "CP1258"},
    {"windows-874", "CP874"}, {"cp874", "CP874"}, {"dos-874", "CP874"}, {"tis-620", "TIS-620"},
    {"tis620", "TIS-620"},

    {"gb2312", "GBK"}, {"gb_2312-80", "GBK"}, {"gb_2312", "GBK"}, {"csgb2312", "GBK"}, {"chinese", "GBK"},
    {"iso-ir-58", "GBK"}, {"gbk", "GBK"}, {"x-gbk", "GBK"}, {"cp936", "GBK"}, {"ms936", "GBK"},
    {"windows-936", "GBK"}, {"euc-cn", "GBK"}, {"x-euc-cn", "GBK"},
    {"gb18030", "GB18030"},
    {"big5", "CP950"}, {"big-5", "CP950"}, {"cn-big5", "CP950"}, {"csbig5", "CP950"}, {"x-x-big5", "CP950"},
    {"cp950", "CP950"}, {"ms950", "CP950"}, {"big5-hkscs", "BIG5-HKSCS"},

    {"shift_jis", "CP932"}, {"shift-jis", "CP932"}, {"sjis", "CP932"}, {"x-sjis", "CP932"},
    {"ms_kanji", "CP932"}, {"csshiftjis", "CP932"}, {"cp932", "CP932"}, {"ms932", "CP932"},
    {"windows-31j", "CP932"}, {"x-ms-cp932", "CP932"},
    {"euc-jp", "EUC-JP"}, {"eucjp", "EUC-JP"}, {"x-euc-jp", "EUC-JP"}, {"x-euc", "EUC-JP"},
    {"cseucpkdfmtjapanese", "EUC-JP"},

    {"euc-kr", "CP949"}, {"euckr", "CP949"}, {"ks_c_5601-1987", "CP949"}, {"ks_c_5601", "CP949"},
    {"ksc5601", "CP949"}, {"ksc_5601", "CP949"}, {"korean", "CP949"}, {"csksc56011987", "CP949"},
    {"iso-ir-149", "CP949"}, {"cseuckr", "CP949"}, {"cp949", "CP949"}, {"uhc", "CP949"},
    {"windows-949", "CP949"}, {"ms949", "CP949"}, {"johab", "JOHAB"},

    {"koi8-r", "KOI8-R"}, {"koi8r", "KOI8-R"}, {"koi8", "KOI8-R"}, {"koi", "KOI8-R"}, {"cskoi8r", "KOI8-R"},
    {"koi8-u", "KOI8-U"}, {"koi8u", "KOI8-U"}, {"koi8-ru", "KOI8-RU"},

    {"ibm437", "CP437"}, {"cp437", "CP437"}, {"437", "CP437"}, {"cspc8codepage437", "CP437"},
    {"ibm850", "CP850"}, {"cp850", "CP850"}, {"850", "CP850"}, {"ibm852", "CP852"}, {"cp852", "CP852"},
    {"ibm855", "CP855"}, {"cp855", "CP855"}, {"ibm857", "CP857"}, {"cp857", "CP857"},
    {"ibm860", "CP860"}, {"cp860", "CP860"}, {"ibm861", "CP861"}, {"cp861", "CP861"},
    {"ibm862", "CP862"}, {"cp862", "CP862"}, {"ibm863", "CP863"}, {"cp863", "CP863"},
    {"ibm865", "CP865"}, {"cp865", "CP865"}, {"ibm866", "CP866"}, {"cp866", "CP866"}, {"csibm866", "CP866"},
    {"ibm869", "CP869"}, {"cp869", "CP869"},
    {"macintosh", "MACINTOSH"}, {"mac", "MACINTOSH"}, {"x-mac-roman", "MACINTOSH"}, {"csmacintosh", "MACINTOSH"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"}, {"viscii", "VISCII"},
};

// ASCII-only folding that ignores the locale, so names compare the same for every user, and the
// lower-cased copy has exactly the length of the original.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Whitespace is what IsSpace accepts; an all-space input yields an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Only the UTF-8 and UTF-16 byte-order names get their own kind; every other codeset, including
// one read from the locale, is kOther and goes through iconv.
EncodingKind KindOf(std::string_view iconvName) {
  const std::string lower = LowerAscii(iconvName);
  if (lower == "utf-8" || lower == "utf8") return EncodingKind::kUtf8;
  if (lower == "utf-16le") return EncodingKind::kUtf16Le;
  if (lower == "utf-16be") return EncodingKind::kUtf16Be;
  return EncodingKind::kOther;
}

// UTF-16 input is skipped two bytes per bad unit, has its length logged in 16-bit units and has
// its NULs removed after conversion instead of before.
bool IsUtf16(EncodingKind kind) { return kind == EncodingKind::kUtf16Le || kind == EncodingKind::kUtf16Be; }

// The codeset of the user's locale, read without touching the process's
// global locale (other threads may depend on it).
std::string SystemCodeset() {
  // A locale built from the environment's LC_CTYPE settings; when it cannot be built, UTF-8 is
  // assumed.
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (!locale) return "UTF-8";
  const char* codeset = nl_langinfo_l(CODESET, locale);
  // An empty codeset name also falls back to UTF-8.
  std::string name = codeset && *codeset ? codeset : "UTF-8";
  // The name has already been copied into a std::string, so the locale can be freed before
  // returning.
  freelocale(locale);
  return name;
}

Encoding Utf8Encoding() { return Encoding{"UTF-8", "UTF-8", EncodingKind::kUtf8}; }

// Length of the well-formed UTF-8 sequence at p, or 0 with *bad set to the
// length of the maximal ill-formed subpart there (at least 1), so that one
// broken character becomes exactly one replacement.
size_t SequenceLength(const unsigned char* p, size_t left, size_t* bad) {
  // Example: E2 82 41 sets need to 2; the byte 82 is in range, 41 is not, so *bad is 2 and E2 82
  // become one replacement while 41 is read again as the next character.
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // 80 to BF are continuation bytes and C0, C1 could only start overlong forms, so each of them is
  // one bad byte.
  if (b0 < 0xC2) {
    *bad = 1;
    return 0;
  } else if (b0 < 0xE0) {
    need = 1;
  } else if (b0 < 0xF0) {
    need = 2;
    // E0 needs a second byte of at least A0 and ED one of at most 9F, which rejects overlong
    // three-byte forms and the surrogate range.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 < 0xF5) {
    need = 3;
    // F0 needs at least 90 and F4 at most 8F, which rejects overlong four-byte forms and code
    // points above U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (size_t i = 1; i <= need; ++i) {
    // Running out of input counts like a wrong byte: the bytes seen so far are the ill-formed
    // part.
    if (i >= left || p[i] < lo || p[i] > hi) {
      *bad = i;
      return 0;
    }
    // Only the second byte has a narrowed range; later ones accept any continuation byte.
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

// Owns one iconv descriptor for the life of one conversion and closes it only when iconv_open
// succeeded.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  // iconv_open reports failure as (iconv_t)-1.
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [*in, *in + *inLeft) as it can into `out` from
  // `used` on, growing `out`. Returns 0 when all of it was converted, else
  // the errno that stopped it (EILSEQ or EINVAL), with *in at the trouble.
  int Run(char** in, size_t* inLeft, std::string& out, size_t& used) {
    while (true) {
      // Keeps at least 16 free bytes in front of each call, doubling the buffer or adding 64 past
      // what is used.
      if (out.size() - used < 16) out.resize(std::max<size_t>(out.size() * 2, used + 64));
      char* outPtr = out.data() + used;
      size_t outLeft = out.size() - used;
      const size_t result = iconv(m_cd, in, inLeft, &outPtr, &outLeft);
      // errno is saved at once, before anything else can change it.
      const int error = errno;
      // Recomputed after every call, because a call that stops with an error has still written
      // what it converted up to that point.
      used = static_cast<size_t>(outPtr - out.data());
      if (result != static_cast<size_t>(-1)) return 0;
      // A full output buffer is not an error: the buffer grows and the loop goes on from where
      // iconv stopped.
      if (error == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // Any error other than EINVAL is reported as EILSEQ, so callers treat it as one bad unit and
      // skip past it.
      return error == EINVAL ? EINVAL : EILSEQ;
    }
  }

  // Writes what a stateful encoding still owes and returns to the initial state.
  void Finish(std::string& out, size_t& used) {
    if (out.size() - used < 16) out.resize(used + 64);
    char* outPtr = out.data() + used;
    size_t outLeft = out.size() - used;
    // Null input asks iconv for the closing shift sequence and resets the state, so the next Run
    // starts clean.
    iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
    used = static_cast<size_t>(outPtr - out.data());
  }

 private:
  iconv_t m_cd;
};

void Append(std::string& out, size_t& used, std::string_view bytes) {
  // When short of room the buffer grows by its current size on top of what is needed, so repeated
  // appends do not each reallocate.
  if (out.size() - used < bytes.size()) out.resize(used + bytes.size() + out.size());
  std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
  used += bytes.size();
}

// Returns how many NULs were removed, which DecodeDocument logs.
size_t RemoveNuls(std::string& text) {
  const size_t before = text.size();
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return before - text.size();
}

// The value of the first "name=value" in a tag's attribute list.
std::optional<std::string_view> AttributeValue(std::string_view list, std::string_view lowerList,
                                               std::string_view name) {
  // Spans are found in the lower-cased copy, so names match regardless of case, and then cut from
  // the original list, so the value keeps its spelling; both have the same length.
  size_t pos = 0;
  AttributeSpan span;
  while (NextAttribute(lowerList, pos, span)) {
    // Attributes without a value are passed over, and the first match wins.
    if (span.hasValue && lowerList.substr(span.nameBegin, span.nameEnd - span.nameBegin) == name) {
      return list.substr(span.valueBegin, span.valueEnd - span.valueBegin);
    }
  }
  return std::nullopt;
}

std::string CharsetOfMeta(std::string_view list, std::string_view lowerList) {
  // A charset attribute decides alone; only without it is the http-equiv form looked at.
  if (const auto charset = AttributeValue(list, lowerList, "charset")) return std::string(Trim(*charset));
  const auto equiv = AttributeValue(list, lowerList, "http-equiv");
  if (!equiv || LowerAscii(Trim(*equiv)) != "content-type") return {};
  const auto content = AttributeValue(list, lowerList, "content");
  if (!content) return {};
  const std::string lowerContent = LowerAscii(*content);
  // Example: content="text/html; charset=iso-8859-2" finds "charset=" in the lower copy, takes
  // "iso-8859-2" from the original after it, cuts at any ';' and trims spaces and surrounding
  // quotes.
  const size_t at = lowerContent.find("charset=");
  if (at == std::string::npos) return {};
  std::string_view value = content->substr(at + 8);
  value = value.substr(0, value.find(';'));
  value = Trim(value);
  if (!value.empty() && IsQuote(value.front())) value.remove_prefix(1);
  if (!value.empty() && IsQuote(value.back())) value.remove_suffix(1);
  return std::string(Trim(value));
}

}  // namespace

std::optional<Encoding> FindEncoding(std::string_view name) {
  // Lookup is case-insensitive and ignores surrounding whitespace.
  const std::string key = LowerAscii(Trim(name));
  // "ansi" means the codeset of the user's locale.
  if (key == "ansi") {
    const std::string codeset = SystemCodeset();
    // The returned name keeps the spelling as declared (trimmed) and is what the log shows.
    return Encoding{std::string(Trim(name)), codeset, KindOf(codeset)};
  }
  // Linear search; the first entry with the key wins.
  for (const Alias& alias : kAliases) {
    if (alias.name == key) return Encoding{std::string(Trim(name)), alias.iconvName, KindOf(alias.iconvName)};
  }
  return std::nullopt;
}

std::string DeclaredEncoding(std::string_view text) {
  std::string window(text.substr(0, kSniffBytes));
  // With NULs removed, the ASCII of UTF-16 text without a mark reads as 8-bit text, so
  // "<\0?\0x\0m\0l\0" becomes "<?xml".
  RemoveNuls(window);
  const std::string lower = LowerAscii(window);
  size_t start = 0;
  while (start < window.size() && IsSpace(window[start])) ++start;
  // The declaration counts only when nothing but whitespace comes before it.
  if (lower.compare(start, 5, "<?xml") == 0) {
    // The declaration decides alone, even when it names no encoding.
    const size_t from = start + 5;
    // Without "?>" in the window, the attribute list runs to the window's end.
    const size_t end = std::min(lower.find("?>", from), lower.size());
    const std::string_view list = std::string_view(window).substr(from, end - from);
    const auto value = AttributeValue(list, std::string_view(lower).substr(from, end - from), "encoding");
    return value ? std::string(Trim(*value)) : std::string();
  }
  for (size_t at = lower.find("<meta"); at != std::string::npos; at = lower.find("<meta", at + 5)) {
    const size_t from = at + 5;
    // "<meta" must be followed by whitespace or '/', so "<metadata" is skipped; a "<meta" ending
    // the window is still read.
    if (from < lower.size() && !IsSpace(lower[from]) && lower[from] != '/') continue;
    const size_t end = std::min(lower.find('>', from), lower.size());
    std::string charset = CharsetOfMeta(std::string_view(window).substr(from, end - from),
                                        std::string_view(lower).substr(from, end - from));
    // The first meta tag that yields a charset decides.
    if (!charset.empty()) return charset;
  }
  return {};
}

size_t RepairUtf8(std::string& text, std::string_view replacement) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  // Receives the length of the ill-formed part from SequenceLength.
  size_t bad = 0;
  // Most text is well formed: only copy once the first problem shows up.
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t len = SequenceLength(p + i, n - i, &bad);
    if (len == 0) break;
    i += len;
  }
  // Well-formed text returns here without being copied.
  if (i == n) return 0;
  // The valid prefix is copied once; the rest is rebuilt piece by piece.
  std::string out(text, 0, i);
  size_t count = 0;
  while (i < n) {
    const size_t len = SequenceLength(p + i, n - i, &bad);
    if (len) {
      out.append(text, i, len);
      i += len;
    } else {
      out.append(replacement);
      ++count;
      // Example: F0 9F 41 gives bad = 2, so F0 9F become one replacement and 41 is kept as a
      // character.
      i += bad;
    }
  }
  text = std::move(out);
  return count;
}

std::optional<Conversion> ConvertToUtf8(std::string_view bytes, const Encoding& encoding) {
  Conversion result;
  // UTF-8 input is not passed to iconv; it is only repaired.
  if (encoding.kind == EncodingKind::kUtf8) {
    result.bytes.assign(bytes);
    result.lost = RepairUtf8(result.bytes, kReplacementCharacter);
    return result;
  }
  Iconv converter("UTF-8", encoding.iconvName.c_str());
  if (!converter.Ok()) return std::nullopt;
  // After a bad unit, UTF-16 skips two bytes to stay aligned on its code units, every other
  // encoding one byte.
  const size_t unit = IsUtf16(encoding.kind) ? 2 : 1;
  std::string& out = result.bytes;
  // A first guess at the output size; Run grows the buffer as needed.
  out.resize(bytes.size() + bytes.size() / 2 + 64);
  size_t used = 0;
  // iconv takes its input as char**, but only reads through it.
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    const int error = converter.Run(&in, &inLeft, out, used);
    if (error == 0) break;
    // Each stop puts one U+FFFD into the text, whether the input was invalid or cut off.
    Append(out, used, kReplacementCharacter);
    // EINVAL means the input ends inside a sequence: the bytes left over are recorded in truncated
    // and conversion ends.
    if (error == EINVAL) {
      result.truncated = inLeft;
      break;
    }
    ++result.lost;
    // After EILSEQ one unit is skipped and conversion resumes right after it.
    const size_t skip = std::min(unit, inLeft);
    in += skip;
    inLeft -= skip;
  }
  // Flushes any pending state before the buffer is cut to the converted length.
  converter.Finish(out, used);
  out.resize(used);
  return result;
}

std::optional<Conversion> ConvertFromUtf8(std::string_view text, const Encoding& encoding) {
  Conversion result;
  if (encoding.kind == EncodingKind::kUtf8) {
    result.bytes.assign(text);
    // Broken UTF-8 in the document text is written as "?", not as U+FFFD.
    result.lost = RepairUtf8(result.bytes, "?");
    return result;
  }
  Iconv converter(encoding.iconvName.c_str(), "UTF-8");
  if (!converter.Ok()) return std::nullopt;
  // The replacement in the target's own bytes ("?\0" in UTF-16LE).
  std::string replacement(16, '\0');
  {
    size_t used = 0;
    char question[] = "?";
    char* in = question;
    size_t inLeft = 1;
    if (converter.Run(&in, &inLeft, replacement, used) != 0) used = 0;
    // Resets the converter after the probe so the document's conversion starts in the initial
    // state.
    converter.Finish(replacement, used);
    replacement.resize(used);
  }
  std::string& out = result.bytes;
  out.resize(text.size() + text.size() / 2 + 64);
  size_t used = 0;
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    const int error = converter.Run(&in, &inLeft, out, used);
    if (error == 0) break;
    // EINVAL is handled like EILSEQ here: replaced and skipped, not recorded as truncation.
    ++result.lost;
    // Returns a stateful target to its initial state so the replacement bytes are read in that
    // state.
    converter.Finish(out, used);
    Append(out, used, replacement);
    size_t bad = 1;
    // Skips a whole well-formed character that the target cannot hold (for example E2 82 AC for
    // U+20AC into ISO-8859-1 skips 3 bytes), or only the ill-formed part of broken input.
    const size_t len = SequenceLength(reinterpret_cast<const unsigned char*>(in), inLeft, &bad);
    const size_t skip = std::min(len ? len : bad, inLeft);
    in += skip;
    inLeft -= skip;
  }
  converter.Finish(out, used);
  out.resize(used);
  return result;
}

std::string DecodeDocument(std::string_view bytes, XmlResultLog& log, uint32_t* markFlag) {
  static constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  static constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
  static constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

  uint32_t mark = 0;
  Encoding encoding = Utf8Encoding();
  // The UTF-8 mark is tested first, then FF FE, then FE FF; the mark bytes do not reach the
  // converter.
  if (bytes.starts_with(kUtf8Mark)) {
    mark = XmlDocument::kUtf8Bom;
    bytes.remove_prefix(kUtf8Mark.size());
  } else if (bytes.starts_with(kUtf16LeMark)) {
    mark = XmlDocument::kUtf16LeBom;
    encoding = Encoding{"UTF-16LE", "UTF-16LE", EncodingKind::kUtf16Le};
    bytes.remove_prefix(kUtf16LeMark.size());
  } else if (bytes.starts_with(kUtf16BeMark)) {
    mark = XmlDocument::kUtf16BeBom;
    encoding = Encoding{"UTF-16BE", "UTF-16BE", EncodingKind::kUtf16Be};
    bytes.remove_prefix(kUtf16BeMark.size());
  }
  // Set to 0 when no mark was found.
  if (markFlag) *markFlag = mark;

  // With a mark, a declaration in the text is not looked at.
  if (mark) {
    log.Add(XmlResultLog::Event("bom").Text("encoding", encoding.name));
  } else {
    const std::string declared = DeclaredEncoding(bytes);
    const std::optional<Encoding> found = declared.empty() ? std::nullopt : FindEncoding(declared);
    if (declared.empty()) {
      log.Add(XmlResultLog::Event("utf8_detection").Text("msg", "no encoding declared"));
    } else if (!found) {
      log.Add(XmlResultLog::Event("conversion_loss")
                  .Text("encoding", declared)
                  .Text("msg", "unknown encoding; read as UTF-8"));
    } else if (IsUtf16(found->kind)) {
      // Without a mark the bytes were read as 8-bit text to find the
      // declaration; they are kept that way, the NULs of ASCII characters
      // removed below.
      log.Add(XmlResultLog::Event("utf8_detection")
                  .Text("encoding", declared)
                  .Text("msg", "UTF-16 without byte-order mark; read as UTF-8"));
    } else {
      encoding = *found;
    }
  }

  const bool wide = IsUtf16(encoding.kind);
  // The length is logged in 16-bit units for UTF-16 and in bytes otherwise.
  log.Add(XmlResultLog::Event("read").Text("encoding", encoding.name).Number("length", wide ? bytes.size() / 2 : bytes.size()));

  std::string input;
  size_t nulls = 0;
  // 8-bit input loses its NULs before conversion; UTF-16 keeps them until after, because its bytes
  // include zeros that belong to characters.
  if (!wide) {
    input.assign(bytes);
    nulls = RemoveNuls(input);
    // The view now refers to input, which lives until the function returns.
    bytes = input;
  }
  if (encoding.kind == EncodingKind::kUtf16Be) log.Add(XmlResultLog::Event("endian_swap"));

  std::optional<Conversion> converted = ConvertToUtf8(bytes, encoding);
  // Only the iconv path can fail to open; the UTF-8 retry always produces a result, so converted
  // is set below.
  if (!converted) {
    log.Add(XmlResultLog::Event("conversion_loss")
                .Text("encoding", encoding.name)
                .Text("msg", "no converter; read as UTF-8"));
    encoding = Utf8Encoding();
    converted = ConvertToUtf8(bytes, encoding);
  }
  // After conversion a U+0000 of UTF-16 is a single zero byte, removed here.
  if (wide) nulls = RemoveNuls(converted->bytes);
  if (nulls) log.Add(XmlResultLog::Event("nulls_removed").Number("count", nulls));
  // For 8-bit input the logged length is the byte count after NUL removal.
  log.Add(XmlResultLog::Event("converted_from").Text("encoding", encoding.name).Number("length", bytes.size()));
  if (converted->lost) {
    log.Add(XmlResultLog::Event("conversion_loss").Text("encoding", encoding.name).Number("count", converted->lost));
  }
  if (converted->truncated) {
    log.Add(XmlResultLog::Event("truncation_error")
                .Text("encoding", encoding.name)
                .Number("length", converted->truncated));
  }
  return std::move(converted->bytes);
}

std::string EncodeDocument(std::string_view text, uint32_t fileFlags, XmlResultLog& log, uint32_t* markFlag,
                           std::string* encodingName) {
  uint32_t mark = 0;
  std::string_view markBytes;
  Encoding encoding = Utf8Encoding();
  // The mark bits are tested in the order UTF-8, UTF-16LE, UTF-16BE, and the first set wins; any
  // mark bit keeps the declaration from being read.
  if (fileFlags & XmlDocument::kUtf8Bom) {
    mark = XmlDocument::kUtf8Bom;
    markBytes = "\xEF\xBB\xBF";
  } else if (fileFlags & XmlDocument::kUtf16LeBom) {
    mark = XmlDocument::kUtf16LeBom;
    markBytes = "\xFF\xFE";
    encoding = Encoding{"UTF-16LE", "UTF-16LE", EncodingKind::kUtf16Le};
  } else if (fileFlags & XmlDocument::kUtf16BeBom) {
    mark = XmlDocument::kUtf16BeBom;
    markBytes = "\xFE\xFF";
    encoding = Encoding{"UTF-16BE", "UTF-16BE", EncodingKind::kUtf16Be};
  } else if (const std::string declared = DeclaredEncoding(text); !declared.empty()) {
    if (const std::optional<Encoding> found = FindEncoding(declared)) {
      encoding = *found;
    } else {
      log.Add(XmlResultLog::Event("conversion_loss")
                  .Text("encoding", declared)
                  .Text("msg", "unknown encoding; written as UTF-8"));
    }
  }

  // The output starts with the mark bytes, followed by the converted text.
  std::string out(markBytes);
  if (mark) log.Add(XmlResultLog::Event("bom").Text("encoding", encoding.name));
  log.Add(XmlResultLog::Event("converted_from").Text("encoding", "UTF-8").Number("length", text.size()));
  if (encoding.kind == EncodingKind::kUtf16Be) log.Add(XmlResultLog::Event("endian_swap"));
  // A converter that cannot be opened leaves the text written as UTF-8.
  std::optional<Conversion> converted = ConvertFromUtf8(text, encoding);
  if (!converted) {
    log.Add(XmlResultLog::Event("conversion_loss")
                .Text("encoding", encoding.name)
                .Text("msg", "no converter; written as UTF-8"));
    encoding = Utf8Encoding();
    converted = ConvertFromUtf8(text, encoding);
  }
  if (converted->lost) {
    log.Add(XmlResultLog::Event("conversion_loss").Text("encoding", encoding.name).Number("count", converted->lost));
  }
  out.append(converted->bytes);
  if (markFlag) *markFlag = mark;
  // Reports the encoding actually used, which is UTF-8 after a fallback.
  if (encodingName) *encodingName = encoding.name;
  return out;
}

}  // namespace xml::detail
