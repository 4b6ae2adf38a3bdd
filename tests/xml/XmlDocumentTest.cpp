/*
 * Exercises XmlDocument through its public calls. It covers writers that edit the document text in
 * place while keeping the element index current, the escaping helpers, the parser and its result
 * log, cursor navigation, and hostile input. The writer tests drive a cursor with FindElement,
 * EnterElement, LeaveElement and AddElement, then compare both the exact text and a fresh parse of
 * it with the edited document. Parsing tests check both the verdict and the log, whose entries are
 * self-closing tags named after the problem, with tagname and offset attributes. The garbage tests
 * rely on SetDocument taking a C string and on a fixed random seed.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Utf8.h"

namespace {

// Ends in CR LF like the lines the writers add, so the whole expected text below uses one line
// ending.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Log entries look like <word attr=.../> or <word/>. Requiring the space or the slash keeps a word
// from matching an entry whose name only starts with it.
bool LogHas(const std::string& log, const std::string& word) {
  return log.find("<" + word + " ") != std::string::npos || log.find("<" + word + "/>") != std::string::npos;
}

TEST(XmlDocumentWriters, BuildAProfileDocumentLineByLine) {
  XmlDocument doc;
  doc.SetDocument(kDeclaration);
  // At the top level, with no current element, AddElement creates the root; each added element
  // becomes the current one.
  ASSERT_TRUE(doc.AddElement("profiles", nullptr, 0));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("profile", nullptr, 0));
  // The value is escaped on writing, with quotes, ampersand and angle brackets turned into
  // entities; GetAttribute below undoes this.
  ASSERT_TRUE(doc.SetAttribute("name", "Say \"hi\" & <run>"));
  ASSERT_TRUE(doc.SetAttribute("index", "1"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("key", nullptr, 0));
  ASSERT_TRUE(doc.SetAttribute("key_code", "4"));
  // Text content escapes < and & but keeps the apostrophes, as the expected text shows.
  ASSERT_TRUE(doc.AddElement("note", "a<b & 'c'", 0));
  ASSERT_TRUE(doc.LeaveElement());
  // After LeaveElement the cursor is back on the first profile, and the new profile goes after it
  // as the last child of profiles.
  ASSERT_TRUE(doc.AddElement("profile", nullptr, 0));
  ASSERT_TRUE(doc.SetAttribute("index", "2"));
  ASSERT_TRUE(doc.SetAttribute("index", "3"));  // replaces, does not add

  // Every added element is followed by CR LF. An element with neither children nor text is written
  // self-closing, and giving it a child turns it into a start and end tag pair.
  EXPECT_EQ(doc.GetDocument(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<profiles>\r\n"
            "<profile name=\"Say &quot;hi&quot; &amp; &lt;run&gt;\" index=\"1\">\r\n"
            "<key key_code=\"4\"/>\r\n"
            "<note>a&lt;b &amp; 'c'</note>\r\n"
            "</profile>\r\n"
            "<profile index=\"3\"/>\r\n"
            "</profiles>\r\n");

  // The index kept up with every insertion: the built document reads the same
  // as a fresh parse of its text.
  ASSERT_TRUE(doc.LeaveElement());
  // A parse of the written text is the reference: the loop below runs the same walk over the
  // edited document and over this one.
  XmlDocument fresh;
  ASSERT_TRUE(fresh.SetDocument(doc.GetDocument().c_str())) << fresh.GetResultLog();
  ASSERT_TRUE(fresh.FindElement("profiles"));
  for (XmlDocument* d : {&doc, &fresh}) {
    ASSERT_EQ(d->GetTagName(), "profiles");
    ASSERT_TRUE(d->EnterElement());
    ASSERT_TRUE(d->FindElement("profile"));
    EXPECT_EQ(d->GetAttribute("name"), "Say \"hi\" & <run>");
    ASSERT_TRUE(d->EnterElement());
    ASSERT_TRUE(d->FindElement("key"));
    EXPECT_EQ(d->GetAttribute("key_code"), "4");
    ASSERT_TRUE(d->FindElement("note"));
    ASSERT_TRUE(d->LeaveElement());
    ASSERT_TRUE(d->FindElement("profile"));
    EXPECT_EQ(d->GetAttribute("index"), "3");
    // FindElement only moves forward, so with the last profile current no further profile is
    // found.
    EXPECT_FALSE(d->FindElement("profile"));
  }
}

TEST(XmlDocumentWriters, IndexStaysTrueWhileTheTextGrows) {
  // Attributes set on an element before its siblings and parent change must
  // still be read from the right place afterwards.
  XmlDocument doc;
  doc.SetDocument("<r><a x=\"1\"/><b/></r>");
  ASSERT_TRUE(doc.FindElement("r"));
  // ElementId values are kept and used after the text around them has changed.
  const XmlDocument::ElementId root = doc.GetCurrentElement();
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  const XmlDocument::ElementId a = doc.GetCurrentElement();
  ASSERT_TRUE(doc.FindElement("b"));
  ASSERT_TRUE(doc.EnterElement());
  // Adding into <b/> expands it into a start and end tag, lengthening the text after b's start.
  ASSERT_TRUE(doc.AddElement("c", "text", 0));
  // Lengthening a's value moves b and c, which come after it in the text.
  ASSERT_TRUE(doc.SetAttribute(a, "x", "longer value"));
  // A new attribute on the root moves every element that follows the root's name.
  ASSERT_TRUE(doc.SetAttribute(root, "v", "2"));
  // Setting attributes by id leaves the cursor where it was, on c.
  EXPECT_EQ(doc.GetTagName(), "c");
  ASSERT_TRUE(doc.SetAttribute("y", "9"));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetTagName(), "b");
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetAttribute("v"), "2");
  // Only the new element brings line breaks; the original bytes stay on their single line.
  EXPECT_EQ(doc.GetDocument(), "<r v=\"2\"><a x=\"longer value\"/><b>\r\n<c y=\"9\">text</c>\r\n</b></r>");
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  EXPECT_EQ(doc.GetAttribute("x"), "longer value");
}

namespace {

// The "e" elements under the cursor's level as the index reads them: ids in
// order, children in brackets.
std::string Tree(XmlDocument& doc) {
  std::string out;
  // Each e found is entered, and LeaveElement then puts the cursor back on it, so the next
  // FindElement continues with the following sibling. An element without children can still be
  // entered; its inner text is empty and no brackets are written, while a child "inner" under m59
  // gives "m59[inner ] ".
  while (doc.FindElement("e")) {
    out += doc.GetAttribute("id");
    if (doc.EnterElement()) {
      const std::string inner = Tree(doc);
      if (!inner.empty()) out += "[" + inner + "]";
      doc.LeaveElement();
    }
    out += " ";
  }
  return out;
}

}  // namespace

TEST(XmlDocumentWriters, InsertionsAnywhereKeepTheIndexTrueAsTheDocumentGrows) {
  XmlDocument doc;
  doc.SetDocument("<r/>");
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  std::string expected;
  XmlDocument::ElementId third = 0;
  // Forty siblings are appended in order 0 to 39; element 3's id is kept for a late edit.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(doc.AddElement("e", nullptr, 0));
    ASSERT_TRUE(doc.SetAttribute("id", std::to_string(i)));
    if (i == 3) third = doc.GetCurrentElement();
  }
  // Elements in the middle of the text, each right after the first one, the
  // last with a child; then more at the end and a longer value early on:
  // each moves elements added before it.
  for (int k = 0; k < 60; ++k) {
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("e"));
    ASSERT_TRUE(doc.AddElement("e", "text", 0));
    ASSERT_TRUE(doc.SetAttribute("id", "m" + std::to_string(k)));
  }
  // m59, the last one added, gets the only child.
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("e", nullptr, 0));
  ASSERT_TRUE(doc.SetAttribute("id", "inner"));
  ASSERT_TRUE(doc.LeaveElement());
  // Moves the cursor forward to the last e, which is 39, since a failed search leaves the cursor
  // in place; the next five are appended after it.
  while (doc.FindElement("e")) {
  }
  for (int i = 40; i < 45; ++i) {
    ASSERT_TRUE(doc.AddElement("e", nullptr, 0));
    ASSERT_TRUE(doc.SetAttribute("id", std::to_string(i)));
  }
  // The longer id on element 3 moves every element from 4 to 44 in the text.
  ASSERT_TRUE(doc.SetAttribute(third, "id", "three, written out"));

  expected = "0 m59[inner ] ";
  for (int k = 58; k >= 0; --k) expected += "m" + std::to_string(k) + " ";
  expected += "1 2 three, written out ";
  for (int i = 4; i < 45; ++i) expected += std::to_string(i) + " ";
  // Leaving and entering puts the cursor before r's first child, so Tree sees the whole level.
  ASSERT_TRUE(doc.LeaveElement());
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(Tree(doc), expected);

  XmlDocument reparsed;
  ASSERT_TRUE(reparsed.SetDocument(doc.GetDocument().c_str()));
  ASSERT_TRUE(reparsed.FindElement("r"));
  ASSERT_TRUE(reparsed.EnterElement());
  EXPECT_EQ(Tree(reparsed), expected);
}

TEST(XmlDocumentWriters, NoLineBreakFlagWritesEverythingOnOneLine) {
  XmlDocument doc;
  doc.SetDocument("");
  // With kAddNoLineBreak no CR LF is written; on an empty document the first element becomes the
  // root.
  ASSERT_TRUE(doc.AddElement("r", nullptr, XmlDocument::kAddNoLineBreak));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("a", nullptr, XmlDocument::kAddNoLineBreak));
  ASSERT_TRUE(doc.AddElement("b", "t", XmlDocument::kAddNoLineBreak));
  // Empty text differs from no text: "" writes <c></c>, while nullptr writes <c/> as it did for a.
  ASSERT_TRUE(doc.AddElement("c", "", XmlDocument::kAddNoLineBreak));
  EXPECT_EQ(doc.GetDocument(), "<r><a/><b>t</b><c></c></r>");
}

TEST(XmlDocumentWriters, EditsKeepEverythingElseByteForByte) {
  XmlDocument doc;
  // The declaration, the comment, the LF line endings, the single quotes and the space before >
  // must all survive the edits.
  ASSERT_TRUE(doc.SetDocument(
      "<?xml version=\"1.0\"?>\n<!-- keep <me> -->\n<root a='1' c=3 flag >\n"
      "  <item id=\"1\" />\n</root>\n"));
  ASSERT_TRUE(doc.FindElement("root"));
  ASSERT_TRUE(doc.SetAttribute("a", "2"));    // inside its single quotes
  ASSERT_TRUE(doc.SetAttribute("c", "4"));    // an unquoted value gets quotes
  ASSERT_TRUE(doc.SetAttribute("flag", "y"));  // a bare name gets a value
  ASSERT_TRUE(doc.SetAttribute("b", "x"));    // new: after the last one
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("item"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("sub", nullptr, 0));  // expands <item ... />
  ASSERT_TRUE(doc.LeaveElement());
  // The new last child of root goes right before </root>, after the existing LF, and brings its
  // own CR LF.
  ASSERT_TRUE(doc.AddElement("item", nullptr, 0));
  ASSERT_TRUE(doc.SetAttribute("id", "2"));
  EXPECT_EQ(doc.GetDocument(),
            "<?xml version=\"1.0\"?>\n<!-- keep <me> -->\n<root a='2' c=\"4\" flag=\"y\" b=\"x\" >\n"
            "  <item id=\"1\" >\r\n<sub/>\r\n</item>\n<item id=\"2\"/>\r\n</root>\n");
  XmlDocument again;
  // The edited text must still parse cleanly.
  EXPECT_TRUE(again.SetDocument(doc.GetDocument().c_str())) << again.GetResultLog();
}

TEST(XmlDocumentWriters, ReplacingAnOddlyQuotedValueKeepsTheTagWhole) {
  // The quote after x opens a quoted run up to the quote after z; the
  // replaced value must not take half of that run with it, or the rest of
  // the tag would open a run that never closes.
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<r a=x\"y z\"><b/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.SetAttribute("a", "new"));
  EXPECT_EQ(doc.GetAttribute("a"), "new");
  XmlDocument again;
  // The reparsed tag still ends where it did: a keeps the new value and b is still a child of r.
  ASSERT_TRUE(again.SetDocument(doc.GetDocument().c_str())) << doc.GetDocument();
  ASSERT_TRUE(again.FindElement("r"));
  EXPECT_EQ(again.GetAttribute("a"), "new");
  ASSERT_TRUE(again.EnterElement());
  EXPECT_TRUE(again.FindElement("b"));
}

// Found by fuzzing: an attribute appended after "name=" with no value was
// read back as that value.
TEST(XmlDocumentWriters, NewAttributeIsNotSwallowedByABareEqualsSign) {
  XmlDocument doc;
  doc.SetDocument("<r x=></r>");
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.SetAttribute("a", "1"));
  EXPECT_EQ(doc.GetAttribute("a"), "1");
  // The new attribute is written right after the tag name rather than after the bare x=, so
  // nothing can read it as x's value.
  EXPECT_EQ(doc.GetDocument(), "<r a=\"1\" x=></r>");
}

// Found by fuzzing: expanding "<a//>" removed one slash and left "<a/>".
TEST(XmlDocumentWriters, ExpandingAnEmptyTagRemovesEverySlash) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<a x='/'//>"));
  ASSERT_TRUE(doc.FindElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.AddElement("b", nullptr, XmlDocument::kAddNoLineBreak));
  // The slash inside the quoted value stays, while both slashes before > are gone.
  EXPECT_EQ(doc.GetDocument(), "<a x='/'><b/></a>");
  XmlDocument again;
  EXPECT_TRUE(again.SetDocument(doc.GetDocument().c_str()));
}

TEST(XmlDocumentWriters, RefuseNamesThatWouldBreakTheMarkup) {
  XmlDocument doc;
  doc.SetDocument("<r/>");
  const std::string before = doc.GetDocument();
  EXPECT_FALSE(doc.SetAttribute("x", "1")) << "no current element";
  // An id that names no element is refused the same way.
  EXPECT_FALSE(doc.SetAttribute(99, "x", "1"));
  ASSERT_TRUE(doc.FindElement("r"));
  // Both writers refuse each name: the empty one, names containing a space, quote, >, =, / or a
  // line break, and one starting with a digit.
  for (const std::string name : {"", "a b", "a\"", "a>", "1a", "a=b", "a/", "a\r\n"}) {
    EXPECT_FALSE(doc.AddElement(name, nullptr, 0)) << name;
    EXPECT_FALSE(doc.SetAttribute(name, "v")) << name;
  }
  // Refused calls leave the text unchanged, byte for byte.
  EXPECT_EQ(doc.GetDocument(), before);
}

TEST(XmlDocumentEscaping, WritersEscapeAndReadersUndo) {
  // Attribute escaping covers all five special characters, while text escaping covers only <, &
  // and >, leaving both quotes.
  EXPECT_EQ(XmlDocument::EscapeAttribute("<&>'\"x"), "&lt;&amp;&gt;&apos;&quot;x");
  EXPECT_EQ(XmlDocument::EscapeText("<&>'\"x"), "&lt;&amp;&gt;'\"x");
  // Round trips must hold for text that already looks like a reference, so "&amp;" becomes
  // "&amp;amp;" and back, and for multibyte UTF-8.
  for (const std::string s : {"", "plain", "a\"b&c", "&amp;", "&#65;", "<tag attr='v'>", "é 中 😀"}) {
    EXPECT_EQ(XmlDocument::Unescape(XmlDocument::EscapeAttribute(s)), s);
    EXPECT_EQ(XmlDocument::Unescape(XmlDocument::EscapeText(s)), s);
  }
}

TEST(XmlDocumentEscaping, UnescapeDecodesReferencesAndLeavesTheRestAlone) {
  // The text between & and ; is a candidate only up to nine characters, counting # and x. Anything
  // not decoded, such as an invalid number or an unknown name, is left exactly as written,
  // ampersand included.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&#x41;&#65;&#X4a;", "AAJ"},
      {"&Eacute;|&eacute;", "É|é"},  // the exact name wins over folding
      {"&AMP;&Lt;&QUOT;", "&<\""},    // no exact name: capitals folded
      {"&ETH;&eth;&Eth;", "Ððð"},
      {"&apos;&nbsp;&euro;&thetasym;&hearts;", "'\u00A0€ϑ♥"},
      {"&#x1F600;&#128512;", "😀😀"},
      {"&#xD83D;&#xDE00;", "😀"},  // a surrogate pair written as two references
      {"&#xD83D;x", "&#xD83D;x"},   // a lone surrogate is no character
      {"&#0;&#x110000;&#;&#x;&#12a;", "&#0;&#x110000;&#;&#x;&#12a;"},
      {"&unknown;&;&amp", "&unknown;&;&amp"},
      {"&abcdefghi;", "&abcdefghi;"},      // nine characters: looked up, unknown
      {"&#123456789;", "&#123456789;"},    // ten characters: not a reference
      {"&#0000000065;", "&#0000000065;"},  // eleven
      {"&#00000065;", "A"},                // nine
      {"a & b && c;", "a & b && c;"},
      {"&&amp;;", "&&;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(XmlDocument::Unescape(in), out) << in;
}

TEST(XmlDocumentParsing, AcceptsTheWholeSyntaxOfWellFormedFiles) {
  XmlDocument doc;
  // The BOM, a DOCTYPE whose internal subset holds ] and > inside a comment, a > inside a quoted
  // value, and markup inside CDATA, a comment and a processing instruction must all be passed over
  // without creating elements.
  ASSERT_TRUE(doc.SetDocument(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"
      "<!DOCTYPE r [ <!ENTITY e \"<x>\"> <!-- ] > --> ]>\r\n"
      "<r a=\"1>2\" b='it\"s'>"
      "<![CDATA[<b>]]><!-- <c> --><?pi <d>?>"
      "<e/><e></e>text &amp; more</r>\r\n<!-- after -->\r\n"))
      << doc.GetResultLog();
  ASSERT_TRUE(doc.FindElement("r"));
  EXPECT_EQ(doc.GetAttribute("a"), "1>2");
  EXPECT_EQ(doc.GetAttribute("b"), "it\"s");
  // A missing attribute reads as an empty string.
  EXPECT_EQ(doc.GetAttribute("c"), "");
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_FALSE(doc.FindElement("b")) << "CDATA and comments are no elements";
  EXPECT_FALSE(doc.FindElement("c"));
  EXPECT_FALSE(doc.FindElement("d"));
  EXPECT_TRUE(doc.FindElement("e"));
  EXPECT_TRUE(doc.FindElement("e"));
  // A well-formed parse leaves the log empty.
  EXPECT_EQ(doc.GetResultLog(), "");
}

TEST(XmlDocumentParsing, MalformedDocumentsNameTheirProblem) {
  // Each text must fail, and its log must contain an entry named by the paired word; other entries
  // may sit beside it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<a/><b/>", "root_has_sibling"},
      {"<a></b></a>", "lone_end_tag"},
      {"<a><b></a>", "unended_start_tag"},
      {"<a>", "unended_start_tag"},
      {"", "no_root_element"},
      {"just text", "no_root_element"},
      {"<!-- only a comment -->", "no_root_element"},
      {"<a><!-- never closed </a>", "comment_tag_syntax"},
      {"<a><!- x -></a>", "comment_tag_syntax"},
      {"<a><![CDATA[ never closed </a>", "cdata_section_syntax"},
      {"<a><![CDOTA[x]]></a>", "cdata_section_syntax"},
      {"<!DOCTYPE a [ <a/>", "doctype_tag_syntax"},
      {"<a><!DOCTYPE a></a>", "doctype_tag_syntax"},
      {"<a><!ELEMENT a></a>", "exclamation_tag_syntax"},
      {"<a>< b</a>", "first_tag_syntax"},
      {"<a>1 <2</a>", "first_tag_syntax"},
      {"<a></></a>", "first_tag_syntax"},
      {"<a x='1' <b/></a>", "unterminated_tag_syntax"},
      {"<a x='1><b/></a>", "unterminated_tag_syntax"},
      {"<a></a", "unterminated_tag_syntax"},
      {"<a><", "unterminated_tag_syntax"},
      {"<?xml version='1.0'", "unterminated_tag_syntax"},
  };
  for (const auto& [text, word] : cases) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocument(text.c_str())) << text;
    EXPECT_TRUE(LogHas(doc.GetResultLog(), word)) << text << " -> " << doc.GetResultLog();
  }
}

TEST(XmlDocumentParsing, ProblemsAreLoggedWithNameAndOffset) {
  XmlDocument doc;
  EXPECT_FALSE(doc.SetDocument("<a><b><c></a></x><a/>"));
  // Offsets are byte positions of each tag's <, so <c> is at 6, <b> at 3, </x> at 13 and the
  // second <a/> at 17. At </a>, the unended c is logged before b, innermost first.
  EXPECT_EQ(doc.GetResultLog(),
            "<unended_start_tag tagname=\"c\" offset=\"6\"/>"
            "<unended_start_tag tagname=\"b\" offset=\"3\"/>"
            "<lone_end_tag tagname=\"x\" offset=\"13\"/>"
            "<root_has_sibling tagname=\"a\" offset=\"17\"/>");
}

TEST(XmlDocumentParsing, UnendedElementEndsWhereItsParentEnds) {
  XmlDocument doc;
  // The unended <a> ends at </r>, so b is a's child and a is still r's child.
  EXPECT_FALSE(doc.SetDocument("<r><a><b/></r>"));
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("a"));
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_TRUE(doc.FindElement("b")) << "the index is built as far as possible";
  // The writers still work on the ill-formed index.
  ASSERT_TRUE(doc.LeaveElement());
  // With the cursor back on a, the new sibling c goes right before </r>, because a ends where r
  // ends.
  ASSERT_TRUE(doc.AddElement("c", nullptr, XmlDocument::kAddNoLineBreak));
  EXPECT_EQ(doc.GetDocument(), "<r><a><b/><c/></r>");
}

TEST(XmlDocumentParsing, ResultLogStopsAtAThousandCharacters) {
  std::string text = "<r>";
  // Five hundred lone end tags are each logged, giving far more text than the cap; ü takes two
  // bytes in UTF-8.
  for (int i = 0; i < 500; ++i) text += "</ü" + std::to_string(i) + ">";
  text += "</r>";
  XmlDocument doc;
  EXPECT_FALSE(doc.SetDocument(text.c_str()));
  const std::string& log = doc.GetResultLog();
  // The log keeps whole entries up to 1000 characters, so it ends on /> and lies just under the
  // cap.
  EXPECT_LE(Utf8Length(log), 1000u);
  EXPECT_GT(Utf8Length(log), 950u);
  EXPECT_GT(log.size(), 1000u) << "the cap counts characters, not bytes";
  EXPECT_TRUE(log.starts_with("<lone_end_tag tagname=\"ü0\" offset=\"3\"/>"));
  EXPECT_TRUE(log.ends_with("/>"));
  EXPECT_EQ(log.find('\n'), std::string::npos);
  // A long name is cut in the log instead of filling it.
  XmlDocument longName;
  // A 5000-character name is cut inside its entry, keeping the entry under 200 bytes.
  longName.SetDocument(("<r></" + std::string(5000, 'n') + "></r>").c_str());
  EXPECT_TRUE(LogHas(longName.GetResultLog(), "lone_end_tag"));
  EXPECT_LT(longName.GetResultLog().size(), 200u);
}

TEST(XmlDocumentNavigation, FindElementSearchesForwardOnlyAmongSiblings) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDocument("<r><x i='1'/><y/><x i='2'/><z><x i='3'/></z></r>"));
  // Right after parsing there is no current element; the cursor sits above the root.
  EXPECT_FALSE(doc.EnterElement()) << "no current element before the root";
  EXPECT_FALSE(doc.LeaveElement()) << "already at the top";
  // Id 0 means there is no current element, and the readers return empty strings there.
  EXPECT_EQ(doc.GetCurrentElement(), 0);
  EXPECT_EQ(doc.GetTagName(), "");
  EXPECT_EQ(doc.GetAttribute("i"), "");
  // Searches look only at the level the cursor is on, and x lies below r.
  EXPECT_FALSE(doc.FindElement("x")) << "x is no top-level element";
  ASSERT_TRUE(doc.FindElement("r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("x"));
  EXPECT_EQ(doc.GetAttribute("i"), "1");
  ASSERT_TRUE(doc.FindElement("y"));
  ASSERT_TRUE(doc.FindElement("x"));
  EXPECT_EQ(doc.GetAttribute("i"), "2");
  const XmlDocument::ElementId second = doc.GetCurrentElement();
  EXPECT_FALSE(doc.FindElement("y")) << "never wraps around";
  EXPECT_FALSE(doc.FindElement("x")) << "the third x is a grandchild";
  EXPECT_FALSE(doc.FindElement("X")) << "names are case-sensitive";
  EXPECT_EQ(doc.GetCurrentElement(), second) << "a failed search does not move";
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(doc.GetTagName(), "r");
  ASSERT_TRUE(doc.EnterElement());
  // LeaveElement followed by EnterElement restarts the search at the first child.
  EXPECT_TRUE(doc.FindElement("y")) << "found again after leaving and entering";
  ASSERT_TRUE(doc.FindElement("z"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("x"));
  EXPECT_EQ(doc.GetAttribute("i"), "3");
  // An element with no children can still be entered, but searches inside it fail.
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_FALSE(doc.FindElement("x")) << "an empty element has no children";
}

TEST(XmlDocumentNavigation, ParsingAgainResetsTheCursorAndSecondRootsStayReachable) {
  XmlDocument doc;
  // Two roots fail the parse with root_has_sibling, yet both are indexed.
  EXPECT_FALSE(doc.SetDocument("<a/><b k='v'/>"));
  ASSERT_TRUE(doc.FindElement("b"));
  EXPECT_EQ(doc.GetAttribute("k"), "v");
  // ParseDocument parses the current text again. It fails for the same reason and resets the
  // cursor above the root, so a is found again.
  EXPECT_FALSE(doc.ParseDocument());
  EXPECT_EQ(doc.GetCurrentElement(), 0);
  EXPECT_TRUE(doc.FindElement("a"));
}

// Inputs a fuzzer or a damaged file could produce: none may crash, hang or
// read as a well-formed document.
TEST(XmlDocumentGarbage, NeverCrashesAndIsNotWellFormed) {
  std::vector<std::string> inputs;
  // A fixed seed makes every run build the same random inputs.
  std::mt19937 random(12345);
  for (int i = 0; i < 20; ++i) {
    std::string bytes(1 + random() % 3000, '\0');
    // Only bytes 1 to 255 are used, since SetDocument reads a C string and a zero byte would end
    // the input early.
    for (char& c : bytes) c = static_cast<char>(1 + random() % 255);
    inputs.push_back(bytes);
  }
  // A 10000-character reference name in an attribute of a root that is never ended.
  inputs.push_back("<r a='&" + std::string(10000, 'x') + ";'>");
  // Long runs of tag openers, and of unbalanced quotes of both kinds.
  inputs.push_back(std::string(100000, '<'));
  inputs.push_back(std::string(50000, '\'') + "<a " + std::string(50000, '"'));
  std::string tags;
  // Each fragment opens a quote, a comment, a CDATA section, a DOCTYPE subset and a processing
  // instruction without closing any of them, and it is repeated 20000 times.
  for (int i = 0; i < 20000; ++i) tags += "<a x='1' '<!--<![CDATA[<!DOCTYPE [<?";
  inputs.push_back(tags);
  for (const std::string& input : inputs) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetDocument(input.c_str())) << input.substr(0, 40);
    EXPECT_LE(Utf8Length(doc.GetResultLog()), 1000u);
    // Whatever index was built is walked, reading attributes and descending, until neither name is
    // found at the current level.
    while (doc.FindElement("a") || doc.FindElement("r")) {
      doc.GetAttribute("a");
      doc.GetAttribute("x");
      doc.EnterElement();
    }
  }
}

TEST(XmlDocumentGarbage, EveryTruncationOfADocumentIsIllFormed) {
  const std::string full =
      "<?xml version=\"1.0\"?><!DOCTYPE r><r a=\"1\"><!-- c --><b x='&amp;'/><![CDATA[d]]><e>t</e></r>";
  XmlDocument doc;
  // The full text parses cleanly, so any failure below comes from the cut.
  ASSERT_TRUE(doc.SetDocument(full.c_str()));
  // Every proper prefix, from the empty string to one character short, must fail. The same object
  // is reused, so each SetDocument replaces the previous parse.
  for (size_t length = 0; length < full.size(); ++length) {
    EXPECT_FALSE(doc.SetDocument(full.substr(0, length).c_str())) << full.substr(0, length);
  }
}

TEST(XmlDocumentGarbage, DeepNestingNeedsNoDeepStack) {
  constexpr int kDepth = 100000;
  std::string open;
  for (int i = 0; i < kDepth; ++i) open += "<a>";
  XmlDocument doc;
  // With no end tags, every level is unended.
  EXPECT_FALSE(doc.SetDocument(open.c_str()));
  EXPECT_TRUE(LogHas(doc.GetResultLog(), "unended_start_tag"));

  std::string closed = open;
  for (int i = 0; i < kDepth; ++i) closed += "</a>";
  // With all the end tags, the same depth parses cleanly and can be walked level by level.
  ASSERT_TRUE(doc.SetDocument(closed.c_str()));
  int depth = 0;
  while (doc.FindElement("a") && doc.EnterElement()) ++depth;
  EXPECT_EQ(depth, kDepth);
  // Closing the outermost element with everything inside left open.
  EXPECT_FALSE(doc.SetDocument((open + "</a>").c_str()));
}

}  // namespace
