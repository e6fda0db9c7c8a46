/*
 * Checks an XML DOM reached through COM interfaces, and the zv::xml functions that read, copy and
 * restore its trees in place. Small helpers load text or files, pull out strings and nodes, and
 * flatten a tree to a string, so that a test can state a result as one comparison. The in-place
 * functions are mostly tested against the slower DOM or namespace-manager calls on the same nodes,
 * which serve as the reference answer. Tests share no documents, but they do share the state
 * directory and the switches set by FailClass, so a test that sets a switch has to clear it again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "platform/xml_named_copy.h"
#include "platform/xml_restore.h"
#include "test_state_dir.h"

using zv::com::Bstr;
using zv::com::ComPtr;
using zv::com::Variant;

namespace {

// COM is started and stopped around every test body. The body's local smart pointers are destroyed
// when it returns, which is before TearDown runs, so no interface is released after
// CoUninitialize. Keep interface pointers out of fixture members and statics, or that order is
// lost.
class Xml : public ::testing::Test {
 protected:
  // SUCCEEDED rather than S_OK, because CoInitialize answers S_FALSE when the thread was
  // initialised already, and that answer needs its CoUninitialize too. A fatal failure here makes
  // gtest skip the test body.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

// Failure messages go to a narrow stream, which has no output for UTF-16 strings, so names and
// queries pass through here before they are streamed.
std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }
std::u16string U16(std::string_view s) { return zv::Utf8ToUtf16(s); }

// The 6.0 class is the default, and tests that need the older behaviour pass CLSID_DOMDocument30.
// The check is an EXPECT because gtest's ASSERT macros return without a value and so fit functions
// returning void alone.
ComPtr<IXMLDOMDocument2> NewDoc(REFCLSID clsid = CLSID_DOMDocument60) {
  ComPtr<IXMLDOMDocument2> d;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&d)),
            S_OK);
  return d;
}

// A refused parse is not a failing HRESULT: loadXML answers S_FALSE and clears the flag. The
// helper checks that the code and the flag agree and returns the flag, so a test that expects a
// bad document uses EXPECT_FALSE on the result, and FAILED(hr) would not notice it.
bool LoadText(IXMLDOMDocument* d, std::u16string_view text) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = d->loadXML(Bstr(text), &ok);
  EXPECT_EQ(hr, ok == VARIANT_TRUE ? S_OK : S_FALSE);
  return ok == VARIANT_TRUE;
}

// The same agreement of code and flag as in LoadText, here for load, which takes its source as a
// variant. A string variant holds a path; BuildingADocument passes an object in the variant
// instead.
bool LoadFile(IXMLDOMDocument* d, const std::string& path) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = d->load(Variant::String(U16(path)), &ok);
  EXPECT_EQ(hr, ok == VARIANT_TRUE ? S_OK : S_FALSE);
  return ok == VARIANT_TRUE;
}

// Binary mode keeps the bytes as given, so "\r\n" and UTF-16 data are not translated. The length
// comes from the view, which lets zero bytes through, as the high bytes of UTF-16 letters are. The
// stream is a temporary that closes at the end of its statement, so the file is complete before
// the path is returned. A name used twice overwrites the earlier file.
std::string WriteFile(const std::string& name, std::string_view bytes) {
  std::string path = zvtest::StateDir() + "/" + name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::u16string XmlOf(IXMLDOMNode* n) {
  Bstr b;
  EXPECT_EQ(n->get_xml(b.Out()), S_OK);
  return b.Str();
}

// Accepts any success code, where XmlOf and NameOf insist on S_OK.
std::u16string TextOf(IXMLDOMNode* n) {
  Bstr b;
  EXPECT_TRUE(SUCCEEDED(n->get_text(b.Out())));
  return b.Str();
}

std::u16string NameOf(IXMLDOMNode* n) {
  Bstr b;
  EXPECT_EQ(n->get_nodeName(b.Out()), S_OK);
  return b.Str();
}

// The result code is dropped. For a document without a root, such as one whose load failed, the
// returned pointer is empty, so call this after a load that is known to have worked.
ComPtr<IXMLDOMElement> Root(IXMLDOMDocument* d) {
  ComPtr<IXMLDOMElement> e;
  d->get_documentElement(&e);
  return e;
}

// The result code is dropped here as well, so an empty pointer is the sign of no match. Tests that
// care about the code call selectSingleNode themselves.
ComPtr<IXMLDOMNode> SelectOne(IXMLDOMNode* n, std::u16string_view q) {
  ComPtr<IXMLDOMNode> r;
  n->selectSingleNode(Bstr(q), &r);
  return r;
}

// The two bracketed answers take the place of a failure, so that a wrong node or an absent
// attribute shows up readably in the caller's EXPECT_EQ. An attribute that is present but empty
// gives an empty string, which is different from "<missing>".
std::u16string AttrOf(IXMLDOMNode* n, std::u16string_view name) {
  ComPtr<IXMLDOMElement> e;
  if (FAILED(n->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)))) return u"<not an element>";
  Variant v;
  if (e->getAttribute(Bstr(name), v.Out()) != S_OK) return u"<missing>";
  return std::u16string(v.View());
}

// type, name, value and attributes of every node, depth first.
std::string Dump(IXMLDOMNode* n) {
  DOMNodeType type;
  n->get_nodeType(&type);
  std::string out = std::to_string(type) + ":" + U8(NameOf(n));
  // Text is added for these three kinds alone, because get_text of an element gathers the text
  // below it and would repeat what the recursion adds. For <a x='1'>t</a> the element comes out as
  // 1:a @x=1{3:#text='t'{}}.
  if (type == NODE_TEXT || type == NODE_CDATA_SECTION || type == NODE_COMMENT) out += "='" + U8(TextOf(n)) + "'";
  ComPtr<IXMLDOMNamedNodeMap> attrs;
  // Kinds of node without attributes answer something other than S_OK and add nothing. Attributes
  // are listed in map order, so two trees whose attributes differ in order give different dumps.
  if (n->get_attributes(&attrs) == S_OK) {
    LONG len = 0;
    attrs->get_length(&len);
    for (LONG i = 0; i < len; ++i) {
      ComPtr<IXMLDOMNode> a;
      attrs->get_item(i, &a);
      out += " @" + U8(NameOf(a.Get())) + "=" + U8(TextOf(a.Get()));
    }
  }
  // The braces record nesting: <a/><b/> gives 1:a{}1:b{} while <a><b/></a> gives 1:a{1:b{}}.
  // Without them both would read the same.
  out += "{";
  ComPtr<IXMLDOMNode> c;
  for (n->get_firstChild(&c); c;) {
    out += Dump(c.Get());
    // The sibling is fetched into a pointer of its own, since c has to keep its node until the
    // call made through it has returned.
    ComPtr<IXMLDOMNode> next;
    c->get_nextSibling(&next);
    c = next;
  }
  return out + "}";
}

// Starts from -1, so a length that was never filled in can't pass for an empty list.
LONG ChildCount(IXMLDOMNode* n) {
  ComPtr<IXMLDOMNodeList> list;
  EXPECT_EQ(n->get_childNodes(&list), S_OK);
  LONG len = -1;
  list->get_length(&len);
  return len;
}

struct ParseErr {
  LONG code = 0, line = 0, linepos = 0;
  std::u16string reason;
};

// Copies the details out of the error object into plain values, so they stay as they were when the
// document is loaded again. The codes of the single getters are not checked, as get_reason answers
// S_FALSE when there is no error.
ParseErr ErrorOf(IXMLDOMDocument* d) {
  ComPtr<IXMLDOMParseError> pe;
  EXPECT_EQ(d->get_parseError(&pe), S_OK);
  ParseErr e;
  pe->get_errorCode(&e.code);
  pe->get_line(&e.line);
  pe->get_linepos(&e.linepos);
  Bstr r;
  pe->get_reason(r.Out());
  e.reason = r.Str();
  return e;
}

// Has to describe the same tree as kFlat once white space between elements is dropped. Line ends
// are "\r\n" and indents are tabs, <Empty> holds nothing but blanks to match <Empty/>, and Note
// has the same inner and outer blanks in both. A change to one constant needs the same change in
// the other.
const char kIndented[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Root>\r\n"
    "\t<Model name=\"X1\">\r\n"
    "\t\t<PDL>PCLXL, PCL5E</PDL>\r\n"
    "\t\t<Memory>\r\n"
    "\t\t\t<Size>64</Size>\r\n"
    "\t\t\t<Size>128</Size>\r\n"
    "\t\t</Memory>\r\n"
    "\t\t<Empty>   </Empty>\r\n"
    "\t\t<Note>  spaced  text  </Note>\r\n"
    "\t\t<!-- a comment -->\r\n"
    "\t</Model>\r\n"
    "</Root>\r\n";
const char kFlat[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Model name=\"X1\"><PDL>PCLXL, PCL5E</PDL><Memory><Size>64</Size>"
    "<Size>128</Size></Memory><Empty/><Note>  spaced  text  </Note><!-- a comment --></Model></Root>";

}  // namespace

// Loads the two constants from files and compares whole dumps, so a stray white-space node
// anywhere makes them differ. The later parts load other texts into the same documents or into a
// new one with the preserve switch set.
TEST_F(Xml, IndentedAndUnindentedFilesReadTheSame) {
  auto indented = NewDoc(), flat = NewDoc();
  ASSERT_TRUE(indented->put_async(VARIANT_FALSE) == S_OK);
  ASSERT_TRUE(LoadFile(indented.Get(), WriteFile("indented.xml", kIndented)));
  ASSERT_TRUE(LoadFile(flat.Get(), WriteFile("flat.xml", kFlat)));
  EXPECT_EQ(Dump(indented.Get()), Dump(flat.Get()));

  // The model file walk: the document element's first child and its children.
  ComPtr<IXMLDOMNode> model;
  ASSERT_EQ(Root(indented.Get())->get_firstChild(&model), S_OK);
  EXPECT_EQ(NameOf(model.Get()), u"Model");
  // PDL, Memory, Empty, Note and the comment. The comment counts as a child, the white space
  // between them does not.
  EXPECT_EQ(ChildCount(model.Get()), 5);
  ComPtr<IXMLDOMNodeList> top;
  model->get_childNodes(&top);
  ComPtr<IXMLDOMNode> pdl, note;
  // Indexes start at zero, so 0 is PDL and 3 is Note.
  top->get_item(0, &pdl);
  top->get_item(3, &note);
  EXPECT_EQ(TextOf(pdl.Get()), u"PCLXL, PCL5E");
  EXPECT_EQ(TextOf(note.Get()), u"spaced  text");  // trimmed at the ends only
  ComPtr<IXMLDOMNode> past;
  // Five children have indexes 0 to 4, so 5 is the first one past the end. That is S_FALSE with an
  // empty pointer and no error code.
  EXPECT_EQ(top->get_item(5, &past), S_FALSE);
  EXPECT_FALSE(past);

  // Kept when asked for, and under xml:space="preserve".
  auto keep = NewDoc();
  keep->put_preserveWhiteSpace(VARIANT_TRUE);
  ASSERT_TRUE(LoadText(keep.Get(), U16(kIndented)));
  // The white space before Model, Model itself, and the white space after it. The switch is set
  // before the load because white space is dropped while parsing.
  EXPECT_EQ(ChildCount(Root(keep.Get()).Get()), 3);
  EXPECT_EQ(TextOf(SelectOne(keep.Get(), u"//Note").Get()), u"  spaced  text  ");
  ASSERT_TRUE(LoadText(flat.Get(), u"<r> <a xml:space='preserve'> <b/> </a> <c> </c></r>"));
  // The blanks directly under r are dropped, leaving a and c. Under a the attribute keeps them,
  // giving blank, b, blank, so 3. The attribute does not reach its sibling c, whose single blank
  // is dropped, so 0.
  EXPECT_EQ(ChildCount(Root(flat.Get()).Get()), 2);
  EXPECT_EQ(ChildCount(SelectOne(flat.Get(), u"/r/a").Get()), 3);
  EXPECT_EQ(ChildCount(SelectOne(flat.Get(), u"/r/c").Get()), 0);
}

TEST_F(Xml, ParseErrorsCarryCodeReasonAndLine) {
  auto doc = NewDoc();
  // An element left open: the mismatch shows where its parent closes.
  std::string path = WriteFile("unclosed.xml", "<Root>\n  <Model>\n    <PDL>PCLXL\n  </Model>\n</Root>\n");
  // The same document object is used for every load in this test, so each failure has to replace
  // the details of the one before.
  EXPECT_FALSE(LoadFile(doc.Get(), path));
  ParseErr e = ErrorOf(doc.Get());
  EXPECT_NE(e.code, 0);
  EXPECT_EQ(e.line, 4);
  EXPECT_FALSE(e.reason.empty());
  ComPtr<IXMLDOMElement> none;
  // A failed load leaves no partial tree behind: there is no root, and the answer is S_FALSE with
  // an empty pointer.
  EXPECT_EQ(doc->get_documentElement(&none), S_FALSE);
  EXPECT_FALSE(none);

  struct Case {
    const char16_t* text;
    LONG line;
  } cases[] = {
      {u"<a>\n<b>\n</a>", 3},
      {u"<a/>\n<b/>", 2},
      {u"<a>\n  <p:b/>\n</a>", 2},
      {u"<a x='1' x='2'/>", 1},
      {u"<a>&undefined;</a>", 1},
      {u"", 1},
      {u"   ", 1},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadText(doc.Get(), c.text)) << U8(c.text);
    ParseErr ce = ErrorOf(doc.Get());
    EXPECT_NE(ce.code, 0) << U8(c.text);
    EXPECT_EQ(ce.line, c.line) << U8(c.text);
    EXPECT_FALSE(ce.reason.empty()) << U8(c.text);
  }

  // A missing file fails the same way.
  EXPECT_FALSE(LoadFile(doc.Get(), zvtest::StateDir() + "/no-such-file.xml"));
  // A file that can't be opened has no meaningful position, so the line is left unchecked here.
  EXPECT_NE(ErrorOf(doc.Get()).code, 0);
  EXPECT_FALSE(ErrorOf(doc.Get()).reason.empty());

  // Success clears the error.
  ASSERT_TRUE(LoadText(doc.Get(), u"<a/>"));
  ComPtr<IXMLDOMParseError> pe;
  doc->get_parseError(&pe);
  // Starts from -1 so that the 0 below has to come from the call. After a good load the error
  // object still exists; it has code 0 and answers S_FALSE for its reason.
  LONG code = -1;
  pe->get_errorCode(&code);
  EXPECT_EQ(code, 0);
  Bstr reason;
  EXPECT_EQ(pe->get_reason(reason.Out()), S_FALSE);
}

TEST_F(Xml, NothingOutsideTheDocumentIsRead) {
  // The file really exists and has known content, so if the entity below were read, its text would
  // show up in the document.
  std::string secret = WriteFile("secret.txt", "top-secret");
  // The brackets around the reference make the result exact: "[]" shows that the parse went
  // through and that the reference added no text. An empty string alone could also come from a
  // document that did not load.
  std::u16string xxe = u"<!DOCTYPE r [<!ENTITY x SYSTEM 'file://" + U16(secret) + u"'>]><r>[&x;]</r>";
  // The 6.0 document refuses DTDs; the others keep entities as opaque references.
  auto v6 = NewDoc();
  EXPECT_FALSE(LoadText(v6.Get(), xxe));
  EXPECT_NE(ErrorOf(v6.Get()).code, 0);
  auto v3 = NewDoc(CLSID_DOMDocument30);
  ASSERT_TRUE(LoadText(v3.Get(), xxe));
  EXPECT_EQ(TextOf(v3.Get()), u"[]");
  // The serialised form is searched as well, since it is built by another route than the text.
  EXPECT_EQ(XmlOf(v3.Get()).find(u"top-secret"), std::u16string::npos);

  // Nested internal entities are not expanded either.
  std::u16string lol = u"<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaa'>";
  // Entity a has 10 characters and each later one names the one before it ten times, so b stands
  // for 100 and h, the eighth, for 10^8 characters. If anything expanded them, the bound of 100 on
  // the text below would be passed at once.
  for (char c = 'b'; c <= 'h'; ++c) {
    lol += u"<!ENTITY ";
    lol += static_cast<char16_t>(c);
    lol += u" '";
    // The inner += returns lol, so the '&' and the rest are appended to the same string. For c ==
    // 'b' this writes ten times "&a;".
    for (int i = 0; i < 10; ++i) (lol += u'&') += static_cast<char16_t>(c - 1) + std::u16string(u";");
    lol += u"'>";
  }
  lol += u"]><r>&h;</r>";
  // Refusing this text and loading it with the references left alone are both accepted; the size
  // is checked in the second case.
  if (LoadText(v3.Get(), lol)) {
    EXPECT_LT(TextOf(v3.Get()).size(), 100u);
  }

  Variant p;
  ASSERT_EQ(v6->getProperty(Bstr(u"ProhibitDTD"), p.Out()), S_OK);
  EXPECT_EQ(p.boolVal, VARIANT_TRUE);
  // The property is read at load time, so setting it changes the outcome of the next load: the
  // text that v6 refused above now parses. The default checked just before is VARIANT_TRUE.
  ASSERT_EQ(v6->setProperty(Bstr(u"ProhibitDTD"), Variant::Bool(false)), S_OK);
  EXPECT_TRUE(LoadText(v6.Get(), xxe));
}

TEST_F(Xml, EncodingsOfFilesAndStrings) {
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root a=\"\u00e9\">Gr\u00f6\u00dfe \u65e5\u672c</Root>";
  // Starts with the little-endian byte-order mark. The loop then writes the low byte first, so
  // U+00F6 becomes F6 00 and U+65E5 becomes E5 65.
  std::string utf16("\xFF\xFE", 2);
  for (char16_t c : text) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  // The literal is split before the 'e' because a hex escape takes in every hex digit that
  // follows, and 'e' is one. Joined, it would be the single escape \xDFe, which does not fit a
  // char.
  std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root a=\"\xE9\">Gr\xF6\xDF" "e</Root>";
  // Has no declaration and no mark, so it is read as UTF-8, the default for XML. The split before
  // 'e' has the same reason as in the line above it.
  std::string utf8 = "<Root a=\"\xC3\xA9\">Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC</Root>";

  auto doc = NewDoc();
  ASSERT_TRUE(LoadFile(doc.Get(), WriteFile("utf16.xml", utf16)));
  EXPECT_EQ(TextOf(doc.Get()), u"Gr\u00f6\u00dfe \u65e5\u672c");
  EXPECT_EQ(AttrOf(Root(doc.Get()).Get(), u"a"), u"\u00e9");
  ASSERT_TRUE(LoadFile(doc.Get(), WriteFile("latin1.xml", latin1)));
  // The Latin-1 file leaves out the two Japanese characters, which that encoding can't hold, so
  // its expected text is shorter than the others.
  EXPECT_EQ(TextOf(doc.Get()), u"Gr\u00f6\u00dfe");
  ASSERT_TRUE(LoadFile(doc.Get(), WriteFile("utf8.xml", utf8)));
  EXPECT_EQ(TextOf(doc.Get()), u"Gr\u00f6\u00dfe \u65e5\u672c");
  // A string is taken as it is, whatever its declaration says.
  ASSERT_TRUE(LoadText(doc.Get(), text));
  EXPECT_EQ(TextOf(doc.Get()), u"Gr\u00f6\u00dfe \u65e5\u672c");
  // A character outside ASCII is serialised as itself and not as a numeric reference.
  EXPECT_NE(XmlOf(Root(doc.Get()).Get()).find(u"a=\"\u00e9\""), std::u16string::npos);

  // A document declared UTF-16 is saved as UTF-16 with a byte-order mark.
  std::string saved = zvtest::StateDir() + "/saved16.xml";
  ASSERT_TRUE(LoadFile(doc.Get(), WriteFile("utf16b.xml", utf16)));
  ASSERT_EQ(doc->save(Variant::String(U16(saved))), S_OK);
  std::ifstream in(saved, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function named bytes.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
  auto back = NewDoc();
  ASSERT_TRUE(LoadFile(back.Get(), saved));
  // Comparing the two serialised documents covers the round trip of content and declaration, where
  // the two bytes checked above cover just the start of the file.
  EXPECT_EQ(XmlOf(back.Get()), XmlOf(doc.Get()));
}

// Texts read back as they were put, with a character that is not ASCII at
// any place of texts of any length around the steps ASCII is widened in.
TEST_F(Xml, TextsReadBackWithAnOddCharacterAnywhere) {
  // U+0080 is the first code point past ASCII, and U+00E9 and U+20AC take two and three bytes in
  // UTF-8. That covers differences in encoded length as well as the edge of the ASCII range.
  for (const char16_t odd : {u'\u00E9', u'\u20AC', u'\u0080'})
    for (size_t length = 1; length <= 19; ++length)
      for (size_t at = 0; at <= length; ++at) {
        std::u16string text;
        // The letters go up by position, so a lost or swapped character is visible. For length 3
        // and at 1 the text is 'a', the odd character, 'c'; at length 19 the last letter is 's'.
        for (size_t i = 0; i < length; ++i) text += i == at ? odd : static_cast<char16_t>(u'a' + i);
        auto doc = NewDoc();
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(doc->loadXML(Bstr(u"<r>" + text + u"</r>"), &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
        ComPtr<IXMLDOMElement> root;
        ASSERT_EQ(doc->get_documentElement(&root), S_OK);
        EXPECT_EQ(TextOf(root.Get()), text) << "length " << length << ", at " << at;
        // The tree is also written back, since reading and serialising convert the text in
        // separate steps.
        EXPECT_EQ(XmlOf(root.Get()), u"<r>" + text + u"</r>") << "length " << length << ", at " << at;
      }
}

TEST_F(Xml, Attributes) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<r xmlns:k='urn:k' a='1' k:b='2'><c/></r>"));
  auto root = Root(doc.Get());

  Variant v;
  EXPECT_EQ(root->getAttribute(Bstr(u"a"), v.Out()), S_OK);
  EXPECT_EQ(v.View(), u"1");
  EXPECT_EQ(root->getAttribute(Bstr(u"k:b"), v.Out()), S_OK);
  EXPECT_EQ(v.View(), u"2");
  EXPECT_EQ(root->getAttribute(Bstr(u"xmlns:k"), v.Out()), S_OK);
  EXPECT_EQ(v.View(), u"urn:k");
  EXPECT_EQ(root->getAttribute(Bstr(u"missing"), v.Out()), S_FALSE);
  // v still held "urn:k" from the look-up before. A miss has to replace it with a null variant and
  // not leave the old value to be taken for an answer.
  EXPECT_EQ(v.vt, VT_NULL);

  // Holds the characters that markup would treat specially. They are stored as plain text and
  // escaped when the element is serialised, as the string further down shows.
  ASSERT_EQ(root->setAttribute(Bstr(u"a"), Variant::String(u"x<\"&")), S_OK);
  // A number is stored as its text, so it is written as "42".
  ASSERT_EQ(root->setAttribute(Bstr(u"n"), Variant::Int(42)), S_OK);
  ASSERT_EQ(root->setAttribute(Bstr(u"k:z"), Variant::String(u"3")), S_OK);
  EXPECT_EQ(root->removeAttribute(Bstr(u"k:b")), S_OK);
  // Removing an attribute that is not there is S_FALSE and not an error. A name that is not valid
  // XML, such as one that begins with a digit, is E_FAIL, and the element stays unchanged.
  EXPECT_EQ(root->removeAttribute(Bstr(u"k:b")), S_FALSE);
  EXPECT_EQ(root->setAttribute(Bstr(u"1bad"), Variant::String(u"v")), E_FAIL);
  // Fixes the order: the declaration comes first, a keeps its place though its value was replaced,
  // and n and k:z follow in the order they were added.
  EXPECT_EQ(XmlOf(root.Get()), u"<r xmlns:k=\"urn:k\" a=\"x&lt;&quot;&amp;\" n=\"42\" k:z=\"3\"><c/></r>");

  // The map shows declarations first, with namespace details.
  ComPtr<IXMLDOMNamedNodeMap> map;
  ASSERT_EQ(root->get_attributes(&map), S_OK);
  LONG len = 0;
  map->get_length(&len);
  // xmlns:k, a, n and k:z. The declaration counts as an attribute here.
  EXPECT_EQ(len, 4);
  ComPtr<IXMLDOMNode> item;
  ASSERT_EQ(map->getNamedItem(Bstr(u"k:z"), &item), S_OK);
  Bstr uri, base;
  item->get_namespaceURI(uri.Out());
  item->get_baseName(base.Out());
  EXPECT_EQ(uri.View(), u"urn:k");
  EXPECT_EQ(base.View(), u"z");
  ASSERT_EQ(map->get_item(0, &item), S_OK);
  EXPECT_EQ(NameOf(item.Get()), u"xmlns:k");
  item->get_namespaceURI(uri.Out());
  EXPECT_EQ(uri.View(), u"http://www.w3.org/2000/xmlns/");
  EXPECT_EQ(map->getNamedItem(Bstr(u"nope"), &item), S_FALSE);
  // The map follows changes.
  root->removeAttribute(Bstr(u"n"));
  // The map was fetched before the removal and is asked again without being fetched anew, so 3
  // shows that it is a view of the element and not a copy.
  map->get_length(&len);
  EXPECT_EQ(len, 3);

  // Attribute nodes: created, set (replacing one of the same name), removed.
  ComPtr<IXMLDOMAttribute> attr, old;
  ASSERT_EQ(doc->createAttribute(Bstr(u"a"), &attr), S_OK);
  attr->put_value(Variant::String(u"new"));
  // The attribute that is displaced comes back through the second argument. It is detached but
  // still has its value, which is read below.
  ASSERT_EQ(root->setAttributeNode(attr.Get(), &old), S_OK);
  ASSERT_TRUE(old);
  Variant oldValue;
  old->get_value(oldValue.Out());
  EXPECT_EQ(oldValue.View(), u"x<\"&");
  EXPECT_EQ(AttrOf(root.Get(), u"a"), u"new");
  ComPtr<IXMLDOMAttribute> same;
  ASSERT_EQ(root->getAttributeNode(Bstr(u"a"), &same), S_OK);
  // The node on the element is the very object that was created, not a copy, so a change made
  // through attr would show on the element.
  EXPECT_EQ(same.Get(), attr.Get());
  // Values are text, never markup: '&' survives copies and declarations.
  ComPtr<IXMLDOMNode> clone;
  ASSERT_EQ(old->cloneNode(VARIANT_TRUE, &clone), S_OK);
  EXPECT_EQ(TextOf(clone.Get()), u"x<\"&");
  ASSERT_EQ(root->setAttribute(Bstr(u"xmlns:amp"), Variant::String(u"urn:a&b")), S_OK);
  ComPtr<IXMLDOMAttribute> declNode;
  ASSERT_EQ(root->getAttributeNode(Bstr(u"xmlns:amp"), &declNode), S_OK);
  EXPECT_EQ(TextOf(declNode.Get()), u"urn:a&b");
  EXPECT_EQ(root->removeAttribute(Bstr(u"xmlns:amp")), S_OK);

  // A declaration in use can't be dropped; a new one is declared as such.
  EXPECT_EQ(root->removeAttribute(Bstr(u"xmlns:k")), E_FAIL);
  // q is declared on the root before q:x is placed under c. Because the prefix is already in scope
  // there, c serialises as <c><q:x/></c> without a second declaration.
  ASSERT_EQ(root->setAttribute(Bstr(u"xmlns:q"), Variant::String(u"urn:q")), S_OK);
  ComPtr<IXMLDOMNode> qnode;
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"q:x"), Bstr(u"urn:q"), &qnode), S_OK);
  ComPtr<IXMLDOMNode> c = SelectOne(root.Get(), u"c");
  ASSERT_EQ(c->appendChild(qnode.Get(), nullptr), S_OK);
  EXPECT_EQ(XmlOf(c.Get()), u"<c><q:x/></c>");
}

TEST_F(Xml, XPathWithAndWithoutNamespaces) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(),
                       u"<?xml version='1.0'?>\n"
                       u"<psf:PrintTicket xmlns:psf='urn:zv:framework' xmlns:psk='urn:zv:keywords' version='1'>\n"
                       u"  <psf:Feature name='psk:PageMediaSize'>\n"
                       u"    <psf:Option name='psk:ISOA4'>\n"
                       u"      <psf:ScoredProperty name='psk:MediaSizeWidth'><psf:Value>210000</psf:Value></psf:ScoredProperty>\n"
                       u"    </psf:Option>\n"
                       u"  </psf:Feature>\n"
                       u"  <psf:Feature name='psk:PageOrientation'><psf:Option name='psk:Portrait'/></psf:Feature>\n"
                       u"  <psk:Extra/>\n"
                       u"</psf:PrintTicket>"));
  // The two properties belong to the document and apply to queries made from any of its nodes, so
  // the relative queries on rootNode below use the same prefixes.
  ASSERT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), Variant::String(u"XPath")), S_OK);
  // The query's prefixes need not be the document's.
  ASSERT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"),
                             Variant::String(u"xmlns:psf='urn:zv:framework'  xmlns:ns0000=\"urn:zv:keywords\"")),
            S_OK);
  auto root = Root(doc.Get());
  IXMLDOMNode* docNode = doc.Get();
  IXMLDOMNode* rootNode = root.Get();

  // One query per row with its starting node and the number of matches. The rows cover relative
  // and absolute paths, attributes as results, a predicate with no match, and the document node
  // itself. The names compared are those written in the document: a query for ns0000:Extra finds
  // psk:Extra, because prefixes are matched by the URI they stand for.
  struct Case {
    IXMLDOMNode* context;
    const char16_t* query;
    LONG count;
    const char16_t* firstName;  // nodeName of the first match
  } cases[] = {
      {docNode, u"psf:PrintTicket/psf:Feature[@name='psk:PageMediaSize']/psf:Option", 1, u"psf:Option"},
      {rootNode, u"psf:Feature[@name='psk:PageOrientation']/psf:Option/@name", 1, u"name"},
      {docNode, u"//psf:Option", 2, u"psf:Option"},
      {rootNode, u".//psf:Value", 1, u"psf:Value"},
      {docNode, u"//ns0000:Extra", 1, u"psk:Extra"},
      {docNode, u"/psf:PrintTicket/@version", 1, u"version"},
      {docNode, u"//psf:Feature[@name='psk:Nothing']", 0, nullptr},
      {docNode, u"//Option", 0, nullptr},  // no prefix: no namespace
      {docNode, u"/", 1, u"#document"},
  };
  for (const auto& c : cases) {
    ComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(c.context->selectNodes(Bstr(c.query), &list), S_OK) << U8(c.query);
    LONG len = -1;
    list->get_length(&len);
    EXPECT_EQ(len, c.count) << U8(c.query);
    ComPtr<IXMLDOMNode> first;
    // The single-node form has to agree with the list: S_OK with the first match, or S_FALSE with
    // an empty pointer when the list is empty. An empty result is no error for selectNodes, which
    // answers S_OK above.
    HRESULT hr = c.context->selectSingleNode(Bstr(c.query), &first);
    EXPECT_EQ(hr, c.count ? S_OK : S_FALSE) << U8(c.query);
    if (c.firstName) {
      ASSERT_TRUE(first) << U8(c.query);
      EXPECT_EQ(NameOf(first.Get()), c.firstName) << U8(c.query);
    } else {
      EXPECT_FALSE(first);
    }
  }
  auto option = SelectOne(docNode, u"//psf:Feature[@name='psk:PageMediaSize']/psf:Option");
  EXPECT_EQ(AttrOf(option.Get(), u"name"), u"psk:ISOA4");
  // The search starts at a node found by another search, and the path is relative to it.
  EXPECT_EQ(TextOf(SelectOne(option.Get(), u"psf:ScoredProperty/psf:Value").Get()), u"210000");

  // Bad queries fail; a malformed namespace list is refused and the old one kept.
  for (const char16_t* bad : {u"//undeclared:Option", u"//psf:Option[", u"count(//psf:Option)", u""}) {
    // An unknown prefix, an unclosed bracket, a valid expression that gives a number instead of
    // nodes, and an empty query. They share E_FAIL, which sets them apart from a query that
    // matches nothing.
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(docNode->selectNodes(Bstr(bad), &list), E_FAIL) << U8(bad);
  }
  // An unclosed quote, an empty prefix, a missing colon and a missing equals sign.
  for (const char16_t* bad : {u"xmlns:a='x", u"xmlns:='x'", u"xmlnsa='x'", u"xmlns:a x"})
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"), Variant::String(bad)), E_FAIL) << U8(bad);
  EXPECT_EQ(doc->setProperty(Bstr(u"NoSuchProperty"), Variant::Bool(true)), E_FAIL);
  EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), Variant::String(u"SQL")), E_FAIL);
  // Still finds nodes, so the refused settings above did not disturb the prefixes that were in
  // force. The property then reads back exactly as it was set, with its double blank and mixed
  // quotes.
  EXPECT_TRUE(SelectOne(docNode, u"//psf:Option"));
  Variant ns;
  ASSERT_EQ(doc->getProperty(Bstr(u"SelectionNamespaces"), ns.Out()), S_OK);
  EXPECT_EQ(ns.View(), u"xmlns:psf='urn:zv:framework'  xmlns:ns0000=\"urn:zv:keywords\"");

  // Without namespaces, on an older document class (whose default language
  // is the XSL pattern syntax, evaluated as XPath).
  auto plain = NewDoc(CLSID_DOMDocument30);
  ASSERT_TRUE(LoadText(plain.Get(), u"<Root><Item id='1'/><Item id='2'/></Root>"));
  Variant lang;
  plain->getProperty(Bstr(u"SelectionLanguage"), lang.Out());
  EXPECT_EQ(lang.View(), u"XSLPattern");
  // XPath counts positions from one, so Item[2] is the second item, with id 2.
  EXPECT_EQ(AttrOf(SelectOne(plain.Get(), u"/Root/Item[2]").Get(), u"id"), u"2");

  // Selections are fixed when made.
  ComPtr<IXMLDOMNodeList> items;
  ASSERT_EQ(plain->selectNodes(Bstr(u"//Item"), &items), S_OK);
  auto proot = Root(plain.Get());
  ComPtr<IXMLDOMNode> firstItem;
  proot->get_firstChild(&firstItem);
  // Unlike child lists and attribute maps, which follow the tree, a selection keeps its members.
  // Its length stays 2, and the first node it returns is the one just removed.
  proot->removeChild(firstItem.Get(), nullptr);
  LONG len = 0;
  items->get_length(&len);
  EXPECT_EQ(len, 2);
  ComPtr<IXMLDOMNode> n0;
  items->nextNode(&n0);
  EXPECT_EQ(n0.Get(), firstItem.Get());
}

TEST_F(Xml, BuildingADocument) {
  auto doc = NewDoc();
  ComPtr<IXMLDOMProcessingInstruction> decl;
  // The declaration is an ordinary processing instruction to the builder. Its encoding is left out
  // of the string form, as a string has no byte encoding; the expected text below has the version
  // alone.
  ASSERT_EQ(doc->createProcessingInstruction(Bstr(u"xml"), Bstr(u"version=\"1.0\" encoding=\"UTF-8\""), &decl), S_OK);
  ASSERT_EQ(doc->appendChild(decl.Get(), nullptr), S_OK);

  ComPtr<IXMLDOMNode> root, feature, option, value, text, extra;
  // No declaration for psf is made by hand. The name and URI given here are enough, and xmlns:psf
  // appears on the element in the expected text.
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"psf:PrintTicket"), Bstr(u"urn:f"), &root), S_OK);
  ASSERT_EQ(doc->appendChild(root.Get(), nullptr), S_OK);
  ComPtr<IXMLDOMElement> rootEl;
  ASSERT_EQ(root->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&rootEl)), S_OK);
  // A prefix declared the way the PrintTicket code does it: an attribute node.
  ComPtr<IXMLDOMNode> declNode;
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ATTRIBUTE), Bstr(u"xmlns:ns0000"), Bstr(u""), &declNode), S_OK);
  ASSERT_EQ(declNode->put_nodeValue(Variant::String(u"urn:k")), S_OK);
  ComPtr<IXMLDOMAttribute> declAttr, replacedDecl;
  declNode->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&declAttr));
  ASSERT_EQ(rootEl->setAttributeNode(declAttr.Get(), &replacedDecl), S_OK);
  ASSERT_EQ(rootEl->setAttribute(Bstr(u"version"), Variant::String(u"1")), S_OK);

  // createNode takes the kind as a number or as its name; this one call uses the name, and the
  // result must be the same kind of element.
  ASSERT_EQ(doc->createNode(Variant::String(u"element"), Bstr(u"psf:Feature"), Bstr(u"urn:f"), &feature), S_OK);
  ASSERT_EQ(root->appendChild(feature.Get(), nullptr), S_OK);
  ComPtr<IXMLDOMNode> nameAttr;
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ATTRIBUTE), Bstr(u"name"), Bstr(u""), &nameAttr), S_OK);
  nameAttr->put_text(Bstr(u"ns0000:PageMediaSize"));
  ComPtr<IXMLDOMElement> featureEl;
  feature->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&featureEl));
  ComPtr<IXMLDOMAttribute> nameAttrIf;
  nameAttr->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&nameAttrIf));
  ComPtr<IXMLDOMAttribute> replaced;
  ASSERT_EQ(featureEl->setAttributeNode(nameAttrIf.Get(), &replaced), S_OK);
  // featureEl had no name attribute, so nothing was displaced and the pointer stays empty.
  EXPECT_FALSE(replaced);

  // The prefix ns0000 was declared on the root through the attribute node above, so this element
  // is written without a declaration of its own.
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"ns0000:ISOA4"), Bstr(u"urn:k"), &option), S_OK);
  ASSERT_EQ(feature->appendChild(option.Get(), nullptr), S_OK);
  // A namespaced attribute whose prefix is not declared yet: declared where it lands.
  ComPtr<IXMLDOMNode> typeAttr;
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ATTRIBUTE), Bstr(u"xsi:type"), Bstr(u"urn:xsi"), &typeAttr), S_OK);
  typeAttr->put_text(Bstr(u"xsd:integer"));
  ComPtr<IXMLDOMElement> optionEl;
  option->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&optionEl));
  ComPtr<IXMLDOMAttribute> typeAttrIf;
  typeAttr->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(&typeAttrIf));
  ASSERT_EQ(optionEl->setAttributeNode(typeAttrIf.Get(), &replaced), S_OK);

  // Created empty, attached, and given its value afterwards, so the value has to reach the tree
  // through a node that is already in place. Its '<' comes out as &lt;.
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_TEXT), Bstr(u""), Bstr(u""), &text), S_OK);
  ASSERT_EQ(option->appendChild(text.Get(), nullptr), S_OK);
  ASSERT_EQ(text->put_nodeValue(Variant::String(u"5 < 6")), S_OK);
  // No namespace under a default namespace needs its own declaration.
  ASSERT_EQ(doc->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"Plain"), Bstr(u"urn:d"), &extra), S_OK);
  ASSERT_EQ(root->appendChild(extra.Get(), nullptr), S_OK);
  ComPtr<IXMLDOMElement> bare;
  // createElement gives an element without a namespace. Its parent declares urn:d as the default,
  // so it has to be written with xmlns="" or it would read back as part of urn:d.
  ASSERT_EQ(doc->createElement(Bstr(u"Bare"), &bare), S_OK);
  ASSERT_EQ(extra->appendChild(bare.Get(), nullptr), S_OK);

  const std::u16string expected =
      u"<?xml version=\"1.0\"?>\r\n"
      u"<psf:PrintTicket xmlns:psf=\"urn:f\" xmlns:ns0000=\"urn:k\" version=\"1\">"
      u"<psf:Feature name=\"ns0000:PageMediaSize\">"
      u"<ns0000:ISOA4 xmlns:xsi=\"urn:xsi\" xsi:type=\"xsd:integer\">5 &lt; 6</ns0000:ISOA4>"
      u"</psf:Feature>"
      u"<Plain xmlns=\"urn:d\"><Bare xmlns=\"\"/></Plain>"
      u"</psf:PrintTicket>\r\n";
  EXPECT_EQ(XmlOf(doc.Get()), expected);

  // One string object takes both answers in turn, so the second getter has to replace the first
  // one's result.
  Bstr ns;
  option->get_namespaceURI(ns.Out());
  EXPECT_EQ(ns.View(), u"urn:k");
  option->get_prefix(ns.Out());
  EXPECT_EQ(ns.View(), u"ns0000");

  // The text reads back the same through a string, a file and a stream.
  auto copy = NewDoc();
  ASSERT_TRUE(LoadText(copy.Get(), expected));
  EXPECT_EQ(XmlOf(copy.Get()), expected);
  std::string path = zvtest::StateDir() + "/built.xml";
  ASSERT_EQ(doc->save(Variant::String(U16(path))), S_OK);
  ASSERT_TRUE(LoadFile(copy.Get(), path));
  EXPECT_EQ(XmlOf(copy.Get()), expected);
  ComPtr<IStream> stream;
  // The document itself answers for IStream, and load takes that object through a variant holding
  // an IUnknown. This gives a copy without going through a string or a file.
  ASSERT_EQ(doc->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)), S_OK);
  auto fromStream = NewDoc();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(fromStream->load(Variant::Unknown(stream.Get()), &ok), S_OK);
  EXPECT_EQ(XmlOf(fromStream.Get()), expected);
  // The copy is independent.
  Root(fromStream.Get())->setAttribute(Bstr(u"version"), Variant::String(u"2"));
  // The attribute was changed in the document loaded from the stream, and the original still says
  // 1, so the two share no nodes.
  EXPECT_EQ(AttrOf(root.Get(), u"version"), u"1");
}

TEST_F(Xml, TreeChangesAndNodeIdentity) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<r><a/><b/><c/></r>"));
  auto root = Root(doc.Get());
  ComPtr<IXMLDOMNode> a1, a2, b, c;
  root->get_firstChild(&a1);
  root->get_firstChild(&a2);
  // Asking twice for a node gives the same pointer, which is what lets other tests compare nodes
  // by address.
  EXPECT_EQ(a1.Get(), a2.Get());
  ComPtr<IUnknown> u1, u2;
  // COM requires that QueryInterface for IUnknown give the same pointer whichever interface of an
  // object is asked. Pointers to different interfaces may differ, so identity is compared through
  // IUnknown.
  a1->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u1));
  ComPtr<IXMLDOMElement> asElement;
  a1->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&asElement));
  asElement->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&u2));
  EXPECT_EQ(u1.Get(), u2.Get());
  ComPtr<IXMLDOMText> notText;
  EXPECT_EQ(a1->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(&notText)), E_NOINTERFACE);

  // Fetched before any change, so its length further down shows that the list follows the tree.
  ComPtr<IXMLDOMNodeList> kids;
  root->get_childNodes(&kids);
  a1->get_nextSibling(&b);
  b->get_nextSibling(&c);

  // Moving an attached child to the end, inserting before, replacing, removing.
  ASSERT_EQ(root->appendChild(a1.Get(), nullptr), S_OK);
  EXPECT_EQ(XmlOf(root.Get()), u"<r><b/><c/><a/></r>");
  // a1 is attached when it is inserted. It is moved, not copied, so r still has three children
  // afterwards. The reference node goes in as an object variant.
  ASSERT_EQ(root->insertBefore(a1.Get(), Variant::Unknown(b.Get()), nullptr), S_OK);
  EXPECT_EQ(XmlOf(root.Get()), u"<r><a/><b/><c/></r>");
  ComPtr<IXMLDOMElement> d;
  doc->createElement(Bstr(u"d"), &d);
  ComPtr<IXMLDOMNode> out;
  ASSERT_EQ(root->replaceChild(d.Get(), b.Get(), &out), S_OK);
  // The replaced child is handed back and is the same object as b, which stays usable without a
  // parent. So does c after removeChild.
  EXPECT_EQ(out.Get(), b.Get());
  ASSERT_EQ(root->removeChild(c.Get(), &out), S_OK);
  EXPECT_EQ(XmlOf(root.Get()), u"<r><a/><d/></r>");
  LONG len = 0;
  kids->get_length(&len);
  EXPECT_EQ(len, 2);  // child lists follow the tree
  ComPtr<IXMLDOMNode> parent;
  EXPECT_EQ(c->get_parentNode(&parent), S_FALSE);
  // A removed node can go back.
  ASSERT_EQ(b->appendChild(c.Get(), nullptr), S_OK);
  ASSERT_EQ(root->appendChild(b.Get(), nullptr), S_OK);
  EXPECT_EQ(XmlOf(root.Get()), u"<r><a/><d/><b><c/></b></r>");

  // Refused: a node under itself, a second root, a node of another document,
  // a reference node that is not a child.
  EXPECT_EQ(c->appendChild(b.Get(), nullptr), E_FAIL);
  EXPECT_EQ(b->appendChild(b.Get(), nullptr), E_FAIL);
  // d is attached under r at this point, and the refusal leaves it there, as the later strings
  // show.
  EXPECT_EQ(doc->appendChild(d.Get(), nullptr), E_FAIL);
  auto other = NewDoc();
  ComPtr<IXMLDOMElement> foreign;
  other->createElement(Bstr(u"x"), &foreign);
  // Misuse of arguments is E_INVALIDARG: a node of another document, or a reference or child that
  // does not belong to this parent, as c does not, being under b. A change that would break the
  // tree's shape is E_FAIL.
  EXPECT_EQ(root->appendChild(foreign.Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(root->insertBefore(d.Get(), Variant::Unknown(c.Get()), nullptr), E_INVALIDARG);
  EXPECT_EQ(root->removeChild(c.Get(), nullptr), E_INVALIDARG);

  // Clones: deep and shallow, detached until inserted.
  ComPtr<IXMLDOMNode> deep, shallow;
  ASSERT_EQ(b->cloneNode(VARIANT_TRUE, &deep), S_OK);
  ASSERT_EQ(b->cloneNode(VARIANT_FALSE, &shallow), S_OK);
  EXPECT_EQ(XmlOf(deep.Get()), u"<b><c/></b>");
  EXPECT_EQ(XmlOf(shallow.Get()), u"<b/>");
  // The clone has no parent until it is appended below, where it lands after b.
  EXPECT_EQ(deep->get_parentNode(&parent), S_FALSE);
  ASSERT_EQ(root->appendChild(deep.Get(), nullptr), S_OK);

  // Text replaces the children; an element's value is null.
  ASSERT_EQ(b->put_text(Bstr(u"t")), S_OK);
  // b was changed after the deep clone was taken, so the two elements named b differ: the original
  // holds the text, the clone still has its <c/>.
  EXPECT_EQ(XmlOf(root.Get()), u"<r><a/><d/><b>t</b><b><c/></b></r>");
  Variant value;
  EXPECT_EQ(b->get_nodeValue(value.Out()), S_FALSE);
  EXPECT_EQ(value.vt, VT_NULL);
  EXPECT_EQ(b->put_nodeValue(Variant::String(u"x")), E_FAIL);
  // c was taken out by put_text and is still usable.
  EXPECT_EQ(XmlOf(c.Get()), u"<c/>");

  // Nodes outlive a reload and the release of the document.
  ASSERT_TRUE(LoadText(doc.Get(), u"<other/>"));
  // The reload gave the document a new tree. b belongs to the old one, which stays intact as long
  // as a node of it is held, and its owner is still the same document object.
  EXPECT_EQ(XmlOf(b.Get()), u"<b>t</b>");
  ComPtr<IXMLDOMDocument> owner;
  ASSERT_EQ(b->get_ownerDocument(&owner), S_OK);
  // doc holds the derived interface, so it is converted to the base one before the addresses are
  // compared.
  EXPECT_EQ(static_cast<IXMLDOMDocument*>(doc.Get()), owner.Get());
  // Both references to the document are let go before the last check, so root alone keeps the tree
  // alive.
  owner.Reset();
  doc.Reset();
  EXPECT_EQ(XmlOf(root.Get()), u"<r><a/><d/><b>t</b><b><c/></b></r>");
}

TEST_F(Xml, CharacterDataAndOtherNodeKinds) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<r>abc<![CDATA[<x>]]><!--note--><?pi data?></r>"));
  auto root = Root(doc.Get());
  // The text of an element joins text and CDATA content, and leaves out comments and processing
  // instructions.
  EXPECT_EQ(TextOf(root.Get()), u"abc<x>");
  ComPtr<IXMLDOMNodeList> kids;
  root->get_childNodes(&kids);
  struct Case {
    LONG index;
    DOMNodeType type;
    const char16_t* name;
    const char16_t* typeString;
  } cases[] = {{0, NODE_TEXT, u"#text", u"text"},
               {1, NODE_CDATA_SECTION, u"#cdata-section", u"cdatasection"},
               {2, NODE_COMMENT, u"#comment", u"comment"},
               {3, NODE_PROCESSING_INSTRUCTION, u"pi", u"processinginstruction"}};
  for (const auto& c : cases) {
    ComPtr<IXMLDOMNode> n;
    ASSERT_EQ(kids->get_item(c.index, &n), S_OK);
    DOMNodeType t;
    n->get_nodeType(&t);
    EXPECT_EQ(t, c.type);
    EXPECT_EQ(NameOf(n.Get()), c.name);
    Bstr ts;
    n->get_nodeTypeString(ts.Out());
    EXPECT_EQ(ts.View(), c.typeString);
  }
  ComPtr<IXMLDOMNode> first;
  kids->get_item(0, &first);
  ComPtr<IXMLDOMText> text;
  ASSERT_EQ(first->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(&text)), S_OK);
  ComPtr<IXMLDOMText> right;
  // Cuts "abc" after one character: text keeps "a" and the new node right behind it holds "bc".
  // Appending "Z" to the first then gives "aZ", length 2.
  ASSERT_EQ(text->splitText(1, &right), S_OK);
  EXPECT_EQ(TextOf(right.Get()), u"bc");
  ASSERT_EQ(text->appendData(Bstr(u"Z")), S_OK);
  LONG len = 0;
  text->get_length(&len);
  EXPECT_EQ(len, 2);
  Bstr part;
  // The offset 5 lies past the end of the two characters, which is refused and not cut down to an
  // empty result.
  EXPECT_EQ(text->substringData(5, 1, part.Out()), E_INVALIDARG);
  ASSERT_EQ(root->normalize(), S_OK);
  // normalize joins "aZ" and "bc" into one text node. The CDATA section next to them keeps its own
  // node, though it is character data too.
  EXPECT_EQ(XmlOf(root.Get()), u"<r>aZbc<![CDATA[<x>]]><!--note--><?pi data?></r>");
}

TEST_F(Xml, DocumentClassesFailOnRequest) {
  const CLSID classes[] = {CLSID_DOMDocument60, CLSID_DOMDocument30, CLSID_DOMDocument};
  // The model-file loader's order: the first class that can be created wins.
  auto createFirst = [&](int* chosen) {
    // If no class can be created, the HRESULT of the last attempt is what the caller gets, with -1
    // as the index.
    HRESULT hr = E_FAIL;
    for (int i = 0; i < 3; ++i) {
      ComPtr<IXMLDOMDocument> d;
      hr = CoCreateInstance(classes[i], nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                            reinterpret_cast<void**>(&d));
      if (SUCCEEDED(hr)) {
        *chosen = i;
        return hr;
      }
    }
    *chosen = -1;
    return hr;
  };
  // Neither an index nor the -1 of a full failure, so a value that was never written can't pass.
  int chosen = -2;
  EXPECT_EQ(createFirst(&chosen), S_OK);
  EXPECT_EQ(chosen, 0);
  // The switches add up over the rounds. With one class failing the loader takes index 1, with two
  // it takes index 2, and with all three it ends with REGDB_E_CLASSNOTREG and -1.
  for (int failing = 1; failing <= 3; ++failing) {
    zv::xml::FailClass(classes[failing - 1], true);
    HRESULT hr = createFirst(&chosen);
    if (failing < 3) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(chosen, failing);
    } else {
      EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
      EXPECT_EQ(chosen, -1);
    }
  }
  // Each class fails on its own; clearing restores it.
  zv::xml::FailClass(CLSID_DOMDocument60, false);
  EXPECT_EQ(createFirst(&chosen), S_OK);
  EXPECT_EQ(chosen, 0);
  // The switches stay set until they are cleared, and they act on every later CoCreateInstance of
  // the class. Left on, they would make the tests that follow fail to create their documents.
  zv::xml::FailClass(CLSID_DOMDocument30, false);
  zv::xml::FailClass(CLSID_DOMDocument, false);
  for (const CLSID& c : classes) {
    ComPtr<IXMLDOMDocument> d;
    EXPECT_EQ(CoCreateInstance(c, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, reinterpret_cast<void**>(&d)),
              S_OK);
  }
}

TEST_F(Xml, NamespaceManagerFindsPrefixesInScope) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<a:r xmlns:a='urn:a' xmlns:b='urn:b'><c xmlns:b='urn:b2'><d/></c></a:r>"));
  ComPtr<IMXNamespaceManager> ns;
  ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                             reinterpret_cast<void**>(&ns)),
            S_OK);
  auto d = SelectOne(doc.Get(), u"//d");
  // d declares nothing itself. With VARIANT_TRUE the bindings of its ancestors count too, the
  // nearest first: a from the root, and b from c, which hides the root's b.
  ASSERT_EQ(ns->pushNodeContext(d.Get(), VARIANT_TRUE), S_OK);

  // Length first, then into a buffer of that length plus one.
  int len = 0;
  ASSERT_EQ(ns->getPrefix(u"urn:a", 0, nullptr, &len), S_OK);
  EXPECT_EQ(len, 1);
  WCHAR buf[8] = {};
  // On the way in len is the room in the buffer, terminator included, so the one-letter prefix
  // needs 2. With 1 the call is refused below. On the way out of a length query it leaves the
  // terminator out.
  len = 2;
  ASSERT_EQ(ns->getPrefix(u"urn:a", 0, buf, &len), S_OK);
  EXPECT_EQ(std::u16string(buf), u"a");
  len = 1;
  EXPECT_EQ(ns->getPrefix(u"urn:a", 0, buf, &len), E_INVALIDARG);
  EXPECT_EQ(ns->getPrefix(u"urn:b", 0, nullptr, &len), E_FAIL);  // shadowed by urn:b2
  EXPECT_EQ(ns->getPrefix(u"urn:b2", 0, nullptr, &len), S_OK);
  len = 8;
  // "urn:b2" needs seven units with its terminator and fits in the eight of buf.
  ASSERT_EQ(ns->getURI(u"b", nullptr, buf, &len), S_OK);
  EXPECT_EQ(std::u16string(buf), u"urn:b2");
  // An unbound prefix is S_FALSE here, where an unbound URI is E_FAIL from getPrefix. The prefix
  // xml is bound without any declaration.
  EXPECT_EQ(ns->getURI(u"zz", nullptr, nullptr, &len), S_FALSE);
  EXPECT_EQ(ns->getURI(u"xml", nullptr, nullptr, &len), S_OK);

  // The root's own scope, asked through a context node.
  len = 8;
  // A node passed as the second argument is asked instead of the pushed context. The root binds b
  // to urn:b, while the pushed context of d gives urn:b2.
  ASSERT_EQ(ns->getURI(u"b", Root(doc.Get()).Get(), buf, &len), S_OK);
  EXPECT_EQ(std::u16string(buf), u"urn:b");

  // Hand-made contexts.
  ASSERT_EQ(ns->pushContext(), S_OK);
  // The new scope binds a to another URI. The outer binding of a to urn:a is then hidden, so
  // looking up a prefix for urn:a fails until this scope is popped.
  ASSERT_EQ(ns->declarePrefix(u"a", u"urn:other"), S_OK);
  EXPECT_EQ(ns->getPrefix(u"urn:a", 0, nullptr, &len), E_FAIL);
  EXPECT_EQ(ns->declarePrefix(u"xml", u"urn:x"), E_INVALIDARG);
  ns->putAllowOverride(VARIANT_FALSE);
  // a is already declared in this same scope, and with overriding turned off the second
  // declaration is refused.
  EXPECT_EQ(ns->declarePrefix(u"a", u"urn:again"), E_FAIL);
  ASSERT_EQ(ns->popContext(), S_OK);
  EXPECT_EQ(ns->getPrefix(u"urn:a", 0, nullptr, &len), S_OK);
  // Takes off the node context pushed at the start. After that there is nothing left to pop, and
  // one more pop is E_FAIL.
  ASSERT_EQ(ns->popContext(), S_OK);
  EXPECT_EQ(ns->popContext(), E_FAIL);

  // A prefix declared through an attribute is seen by a fresh look-up.
  auto root = Root(doc.Get());
  ASSERT_EQ(root->setAttribute(Bstr(u"xmlns:ns0000"), Variant::String(u"urn:new")), S_OK);
  ASSERT_EQ(ns->pushNodeContext(root.Get(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(ns->getPrefix(u"urn:new", 0, nullptr, &len), S_OK);
  // The length of "ns0000". The attribute was set after the earlier contexts were popped, and the
  // new push finds it.
  EXPECT_EQ(len, 6);
}

// Scopes are pushed and popped once per look-up: a scope taken after others
// were popped holds only its own node's bindings.
TEST_F(Xml, NamespaceScopesTakenAgainHoldOnlyTheirNodes) {
  auto doc = NewDoc();
  // c has two bindings and the root has one, so bindings left behind in a reused scope would show
  // up as urn:b2 or urn:e when the root is asked.
  ASSERT_TRUE(LoadText(doc.Get(), u"<a:r xmlns:a='urn:a'><c xmlns:b='urn:b2' xmlns:e='urn:e'><d/></c></a:r>"));
  ComPtr<IMXNamespaceManager> ns;
  ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                             reinterpret_cast<void**>(&ns)),
            S_OK);
  auto d = SelectOne(doc.Get(), u"//d");
  auto root = Root(doc.Get());
  int len = 0;
  // Repeated so that later rounds run on scopes that earlier ones have used and popped. A single
  // round would miss anything left over from the hand-made scope.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(ns->pushNodeContext(d.Get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(ns->getPrefix(u"urn:b2", 0, nullptr, &len), S_OK);
    ASSERT_EQ(ns->popContext(), S_OK);
    ASSERT_EQ(ns->pushNodeContext(root.Get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(ns->getPrefix(u"urn:b2", 0, nullptr, &len), E_FAIL);
    EXPECT_EQ(ns->getPrefix(u"urn:e", 0, nullptr, &len), E_FAIL);
    EXPECT_EQ(ns->getPrefix(u"urn:a", 0, nullptr, &len), S_OK);
    ASSERT_EQ(ns->popContext(), S_OK);
    // A hand-made scope starts empty.
    ASSERT_EQ(ns->pushContext(), S_OK);
    // Index 0 is out of range when the innermost scope has no declarations, so E_INVALIDARG here
    // means that the scope is empty.
    EXPECT_EQ(ns->getDeclaredPrefix(0, nullptr, &len), E_INVALIDARG);
    ASSERT_EQ(ns->popContext(), S_OK);
  }
}

// The several-name form gives the first name get_baseName's answer is, the
// count for none or a node that is no element, -1 for no node.
TEST_F(Xml, ElementLocalNameFoundAmongSeveral) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<p:Root xmlns:p='urn:p'><Feature/><p:Option/><p:Value/><Feat\u00FCre/>t</p:Root>"));
  // "Feature" is listed twice to show that the first index is the one returned. "p:Value" can't
  // match anything, since a local name holds no prefix.
  const std::u16string_view names[] = {u"Feature", u"Option", u"Feature", u"Feat\u00FCre", u"p:Value"};
  constexpr size_t kCount = std::size(names);
  auto root = Root(doc.Get());
  EXPECT_EQ(zv::xml::ElementLocalNameIn(root.Get(), names, kCount), static_cast<int>(kCount));
  // With no names to look through, the count returned for "none" is 0. A null list with a count
  // above zero is -1, the same answer as for a null node.
  EXPECT_EQ(zv::xml::ElementLocalNameIn(root.Get(), names, 0), 0);
  EXPECT_EQ(zv::xml::ElementLocalNameIn(root.Get(), nullptr, 2), -1);
  EXPECT_EQ(zv::xml::ElementLocalNameIn(nullptr, names, kCount), -1);
  // Per child in order: the index expected (a prefix is no part of the
  // local name).
  const int expected[] = {0, 1, static_cast<int>(kCount), 3, static_cast<int>(kCount)};
  ComPtr<IXMLDOMNode> child;
  ASSERT_EQ(root->get_firstChild(&child), S_OK);
  // Feature gives 0 and not 2, p:Option gives 1, p:Value is absent from the list and gives 5, the
  // name with the umlaut gives 3, and the text node gives 5. The check after the loop shows that
  // there was no sixth child.
  for (int want : expected) {
    ASSERT_TRUE(child);
    EXPECT_EQ(zv::xml::ElementLocalNameIn(child.Get(), names, kCount), want);
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(&next);
    child = std::move(next);
  }
  EXPECT_FALSE(child);
}

// The in-place local-name comparison answers as get_baseName does.
TEST_F(Xml, ElementLocalNameComparedInPlace) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<p:Root xmlns:p='urn:p'><Feature/><p:Feature/><p:Feat\u00FCre/>t<!--c--></p:Root>"));
  auto root = Root(doc.Get());
  EXPECT_EQ(zv::xml::ElementLocalNameIs(root.Get(), u"Root"), 1);
  // A prefixed name, a shorter one and a longer one: the comparison is of the whole local name,
  // and a common beginning is not enough.
  EXPECT_EQ(zv::xml::ElementLocalNameIs(root.Get(), u"p:Root"), 0);
  EXPECT_EQ(zv::xml::ElementLocalNameIs(root.Get(), u"Roo"), 0);
  EXPECT_EQ(zv::xml::ElementLocalNameIs(root.Get(), u"RootX"), 0);
  EXPECT_EQ(zv::xml::ElementLocalNameIs(nullptr, u"Root"), -1);
  struct Case {
    std::u16string_view local;
    int expected;
  };
  // One row per child of the root, in document order, so the rows have to follow the document text
  // above. The empty name is tried on an element and on a text node and matches neither.
  const std::vector<std::vector<Case>> perChild = {
      {{u"Feature", 1}, {u"feature", 0}, {u"", 0}},
      {{u"Feature", 1}, {u"p:Feature", 0}},
      {{u"Feat\u00FCre", 1}, {u"Feature", 0}},
      {{u"t", 0}, {u"", 0}},  // a text node is no element
      {{u"c", 0}},
  };
  ComPtr<IXMLDOMNode> child;
  ASSERT_EQ(root->get_firstChild(&child), S_OK);
  for (const auto& cases : perChild) {
    ASSERT_TRUE(child);
    Bstr base;
    child->get_baseName(base.Out());
    for (const Case& c : cases) {
      EXPECT_EQ(zv::xml::ElementLocalNameIs(child.Get(), c.local), c.expected) << U8(c.local);
      DOMNodeType type = NODE_INVALID;
      child->get_nodeType(&type);
      // The cross-check with get_baseName is made for elements alone, because the function answers
      // 0 for other kinds whatever the name is.
      if (type == NODE_ELEMENT) {
        EXPECT_EQ(base.View() == c.local ? 1 : 0, c.expected) << U8(c.local);
      }
    }
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(&next);
    child = std::move(next);
  }
  EXPECT_FALSE(child);
}

// The in-place scope look-ups answer as a namespace manager's node context
// does, for every element and attribute of a document with shadowed, default
// and emptied bindings.
TEST_F(Xml, NodeScopeLookUpsAnswerAsTheNamespaceManager) {
  auto doc = NewDoc();
  // Below c, the prefixes a and e both stand for urn:a, so the function also has to choose the
  // same one of the two as the manager. b is bound again in c, and e empties the default
  // namespace.
  ASSERT_TRUE(LoadText(doc.Get(), u"<a:r xmlns:a='urn:a' xmlns:b='urn:b' xmlns='urn:d' xmlns:\u00FC='urn:u%C3%BC'>"
                                  u"<c xmlns:b='urn:b2' xmlns:e='urn:a'><b:d x='1'/><e xmlns=''/></c>"
                                  u"<f:g xmlns:f='urn:f' f:y='2'/></a:r>"));
  ComPtr<IMXNamespaceManager> ns;
  ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                             reinterpret_cast<void**>(&ns)),
            S_OK);
  // Includes a URI that nothing binds and the empty one. The prefix list likewise has the unbound
  // x, the empty prefix for the default namespace, and the built-in xml.
  const std::u16string uris[] = {u"urn:a", u"urn:b", u"urn:b2", u"urn:d", u"urn:f", u"urn:u%C3%BC", u"urn:x", u""};
  const std::u16string prefixes[] = {u"a", u"b", u"e", u"f", u"", u"\u00FC", u"x", u"xml"};
  ComPtr<IXMLDOMNodeList> all;
  // Attributes are asked too, so the scope of an attribute node has to be that of the element it
  // sits on.
  ASSERT_EQ(doc->selectNodes(Bstr(u"//* | //@*"), &all), S_OK);
  LONG count = 0;
  ASSERT_EQ(all->get_length(&count), S_OK);
  ASSERT_EQ(count, 7);  // five elements, x and f:y
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(all->get_item(i, &node), S_OK);
    Bstr name;
    node->get_nodeName(name.Out());
    ASSERT_EQ(ns->pushNodeContext(node.Get(), VARIANT_TRUE), S_OK);
    for (const std::u16string& uri : uris) {
      WCHAR buf[64] = {};
      int len = 64;
      const bool bound = ns->getPrefix(uri.c_str(), 0, buf, &len) == S_OK;
      // The question mark is no possible answer here, so a call that returned 1 without writing
      // its result would fail the comparison.
      std::u16string prefix = u"?";
      const int fast = zv::xml::NodeScopePrefix(node.Get(), uri, &prefix);
      // A URI only the manager binds (xml) is no answer of the scope.
      if (bound && uri != u"http://www.w3.org/XML/1998/namespace") {
        EXPECT_EQ(fast, 1) << U8(name.View()) << " " << U8(uri);
        EXPECT_EQ(prefix, std::u16string(buf)) << U8(name.View()) << " " << U8(uri);
      } else {
        EXPECT_EQ(fast, 0) << U8(name.View()) << " " << U8(uri);
      }
    }
    for (const std::u16string& prefix : prefixes) {
      WCHAR buf[64] = {};
      int len = 64;
      const HRESULT hr = ns->getURI(prefix.c_str(), nullptr, buf, &len);
      std::u16string uri = u"?";
      const int fast = zv::xml::NodeScopeUri(node.Get(), prefix, &uri);
      // The manager knows xml without a declaration, while the function reports just what the
      // nodes declare, so the two differ here by design of the contract.
      if (prefix == u"xml") {
        EXPECT_EQ(fast, 0);
      } else if (hr == S_OK) {
        EXPECT_EQ(fast, 1) << U8(name.View()) << " " << U8(prefix);
        EXPECT_EQ(uri, std::u16string(buf)) << U8(name.View()) << " " << U8(prefix);
      } else {
        // Unbound, or a default namespace declared empty.
        EXPECT_TRUE(fast == 0 || (fast == 1 && uri.empty())) << U8(name.View()) << " " << U8(prefix);
      }
    }
    // Each node's context is taken off before the next is pushed, or bindings of earlier nodes
    // would answer for later ones.
    ASSERT_EQ(ns->popContext(), S_OK);
  }
  // The emptied default namespace is bound, to no URI; the text node's
  // scope is empty; foreign and null objects are no answer.
  auto e = SelectOne(doc.Get(), u"//*[local-name()='e']");
  std::u16string text;
  // 1 with an empty URI says that the default namespace is declared as empty, which is not the
  // same as 0 for no binding. A null node is -1, and the document node, which can carry no
  // declarations, is 0.
  EXPECT_EQ(zv::xml::NodeScopeUri(e.Get(), u"", &text), 1);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(zv::xml::NodeScopePrefix(nullptr, u"urn:a", &text), -1);
  EXPECT_EQ(zv::xml::NodeScopeUri(nullptr, u"a", &text), -1);
  EXPECT_EQ(zv::xml::NodeScopePrefix(doc.Get(), u"urn:a", &text), 0);
}

// A QName-valued attribute read in place answers as getAttribute and a
// namespace manager's node context do, or leaves the question to them.
TEST_F(Xml, QNameAttributeInPlaceAnswersAsTheNamespaceManager) {
  auto doc = NewDoc();
  // One element per shape of value: shadowed prefix, no prefix, emptied default, unbound prefix,
  // xml, characters outside ASCII, no attribute, empty value, nothing after or before the colon,
  // and two colons. The last element has b:name, which is not the attribute name.
  ASSERT_TRUE(LoadText(doc.Get(),
                       u"<a:r xmlns:a='urn:a' xmlns:b='urn:b' xmlns='urn:d' xmlns:\u00FC='urn:u%C3%BC' name='a:top'>"
                       u"<c xmlns:b='urn:b2' name='b:shadowed'><d name='plain'/><e xmlns='' name='none'/>"
                       u"<f name='x:unbound'/><g name='xml:lang'/><h name='\u00FC:w\u00E4rt'/><i/><j name=''/>"
                       u"<k name='a:'/><l name=':lead'/><m name='a:b:c'/><n b:name='b:other'/></c></a:r>"));
  ComPtr<IMXNamespaceManager> ns;
  ASSERT_EQ(CoCreateInstance(CLSID_MXNamespaceManager60, nullptr, CLSCTX_INPROC_SERVER, IID_IMXNamespaceManager,
                             reinterpret_cast<void**>(&ns)),
            S_OK);
  ComPtr<IXMLDOMNodeList> all;
  ASSERT_EQ(doc->selectNodes(Bstr(u"//*"), &all), S_OK);
  LONG count = 0;
  ASSERT_EQ(all->get_length(&count), S_OK);
  ASSERT_EQ(count, 13);
  int answered = 0;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IXMLDOMNode> node;
    ASSERT_EQ(all->get_item(i, &node), S_OK);
    ComPtr<IXMLDOMElement> e;
    ASSERT_EQ(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)), S_OK);
    Bstr tag;
    e->get_tagName(tag.Out());
    Bstr uri, local;
    // 1 means that both parts were read, 0 that the element has no such attribute, and -1 that the
    // question is left to the caller's slower route.
    const int fast = zv::xml::ElementQNameAttribute(e.Get(), u"name", uri.Out(), local.Out());
    // The in-place comparison answers as the read, for the names read and
    // for names that differ from them in the URI or the local part.
    if (fast == 1) {
      EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", uri.View(), local.View()), 1) << U8(tag.View());
      EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", uri.Str() + u"x", local.View()), 0)
          << U8(tag.View());
      EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", uri.View(), local.Str() + u"x"), 0)
          << U8(tag.View());
      // The URI and the local part are passed the wrong way round. That may match just when the
      // two are equal, so the expected answer is worked out from them.
      EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", local.View(), uri.View()),
                uri.View() == local.View() ? 1 : 0)
          << U8(tag.View());
    } else {
      // Where the read gave no parts, the comparison has to give the same 0 or -1, so a caller can
      // fall back on the same condition for either function.
      EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", u"urn:a", u"top"), fast) << U8(tag.View());
    }
    zv::com::Variant value;
    // This is the case for i and n. Having no attribute is settled by the function itself, without
    // the manager.
    if (e->getAttribute(Bstr(u"name"), &value) != S_OK) {
      EXPECT_EQ(fast, 0) << U8(tag.View());
      continue;
    }
    const std::u16string text(value.bstrVal);
    // The split is at the first colon: a:b:c has prefix a and local part b:c, a: has an empty
    // local part, and :lead has an empty prefix and so takes the default namespace, as a value
    // without a colon does.
    const size_t colon = text.find(u':');
    const std::u16string prefix = colon == std::u16string::npos ? u"" : text.substr(0, colon);
    ASSERT_EQ(ns->pushNodeContext(node.Get(), VARIANT_TRUE), S_OK);
    WCHAR buf[64] = {};
    int len = 64;
    // An emptied default namespace leaves the buffer empty and is counted as unbound, which is how
    // the function treats the element e.
    const bool bound = ns->getURI(prefix.c_str(), nullptr, buf, &len) == S_OK && buf[0] != 0;
    ASSERT_EQ(ns->popContext(), S_OK);
    if (fast == 1) {
      ++answered;
      EXPECT_TRUE(bound) << U8(tag.View());
      EXPECT_EQ(uri.View(), std::u16string_view(buf)) << U8(tag.View());
      EXPECT_EQ(local.View(), colon == std::u16string::npos ? text : text.substr(colon + 1)) << U8(tag.View());
    } else {
      EXPECT_EQ(fast, -1) << U8(tag.View());
      // When the question is left open, neither output holds a string, so the caller has no
      // partial answer to use or free.
      EXPECT_FALSE(uri.Get());
      EXPECT_FALSE(local.Get());
      // Only what the scope does not bind is left to the manager.
      EXPECT_TRUE(!bound || prefix == u"xml") << U8(tag.View());
    }
  }
  // The 13 elements split into these 8, the two without the attribute, i and n, and the three left
  // to the manager: e, f and g.
  EXPECT_EQ(answered, 8);  // r, c, d, h, j, k, l (the default namespace), m
  // Plain pointers starting at null, so the checks at the end can see that the refused calls
  // stored nothing in them.
  BSTR uri = nullptr, local = nullptr;
  EXPECT_EQ(zv::xml::ElementQNameAttribute(nullptr, u"name", &uri, &local), -1);
  EXPECT_EQ(zv::xml::ElementQNameAttribute(doc.Get(), u"name", &uri, &local), -1);
  auto r = SelectOne(doc.Get(), u"/*");
  // A namespace declaration is not read as a QName value, though getAttribute would return it.
  EXPECT_EQ(zv::xml::ElementQNameAttribute(r.Get(), u"xmlns:a", &uri, &local), -1);
  EXPECT_EQ(zv::xml::ElementQNameAttributeIs(nullptr, u"name", u"urn:a", u"top"), -1);
  EXPECT_EQ(zv::xml::ElementQNameAttributeIs(r.Get(), u"xmlns:a", u"urn:a", u"top"), -1);
  EXPECT_FALSE(uri);
  EXPECT_FALSE(local);
}

// A QName-valued attribute whose value is held by several text nodes is
// read whole, as getAttribute reads it.
TEST_F(Xml, QNameAttributeOfSeveralTextNodesIsReadWhole) {
  auto doc = NewDoc();
  ASSERT_TRUE(LoadText(doc.Get(), u"<r xmlns:a='urn:a'><e/></r>"));
  ComPtr<IXMLDOMNode> node = SelectOne(doc.Get(), u"/r/e");
  ComPtr<IXMLDOMElement> e;
  ASSERT_EQ(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)), S_OK);
  ComPtr<IXMLDOMAttribute> attr, replaced;
  ASSERT_EQ(doc->createAttribute(Bstr(u"name"), &attr), S_OK);
  // Cut so that the prefix with its colon is in one node and the local part is spread over two.
  // Reading the first node alone gives an empty local part, and stopping after the second gives
  // "to", which the last check rules out.
  for (const char16_t* part : {u"a:", u"to", u"p"}) {
    ComPtr<IXMLDOMNode> text;
    ASSERT_EQ(doc->createNode(Variant::Int(NODE_TEXT), Bstr(u""), Bstr(u""), &text), S_OK);
    ASSERT_EQ(text->put_nodeValue(Variant::String(part)), S_OK);
    ASSERT_EQ(attr->appendChild(text.Get(), nullptr), S_OK);
  }
  // The attribute is attached after its text nodes were added, so the element receives it with all
  // three parts.
  ASSERT_EQ(e->setAttributeNode(attr.Get(), &replaced), S_OK);
  EXPECT_EQ(AttrOf(node.Get(), u"name"), u"a:top");
  Bstr uri, local;
  ASSERT_EQ(zv::xml::ElementQNameAttribute(e.Get(), u"name", uri.Out(), local.Out()), 1);
  EXPECT_EQ(uri.View(), u"urn:a");
  EXPECT_EQ(local.View(), u"top");
  EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", u"urn:a", u"top"), 1);
  EXPECT_EQ(zv::xml::ElementQNameAttributeIs(e.Get(), u"name", u"urn:a", u"to"), 0);
}

// The named-child search finds, in document order, the children whose
// namespace, local name and name attribute's local part match.
TEST_F(Xml, NamedChildrenFoundInPlace) {
  auto doc = NewDoc();
  // The text t sits between two elements so that the search has to step over a node of another
  // kind.
  ASSERT_TRUE(LoadText(doc.Get(), u"<p:r xmlns:p='urn:p' xmlns:k='urn:k'>"
                                  u"<p:F name='k:A'/><F name='k:A'/><p:F name='A'/><p:F p:name='k:A'/>"
                                  u"<p:G name='k:A'/><p:F name='q:B:A'/><p:F name='k:\u00C4'/>t<p:F name='k:A'/></p:r>"));
  auto root = Root(doc.Get());
  struct Case {
    std::u16string_view uri, local, nameLocal;
    std::vector<int> children;  // indexes among the root's element children
  };
  // For the first row, child 1 has no namespace, 3 has p:name instead of name, 4 is a G, and 5 and
  // 6 have other local parts, which leaves 0, 2 and 7. Child 2 shows that a value without a prefix
  // counts whole. In q:B:A the local part starts after the first colon, and q need not be
  // declared. Case matters, so "a" finds nothing.
  const Case cases[] = {
      {u"urn:p", u"F", u"A", {0, 2, 7}},
      {u"", u"F", u"A", {1}},
      {u"urn:p", u"G", u"A", {4}},
      {u"urn:p", u"F", u"B:A", {5}},
      {u"urn:p", u"F", u"\u00C4", {6}},
      {u"urn:p", u"F", u"a", {}},
      {u"urn:q", u"F", u"A", {}},
  };
  std::vector<ComPtr<IXMLDOMNode>> elements;
  ComPtr<IXMLDOMNode> child;
  root->get_firstChild(&child);
  while (child) {
    DOMNodeType type = NODE_INVALID;
    child->get_nodeType(&type);
    // Text nodes are skipped, so the positions in this list are the indexes used in the cases.
    if (type == NODE_ELEMENT) elements.push_back(child);
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(&next);
    child = std::move(next);
  }
  ASSERT_EQ(elements.size(), 8u);
  for (const Case& c : cases) {
    std::vector<int> found;
    ComPtr<IXMLDOMElement> at;
    // Each hit is passed back as the place to go on from, and a null one starts at the first
    // child. S_FALSE ends the walk. If a search returned its own starting point, this loop would
    // not end.
    for (;;) {
      ComPtr<IXMLDOMElement> next;
      const HRESULT hr = zv::xml::FindChildElementByNameLocal(root.Get(), at.Get(), c.uri, c.local, c.nameLocal, &next);
      if (hr == S_FALSE) break;
      ASSERT_EQ(hr, S_OK);
      ASSERT_TRUE(next);
      for (size_t i = 0; i < elements.size(); ++i) {
        ComPtr<IXMLDOMNode> asNode;
        // The result is an element pointer and the list has node pointers, so it is asked for the
        // same interface before the addresses are compared.
        next->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&asNode));
        if (asNode.Get() == elements[i].Get()) found.push_back(static_cast<int>(i));
      }
      at = std::move(next);
    }
    EXPECT_EQ(found, c.children) << U8(c.uri) << " " << U8(c.local) << " " << U8(c.nameLocal);
  }
  ComPtr<IXMLDOMElement> none;
  EXPECT_EQ(zv::xml::FindChildElementByNameLocal(nullptr, nullptr, u"urn:p", u"F", u"A", &none), E_NOINTERFACE);
  // A child of another parent is no place to go on from.
  ComPtr<IXMLDOMElement> other;
  ASSERT_EQ(root->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&other)), S_OK);
  // other is the root itself, which is not one of the root's children. That is E_INVALIDARG, while
  // the end of a search is S_FALSE.
  EXPECT_EQ(zv::xml::FindChildElementByNameLocal(root.Get(), other.Get(), u"urn:p", u"F", u"A", &none), E_INVALIDARG);
}

// The one-step calls write with the prefixes the scopes bind, and where a
// builder would have to declare something they decline and change nothing.
TEST_F(Xml, NamedCopiesAndElementsInOneStepOrNotAtAll) {
  auto source = NewDoc(), target = NewDoc();
  ASSERT_TRUE(LoadText(source.Get(), u"<f:r xmlns:f='urn:f' xmlns:k='urn:k' xmlns:i='urn:i' xmlns:s='urn:s'>"
                                     u"<f:F name='k:A' other='x'><f:O name='k:B'><f:V i:type='s:int'> 7 </f:V>"
                                     u"<f:P name='k:D'><f:V>d</f:V></f:P></f:O></f:F>"
                                     u"<f:F name='u:A' xmlns:u='urn:unbound'/></f:r>"));
  // Binds the four URIs of the source under other prefixes: f becomes a, k becomes b, i becomes c
  // and s becomes d. Any prefix copied over as plain text would be visible in the results.
  ASSERT_TRUE(LoadText(target.Get(), u"<a:t xmlns:a='urn:f' xmlns:b='urn:k' xmlns:c='urn:i' xmlns:d='urn:s'/>"));
  auto from = Root(source.Get()), to = Root(target.Get());
  // The rules name f:V as the element that carries a value and urn:i as the namespace of its type
  // attribute, and they limit how deep a copy may go. The test changes single fields and puts them
  // back, so that each later call differs from the first in one thing.
  zv::xml::NamedTreeCopy rules;
  rules.valueUri = "urn:f";
  rules.valueLocal = "V";
  rules.typeUri = "urn:i";
  rules.maxDepth = 8;
  // The n-th child, counted from zero over nodes of every kind. The result is empty if there are
  // too few children or the one found is not an element.
  auto child = [](IXMLDOMElement* e, int n) {
    ComPtr<IXMLDOMNode> c;
    EXPECT_EQ(e->get_firstChild(&c), S_OK);
    for (; n > 0 && c; --n) {
      ComPtr<IXMLDOMNode> next;
      c->get_nextSibling(&next);
      c = next;
    }
    ComPtr<IXMLDOMElement> out;
    if (c) c->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&out));
    return out;
  };
  auto xml = [](IXMLDOMNode* n) {
    Bstr b;
    EXPECT_EQ(n->get_xml(b.Out()), S_OK);
    return U8(b.View());
  };
  ComPtr<IXMLDOMElement> copy;
  ASSERT_EQ(zv::xml::CopyNamedElementTree(child(from.Get(), 0).Get(), to.Get(), target.Get(), rules, &copy), S_OK);
  ASSERT_TRUE(copy);
  // Prefixes are translated in names and also inside the values of name and type. The attribute
  // other is not carried over, and the blanks around 7 are gone.
  EXPECT_EQ(xml(copy.Get()), "<a:F name=\"b:A\"><a:O name=\"b:B\"><a:V c:type=\"d:int\">7</a:V>"
                             "<a:P name=\"b:D\"><a:V>d</a:V></a:P></a:O></a:F>");
  // Without the top's P children, which are checked all the same.
  rules.dropTopLocal = "P";
  // The f:O element becomes the top of the copy, so its own child f:P is the one left out. In the
  // first copy the same f:P was one level further down.
  ComPtr<IXMLDOMElement> option = child(child(from.Get(), 0).Get(), 0);
  ASSERT_EQ(zv::xml::CopyNamedElementTree(option.Get(), to.Get(), target.Get(), rules, &copy), S_OK);
  EXPECT_EQ(xml(copy.Get()), "<a:O name=\"b:B\"><a:V c:type=\"d:int\">7</a:V></a:O>");
  rules.dropTopLocal = {};
  // Declined: a name the target does not bind, a level too deep, a copy
  // within one document; nothing is added.
  const std::string before = xml(target.Get());
  // The second f:F has the name u:A, and the target has no prefix for the URI of u. The tree from
  // F to the inner V is four elements deep, so a limit of 2 refuses the next call.
  EXPECT_EQ(zv::xml::CopyNamedElementTree(child(from.Get(), 1).Get(), to.Get(), target.Get(), rules, &copy), S_FALSE);
  rules.maxDepth = 2;
  EXPECT_EQ(zv::xml::CopyNamedElementTree(child(from.Get(), 0).Get(), to.Get(), target.Get(), rules, &copy), S_FALSE);
  rules.maxDepth = 8;
  EXPECT_EQ(zv::xml::CopyNamedElementTree(child(from.Get(), 0).Get(), from.Get(), source.Get(), rules, &copy), S_FALSE);
  // copy held an element from the last good call, so its being empty shows that a declined call
  // hands nothing back.
  EXPECT_FALSE(copy);
  EXPECT_EQ(xml(target.Get()), before);
  EXPECT_EQ(zv::xml::CopyNamedElementTree(nullptr, to.Get(), target.Get(), rules, &copy), E_INVALIDARG);

  ComPtr<IXMLDOMElement> made;
  ASSERT_EQ(zv::xml::AppendNamedElement(to.Get(), target.Get(), "urn:f", "E", "urn:k", "N", &made), S_OK);
  EXPECT_EQ(xml(made.Get()), "<a:E name=\"b:N\"/>");
  // An empty URI for the name means no name attribute at all, and the local part N is then not
  // used.
  ASSERT_EQ(zv::xml::AppendNamedElement(to.Get(), target.Get(), "urn:f", "E", "", "N", &made), S_OK);
  EXPECT_EQ(xml(made.Get()), "<a:E/>");
  const std::string built = xml(target.Get());
  // In turn: no prefix for the element's URI, none for the name's URI, a local name that is not
  // valid XML, and a document that the parent does not belong to. These are S_FALSE, so the caller
  // can build the element the longer way.
  EXPECT_EQ(zv::xml::AppendNamedElement(to.Get(), target.Get(), "urn:x", "E", "urn:k", "N", &made), S_FALSE);
  EXPECT_EQ(zv::xml::AppendNamedElement(to.Get(), target.Get(), "urn:f", "E", "urn:x", "N", &made), S_FALSE);
  EXPECT_EQ(zv::xml::AppendNamedElement(to.Get(), target.Get(), "urn:f", "1E", "urn:k", "N", &made), S_FALSE);
  EXPECT_EQ(zv::xml::AppendNamedElement(to.Get(), source.Get(), "urn:f", "E", "urn:k", "N", &made), S_FALSE);
  EXPECT_FALSE(made);
  EXPECT_EQ(xml(target.Get()), built);
}

namespace {

// A deep clone of a document node is a document again, here asked for its wider interface. An
// empty result is returned if the clone failed, and callers assert on it.
ComPtr<IXMLDOMDocument2> CloneOf(IXMLDOMDocument2* d) {
  ComPtr<IXMLDOMNode> node;
  EXPECT_EQ(d->cloneNode(VARIANT_TRUE, &node), S_OK);
  ComPtr<IXMLDOMDocument2> copy;
  if (node) {
    EXPECT_EQ(node->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&copy)), S_OK);
  }
  return copy;
}

// Empty when nothing matches and also when the match is no element, an attribute for instance.
ComPtr<IXMLDOMElement> ElementAt(IXMLDOMNode* n, std::u16string_view q) {
  ComPtr<IXMLDOMElement> e;
  ComPtr<IXMLDOMNode> node = SelectOne(n, q);
  if (node) node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e));
  return e;
}

}  // namespace

// A changed copy is brought back to its source in place: whatever was
// changed below the root, it then saves and searches as the source does,
// and it can be changed and brought back again.
TEST_F(Xml, RestoredCopyEqualsItsSourceAgain) {
  auto source = NewDoc();
  ASSERT_TRUE(LoadText(source.Get(), u"<?xml version='1.0'?><f:r xmlns:f='urn:f' xmlns:k='urn:k' xmlns:i='urn:i' a='1'>"
                                     u"<f:F name='k:A'><f:O name='k:B'><f:V i:type='k:int'>7</f:V></f:O></f:F>"
                                     u"<f:F name='k:C' xmlns:m='urn:m'><m:X/><!--c--><f:O name='k:D'/></f:F>"
                                     u"<f:G>text &amp; more</f:G></f:r>"));
  // The selection namespaces belong to what RestoreCopy brings back. The searches in the loop
  // depend on them, above all after the last case, which points f at another URI.
  ASSERT_EQ(source->setProperty(Bstr(u"SelectionNamespaces"), Variant::String(u"xmlns:f='urn:f'")), S_OK);
  const std::u16string want = XmlOf(source.Get());
  struct Case {
    const char* what;
    // Any node pointers a change needs are locals of the function, so they are released before
    // RestoreCopy is called. It declines while a node of the copy is still held.
    std::function<void(IXMLDOMDocument2*)> change;
  };
  const Case cases[] = {
      {"nothing", [](IXMLDOMDocument2*) {}},
      {"an attribute set deep down",
       [](IXMLDOMDocument2* d) {
         EXPECT_EQ(ElementAt(d, u"//f:O[@name='k:B']")->setAttribute(Bstr(u"constrained"), Variant::String(u"x")),
                   S_OK);
       }},
      {"a text changed",
       [](IXMLDOMDocument2* d) { EXPECT_EQ(ElementAt(d, u"//f:V")->put_text(Bstr(u"8")), S_OK); }},
      {"an element with a namespace of its own added",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> made, added;
         EXPECT_EQ(d->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"n:Y"), Bstr(u"urn:new"), &made), S_OK);
         EXPECT_EQ(ElementAt(d, u"//f:F[@name='k:C']")->appendChild(made.Get(), &added), S_OK);
       }},
      {"a child of the root removed",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> gone;
         EXPECT_EQ(Root(d)->removeChild(ElementAt(d, u"/f:r/f:F").Get(), &gone), S_OK);
       }},
      {"a child of the root moved to the end and one added",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> moved, made, added;
         EXPECT_EQ(Root(d)->appendChild(ElementAt(d, u"/f:r/f:F").Get(), &moved), S_OK);
         EXPECT_EQ(d->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"f:H"), Bstr(u"urn:f"), &made), S_OK);
         EXPECT_EQ(Root(d)->appendChild(made.Get(), &added), S_OK);
       }},
      {"the selection namespaces",
       [](IXMLDOMDocument2* d) {
         EXPECT_EQ(d->setProperty(Bstr(u"SelectionNamespaces"), Variant::String(u"xmlns:f='urn:other'")), S_OK);
       }},
  };
  // One copy goes through all the cases in turn, so each change is made to a tree that has been
  // restored before, and an incomplete repair would also upset the cases after it.
  ComPtr<IXMLDOMDocument2> copy = CloneOf(source.Get());
  ASSERT_TRUE(copy);
  for (const Case& c : cases) {
    c.change(copy.Get());
    ASSERT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK) << c.what;
    EXPECT_EQ(XmlOf(copy.Get()), want) << c.what;
    // The serialised text would look right even if searches still used old data, so the nodes are
    // also found by path. The pointer is a temporary, released at the end of the statement, and
    // does not hold up the next restore.
    EXPECT_EQ(TextOf(SelectOne(copy.Get(), u"/f:r/f:F/f:O/f:V").Get()), u"7") << c.what;
    EXPECT_EQ(TextOf(SelectOne(copy.Get(), u"/f:r/f:G").Get()), u"text & more") << c.what;
  }
  // The source itself is never touched.
  EXPECT_EQ(XmlOf(source.Get()), want);
}

// Once brought back, a copy is compared again only below the root's
// children it was changed under: every way of changing a node must count,
// however deep the node and whichever object it is changed through, and a
// source changed since (or a copy of a copy brought back) is compared whole.
TEST_F(Xml, RestoredCopyNoticesEveryKindOfChange) {
  auto source = NewDoc();
  // Three children under the root, each with its own kinds of content, so that a change can be
  // placed under one of them or moved between two.
  ASSERT_TRUE(LoadText(source.Get(), u"<f:r xmlns:f='urn:f' xmlns:k='urn:k' xmlns:i='urn:i'>"
                                     u"<f:A><f:O name='k:B' x='1'><f:V i:type='k:int'>7</f:V><!--c--></f:O></f:A>"
                                     u"<f:C xmlns:m='urn:m'><f:D>one</f:D><?p data?></f:C>"
                                     u"<f:E><f:W xml:space='preserve'>ab</f:W></f:E></f:r>"));
  ASSERT_EQ(source->setProperty(Bstr(u"SelectionNamespaces"), Variant::String(u"xmlns:f='urn:f'")), S_OK);
  const std::u16string want = XmlOf(source.Get());
  // Returns an empty pointer, with a failure recorded, if the path leads to something that is not
  // a text node.
  auto text = [](IXMLDOMDocument2* d, std::u16string_view q) {
    ComPtr<IXMLDOMText> t;
    ComPtr<IXMLDOMNode> n = SelectOne(d, q);
    if (n) n->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(&t));
    EXPECT_TRUE(t) << "no text at the path";
    return t;
  };
  // Same form as in the test before: the change releases its pointers when it returns, which
  // RestoreCopy needs.
  struct Case {
    const char* what;
    std::function<void(IXMLDOMDocument2*)> change;
  };
  const Case cases[] = {
      {"setAttribute, new",
       [](IXMLDOMDocument2* d) {
         EXPECT_EQ(ElementAt(d, u"//f:V")->setAttribute(Bstr(u"y"), Variant::String(u"2")), S_OK);
       }},
      {"setAttribute, replaced",
       [](IXMLDOMDocument2* d) {
         EXPECT_EQ(ElementAt(d, u"//f:O")->setAttribute(Bstr(u"x"), Variant::String(u"9")), S_OK);
       }},
      {"removeAttribute",
       [](IXMLDOMDocument2* d) { EXPECT_EQ(ElementAt(d, u"//f:O")->removeAttribute(Bstr(u"x")), S_OK); }},
      {"a declaration added, changed and removed",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMElement> e = ElementAt(d, u"//f:D");
         EXPECT_EQ(e->setAttribute(Bstr(u"xmlns:z"), Variant::String(u"urn:z")), S_OK);
         // Nothing uses the prefix m, so its declaration can be given another URI here, and the
         // next case can remove it.
         EXPECT_EQ(ElementAt(d, u"//f:C")->setAttribute(Bstr(u"xmlns:m"), Variant::String(u"urn:other")), S_OK);
       }},
      {"a declaration removed",
       [](IXMLDOMDocument2* d) { EXPECT_EQ(ElementAt(d, u"//f:C")->removeAttribute(Bstr(u"xmlns:m")), S_OK); }},
      {"setAttributeNode",
       [](IXMLDOMDocument2* d) {
         // The new attribute has the name of the existing x and no value, so attaching it replaces
         // x='1' by an empty one.
         ComPtr<IXMLDOMAttribute> a, replaced;
         EXPECT_EQ(d->createAttribute(Bstr(u"x"), &a), S_OK);
         EXPECT_EQ(ElementAt(d, u"//f:O")->setAttributeNode(a.Get(), &replaced), S_OK);
       }},
      {"removeAttributeNode",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMAttribute> removed, old;
         EXPECT_EQ(ElementAt(d, u"//f:V")->getAttributeNode(Bstr(u"i:type"), &old), S_OK);
         ASSERT_TRUE(old);
         EXPECT_EQ(ElementAt(d, u"//f:V")->removeAttributeNode(old.Get(), &removed), S_OK);
       }},
      {"the attribute map",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNamedNodeMap> map;
         ComPtr<IXMLDOMNode> gone;
         // The change goes through the map and not through the element, and it still has to count
         // as a change of the element.
         EXPECT_EQ(ElementAt(d, u"//f:O")->get_attributes(&map), S_OK);
         EXPECT_EQ(map->removeNamedItem(Bstr(u"name"), &gone), S_OK);
       }},
      {"an attribute's value",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMAttribute> a;
         EXPECT_EQ(ElementAt(d, u"//f:O")->getAttributeNode(Bstr(u"x"), &a), S_OK);
         ASSERT_TRUE(a);
         EXPECT_EQ(a->put_value(Variant::String(u"3")), S_OK);
       }},
      {"an element's text", [](IXMLDOMDocument2* d) { EXPECT_EQ(ElementAt(d, u"//f:D")->put_text(Bstr(u"two")), S_OK); }},
      {"a text node's value",
       [&](IXMLDOMDocument2* d) { EXPECT_EQ(text(d, u"//f:D/text()")->put_nodeValue(Variant::String(u"x")), S_OK); }},
      {"a text node's data, each way",
       [&](IXMLDOMDocument2* d) {
         // Step by step the value goes from 7 to 71, 271, 21 and 31. The end value differs from
         // the start, which the loop below asserts for every case.
         ComPtr<IXMLDOMText> t = text(d, u"//f:V/text()");
         EXPECT_EQ(t->appendData(Bstr(u"1")), S_OK);
         EXPECT_EQ(t->insertData(0, Bstr(u"2")), S_OK);
         EXPECT_EQ(t->deleteData(1, 1), S_OK);
         EXPECT_EQ(t->replaceData(0, 1, Bstr(u"3")), S_OK);
       }},
      {"put_data", [&](IXMLDOMDocument2* d) { EXPECT_EQ(text(d, u"//f:W/text()")->put_data(Bstr(u"b")), S_OK); }},
      {"a comment's and an instruction's data",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> c = SelectOne(d, u"//comment()"), pi = SelectOne(d, u"//processing-instruction()");
         ASSERT_TRUE(c && pi);
         EXPECT_EQ(c->put_nodeValue(Variant::String(u"d")), S_OK);
         EXPECT_EQ(pi->put_text(Bstr(u"other")), S_OK);
       }},
      {"splitText, then normalize",
       [&](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMText> tail;
         // Splitting "ab" leaves two text nodes that serialise just as one does, so the copy
         // differs from its source here in a way the XML text does not show.
         EXPECT_EQ(text(d, u"//f:W/text()")->splitText(1, &tail), S_OK);
         EXPECT_EQ(text(d, u"//f:D/text()")->splitText(1, &tail), S_OK);
         ComPtr<IXMLDOMElement> e = ElementAt(d, u"//f:D");
         // tail still points to the second half of the split text, which normalize is about to
         // join to the first. It is let go beforehand.
         tail.Reset();
         EXPECT_EQ(e->normalize(), S_OK);
         // normalize has put "one" together again, and the split in f:W does not show in the XML.
         // Emptying the element makes the difference that the check after the change looks for.
         EXPECT_EQ(e->put_text(Bstr(u"")), S_OK);
       }},
      {"a node moved from one child of the root to another",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> moved;
         // Touches two children of the root at once: f:C loses the node and f:E gains it.
         // Restoring one of them alone would leave the node missing or doubled.
         EXPECT_EQ(ElementAt(d, u"//f:E")->appendChild(ElementAt(d, u"//f:D").Get(), &moved), S_OK);
       }},
      {"insertBefore, replaceChild and removeChild deep down",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMNode> made, other, out;
         EXPECT_EQ(d->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"f:N"), Bstr(u"urn:f"), &made), S_OK);
         EXPECT_EQ(d->createNode(Variant::Int(NODE_ELEMENT), Bstr(u"f:M"), Bstr(u"urn:f"), &other), S_OK);
         ComPtr<IXMLDOMElement> o = ElementAt(d, u"//f:O"), v = ElementAt(d, u"//f:V");
         VARIANT ref;
         // A plain VARIANT that borrows v's pointer without adding a reference. It is not cleared
         // afterwards, so v keeps its own reference and has to live until the call is done.
         VariantInit(&ref);
         ref.vt = VT_UNKNOWN;
         ref.punkVal = v.Get();
         EXPECT_EQ(o->insertBefore(made.Get(), ref, &out), S_OK);
         EXPECT_EQ(o->replaceChild(other.Get(), made.Get(), &out), S_OK);
         EXPECT_EQ(ElementAt(d, u"//f:C")->removeChild(SelectOne(d, u"//f:C/processing-instruction()").Get(), &out),
                   S_OK);
       }},
      {"the builder's appends and copies",
       [](IXMLDOMDocument2* d) {
         ComPtr<IXMLDOMElement> made;
         // The parent of f:V, which is f:O. The two functions write to the tree without going
         // through the DOM calls used above, so they have to report their changes too.
         ComPtr<IXMLDOMElement> parent = ElementAt(d, u"//f:V/..");
         EXPECT_EQ(zv::xml::AppendNamedElement(parent.Get(), d, "urn:f", "P", "urn:k", "Q", &made), S_OK);
         EXPECT_EQ(zv::xml::AppendTextElement(ElementAt(d, u"//f:D").Get(), d, "urn:f", "T",
                                              zv::xml::TypedText{"urn:i", "type", "urn:k", "int", "5"}, &made),
                   S_OK);
       }},
  };
  ComPtr<IXMLDOMDocument2> copy = CloneOf(source.Get());
  ASSERT_TRUE(copy);
  for (const Case& c : cases) {
    // Brought back first, so that only the change that follows is new.
    ASSERT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK) << c.what;
    c.change(copy.Get());
    // Shows that the change took effect. Without this, a case that did nothing would pass without
    // testing anything.
    ASSERT_NE(XmlOf(copy.Get()), want) << c.what;
    ASSERT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK) << c.what;
    EXPECT_EQ(XmlOf(copy.Get()), want) << c.what;
  }

  // The source changed after the copy was brought back: the copy follows it.
  ASSERT_EQ(ElementAt(source.Get(), u"//f:V")->put_text(Bstr(u"8")), S_OK);
  // Nothing was changed in the copy since the last restore, so it is the source's change alone
  // that has to be noticed.
  ASSERT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK);
  EXPECT_EQ(XmlOf(copy.Get()), XmlOf(source.Get()));
  // A copy of the copy, brought back to the copy after the copy itself was
  // brought back to a changed source.
  ComPtr<IXMLDOMDocument2> second = CloneOf(copy.Get());
  ASSERT_TRUE(second);
  // second now counts as equal to copy. copy is then rewritten by its own restore and not by a
  // direct edit, and the next restore of second has to see that as a change of its source.
  ASSERT_EQ(zv::xml::RestoreCopy(second.Get(), copy.Get()), S_OK);
  ASSERT_EQ(ElementAt(source.Get(), u"//f:D")->put_text(Bstr(u"three")), S_OK);
  ASSERT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK);
  ASSERT_EQ(zv::xml::RestoreCopy(second.Get(), copy.Get()), S_OK);
  EXPECT_EQ(XmlOf(second.Get()), XmlOf(source.Get()));
}

// What cannot be brought back in place is left to the caller: it drops the
// copy and makes a new one.
TEST_F(Xml, RestoreCopyDeclinesWhatItCannotMendInPlace) {
  auto source = NewDoc(), other = NewDoc();
  ASSERT_TRUE(LoadText(source.Get(), u"<r xmlns:k='urn:k' a='1'><F/><G/></r>"));
  ASSERT_TRUE(LoadText(other.Get(), u"<s/>"));
  ComPtr<IXMLDOMDocument2> copy = CloneOf(source.Get());
  ASSERT_TRUE(copy);
  {
    // A node someone holds.
    ComPtr<IXMLDOMElement> held = ElementAt(copy.Get(), u"/r/F");
    // While held points into the copy, the node can't be replaced or dropped without the holder
    // noticing, so the restore is declined. The block ends the hold before the next step.
    ASSERT_TRUE(held);
    EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_FALSE);
  }
  {
    // Another reference to the document.
    ComPtr<IXMLDOMDocument2> second = copy;
    // A second smart pointer to the same document counts as another holder, even though it touches
    // nothing.
    EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_FALSE);
  }
  // With both holders gone the same call works, so the two refusals came from the holders and left
  // the copy fit to be restored.
  EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_OK);
  // The root's own attributes and declarations, another root.
  EXPECT_EQ(Root(copy.Get())->setAttribute(Bstr(u"a"), Variant::String(u"2")), S_OK);
  // Repairs are made below the root, so a changed attribute on the root itself is declined, as is
  // a source with a differently named root. S_FALSE tells the caller to make a new copy, while
  // E_INVALIDARG below marks a call that can't make sense: a document restored from itself, or no
  // document.
  EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), source.Get()), S_FALSE);
  EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), other.Get()), S_FALSE);
  EXPECT_EQ(zv::xml::RestoreCopy(copy.Get(), copy.Get()), E_INVALIDARG);
  EXPECT_EQ(zv::xml::RestoreCopy(nullptr, source.Get()), E_INVALIDARG);
}
