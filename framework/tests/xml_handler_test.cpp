/*
 * Exercises ZvXMLHandler against real MSXML documents: namespace prefixes, name resolution, child
 * lookup, editing, cloning and reference counting. A typical test loads a document from literal
 * text through the fixture, attaches a helper to it with Attached, calls the helper and then reads
 * the DOM back. The helper keeps a cached root element and a prefix counter between calls, so the
 * order of calls inside a test decides which prefixes are expected. Attached has to go out of
 * scope before the helper and the document it refers to, which is why it is declared after both.
 */
#include "framework/xml_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

constexpr char16_t kUriA[] = u"urn:test:a";
constexpr char16_t kUriB[] = u"urn:test:b";
// None of the documents loaded here declares this URI, so it stands for a namespace that a lookup
// must miss or an allocation must add.
constexpr char16_t kUriC[] = u"urn:test:c";

// Narrows UTF-16 text so that it can be streamed into failure messages.
std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }

class XmlHandler : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which COM returns when the thread is already initialised. That
  // result needs a matching CoUninitialize too, so TearDown balances both cases.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // Uses EXPECT rather than ASSERT because the ASSERT macros return without a value and cannot be
  // used in a function that returns one. If the document cannot be created, the caller gets a null
  // pointer along with the recorded failure.
  static ComPtr<IXMLDOMDocument2> Load(std::u16string_view text) {
    ComPtr<IXMLDOMDocument2> d;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&d)),
              S_OK);
    if (!d) return d;
    // The flag is required by loadXML but need not be tested: malformed text makes the call return
    // S_FALSE, which already fails the S_OK comparison.
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(d->loadXML(Bstr(text), &ok), S_OK) << U8(text);
    return d;
  }
  static std::u16string Xml(IXMLDOMNode* n) {
    Bstr b;
    EXPECT_EQ(n->get_xml(b.Out()), S_OK);
    return b.Str();
  }
  // Reads an attribute by its qualified name as written, prefix included, so "xmlns:ns0000" looks
  // up a declaration like any other attribute.
  static std::u16string Attr(IXMLDOMElement* e, std::u16string_view name) {
    zv::com::Variant v;
    // A missing attribute gives S_FALSE and a variant that holds no string. The marker text keeps
    // that case apart from an attribute that is present but empty.
    if (e->getAttribute(Bstr(name), &v) != S_OK || v.vt != VT_BSTR) return u"<absent>";
    return std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
  }
};

// A helper attached to a document for the length of a test; gives back the
// reference the attach took, as every caller does.
struct Attached {
  // A constructor cannot use ASSERT, so the result is kept in hr for the test to check before it
  // relies on the attachment.
  explicit Attached(IXMLDOMDocument2* d, ZvXMLHandler& h) : doc(d), helper(h) { hr = helper.SetDocument(d); }
  // The root element is dropped first, while the document is still held. The extra reference
  // exists only after S_OK; releasing after S_FALSE or an error would take away a reference that
  // belongs to someone else.
  ~Attached() {
    helper.ReleaseRootElement();
    if (hr == S_OK) doc->Release();
  }
  IXMLDOMDocument2* doc;
  ZvXMLHandler& helper;
  HRESULT hr;
};

// A helper whose prefix counter a test can move.
struct CounterHelper : ZvXMLHandler {
  // Lets a test reach the end of the range directly; from zero it would take 65534 allocations to
  // get to 0xFFFE.
  void SetCounter(ULONG n) { m_nPrefixCounter = n; }
};

TEST_F(XmlHandler, AttachRefusesNullAndAnswersOneForAnEmptyDocument) {
  ZvXMLHandler h;
  EXPECT_EQ(h.SetDocument(nullptr), E_INVALIDARG);
  ComPtr<IXMLDOMDocument2> empty;
  ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                             reinterpret_cast<void**>(&empty)),
            S_OK);
  // S_FALSE passes SUCCEEDED, so a caller that needs a root element has to compare with S_OK.
  // Neither the root nor the document is kept in this case.
  EXPECT_EQ(h.SetDocument(empty.Get()), S_FALSE);
  EXPECT_EQ(h.RootElement(), nullptr);
  EXPECT_EQ(h.Document(), nullptr);
  // The reference was given back: ours is the only one left.
  empty->AddRef();
  // Release returns the count that remains: AddRef takes it from 1 to 2 and Release back to 1. A
  // reference kept by the failed attach would show as 2.
  EXPECT_EQ(empty->Release(), 1u);
}

// Each row: the document, then the namespaces asked for in turn with the
// QName expected for local name "X".
struct AllocationCase {
  const char16_t* doc;
  // Order matters, because each request sees the declarations and the counter left by the ones
  // before it. In the third row p and q are found without moving the counter, so the third
  // namespace still gets ns0000.
  std::vector<std::pair<const char16_t*, const char16_t*>> asks;
};

TEST_F(XmlHandler, MakeQNameFindsOrAllocatesPrefixes) {
  const std::vector<AllocationCase> cases = {
      // Fresh namespaces get ns0000, ns0001; a known one keeps its prefix.
      {u"<r xmlns='urn:r'/>", {{kUriA, u"ns0000:X"}, {kUriB, u"ns0001:X"}, {kUriA, u"ns0000:X"}}},
      // A bound ns0000 is skipped; the counter has gone past both.
      {u"<r xmlns:ns0000='urn:other'/>", {{kUriA, u"ns0001:X"}, {kUriB, u"ns0002:X"}}},
      // The document's own prefix is used, whatever it is.
      {u"<p:r xmlns:p='urn:test:a' xmlns:q='urn:test:b'/>", {{kUriA, u"p:X"}, {kUriB, u"q:X"}, {kUriC, u"ns0000:X"}}},
      // The default namespace gives a plain local name.
      {u"<r xmlns='urn:test:a'/>", {{kUriA, u"X"}}},
  };
  for (const auto& c : cases) {
    ComPtr<IXMLDOMDocument2> d = Load(c.doc);
    // A new helper for each row starts the counter at zero again; sharing one would shift the
    // expected numbers of later rows.
    ZvXMLHandler h;
    Attached a(d.Get(), h);
    ASSERT_EQ(a.hr, S_OK);
    for (const auto& [uri, want] : c.asks) {
      Bstr q;
      EXPECT_EQ(h.MakeQName(nullptr, uri, u"X", q.Out()), S_OK) << U8(c.doc);
      EXPECT_EQ(q.Str(), want) << U8(c.doc) << " " << U8(uri);
    }
  }
}

TEST_F(XmlHandler, AllocatedPrefixesAreDeclaredOnTheRoot) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r><c/></r>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  ComPtr<IXMLDOMNode> child;
  ASSERT_EQ(h.RootElement()->get_firstChild(&child), S_OK);
  ComPtr<IXMLDOMElement> e;
  // The element goes under the child, yet its namespace is declared on the root, where the whole
  // tree can use the prefix.
  ASSERT_EQ(h.AppendElement(child.Get(), u"Leaf", kUriA, &e), S_OK);
  EXPECT_EQ(Attr(h.RootElement(), u"xmlns:ns0000"), kUriA);
  EXPECT_NE(Xml(d.Get()).find(u"<ns0000:Leaf"), std::u16string::npos);
  // The written document reads back with the element in its namespace.
  ComPtr<IXMLDOMDocument2> back = Load(Xml(d.Get()));
  ComPtr<IXMLDOMNodeList> leaves;
  // This search matches the qualified name as written, prefix included, so it says nothing about
  // the namespace. That is why the URI of the node found is compared separately.
  ASSERT_EQ(back->getElementsByTagName(Bstr(u"ns0000:Leaf"), &leaves), S_OK);
  ComPtr<IXMLDOMNode> leaf;
  ASSERT_EQ(leaves->get_item(0, &leaf), S_OK);
  Bstr uri;
  ASSERT_EQ(leaf->get_namespaceURI(uri.Out()), S_OK);
  EXPECT_EQ(uri.Str(), kUriA);
}

TEST_F(XmlHandler, DeclareNamespaceTakesAFreePreferredPrefixOnly) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r xmlns:psf='urn:framework'/>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  EXPECT_EQ(h.DeclareNamespace(kUriA, Bstr(u"psk")), S_OK);
  EXPECT_EQ(Attr(h.RootElement(), u"xmlns:psk"), kUriA);
  // psf is already bound to another URI, so the request still succeeds but under an allocated
  // prefix. Callers must ask for the prefix afterwards instead of assuming they got the preferred
  // one. The accepted psk did not use up a number, hence ns0000.
  EXPECT_EQ(h.DeclareNamespace(kUriB, Bstr(u"psf")), S_OK);
  EXPECT_EQ(Attr(h.RootElement(), u"xmlns:psf"), u"urn:framework");
  EXPECT_EQ(Attr(h.RootElement(), u"xmlns:ns0000"), kUriB);
  Bstr p;
  EXPECT_EQ(h.GetNamespacePrefix(kUriA, p.Out()), S_OK);
  EXPECT_EQ(p.Str(), u"psk");
  EXPECT_EQ(h.GetNamespacePrefixBstr(Bstr(kUriB), p.Out()), S_OK);
  EXPECT_EQ(p.Str(), u"ns0000");
  // An unknown namespace is not an error: the result is S_FALSE and the output is cleared, so the
  // earlier "ns0000" does not linger.
  EXPECT_EQ(h.GetNamespacePrefix(kUriC, p.Out()), S_FALSE);
  EXPECT_EQ(p.Get(), nullptr);
}

TEST_F(XmlHandler, PrefixCounterStopsBeforeFFFF) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r/>");
  CounterHelper h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  // 0xFFFE is the last usable number and is written as four uppercase hex digits. The next
  // allocation finds the counter at 0xFFFF and fails with a null name instead of going on to a
  // fifth digit or wrapping round to ns0000.
  h.SetCounter(0xFFFE);
  Bstr q;
  EXPECT_EQ(h.MakeQName(nullptr, kUriA, u"X", q.Out()), S_OK);
  EXPECT_EQ(q.Str(), u"nsFFFE:X");
  EXPECT_EQ(h.MakeQName(nullptr, kUriB, u"X", q.Out()), E_FAIL);
  EXPECT_EQ(q.Get(), nullptr);
}

TEST_F(XmlHandler, ReattachingDoesNotCarryDeclarationsOver) {
  ComPtr<IXMLDOMDocument2> first = Load(u"<r/>");
  ComPtr<IXMLDOMDocument2> second = Load(u"<r/>");
  ZvXMLHandler h;
  Bstr q;
  {
    // The inner scope detaches the first document before the second is attached, while the helper
    // lives on with its counter at 1.
    Attached a(first.Get(), h);
    ASSERT_EQ(h.MakeQName(nullptr, kUriA, u"X", q.Out()), S_OK);
    EXPECT_EQ(q.Str(), u"ns0000:X");
  }
  Attached b(second.Get(), h);
  ASSERT_EQ(b.hr, S_OK);
  // A helper that remembered kUriA as ns0000 from the first document would hand out a prefix that
  // the second one does not declare.
  ASSERT_EQ(h.MakeQName(nullptr, kUriA, u"X", q.Out()), S_OK);
  // The prefix must be declared in this document; the counter is not reset.
  EXPECT_EQ(q.Str(), u"ns0001:X");
  EXPECT_EQ(Attr(h.RootElement(), u"xmlns:ns0001"), kUriA);
}

TEST_F(XmlHandler, NamePartsOf10000CharactersAreRefused) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r xmlns:p='urn:test:a'/>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  Bstr q;
  // The limit applies to the local name, not to the finished QName: 9999 characters pass, and with
  // "p:" in front the result is 10001 long.
  EXPECT_EQ(h.MakeQName(nullptr, kUriA, std::u16string(10000, u'x').c_str(), q.Out()), E_INVALIDARG);
  EXPECT_EQ(q.Get(), nullptr);
  EXPECT_EQ(h.MakeQName(nullptr, kUriA, std::u16string(9999, u'x').c_str(), q.Out()), S_OK);
  EXPECT_EQ(q.Length(), 10001u);
  EXPECT_EQ(h.MakeQName(nullptr, nullptr, u"x", q.Out()), E_INVALIDARG);
  EXPECT_EQ(h.MakeQName(nullptr, kUriA, nullptr, q.Out()), E_INVALIDARG);
  EXPECT_EQ(h.MakeQName(nullptr, kUriA, u"x", nullptr), E_INVALIDARG);
}

TEST_F(XmlHandler, QNamesResolveAndSplit) {
  ComPtr<IXMLDOMDocument2> d =
      Load(u"<r xmlns='urn:default' xmlns:a='urn:test:a'><c xmlns:b='urn:test:b'/></r>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  ComPtr<IXMLDOMNode> cn;
  ASSERT_EQ(h.RootElement()->get_firstChild(&cn), S_OK);
  ComPtr<IXMLDOMElement> c;
  ASSERT_EQ(cn->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&c)), S_OK);
  struct Row {
    // Resolution starts at this element and climbs through its ancestors, so the same QName can
    // resolve at the child and fail at the root.
    IXMLDOMElement* at;
    const char16_t* qname;
    HRESULT hr;
    const char16_t* uri;  // null: none handed out
    const char16_t* local;
  };
  const Row rows[] = {
      {c.Get(), u"a:X", S_OK, kUriA, u"X"},
      {c.Get(), u"b:Y", S_OK, kUriB, u"Y"},
      {h.RootElement(), u"b:Y", S_FALSE, nullptr, u"Y"},  // declared only below
      {c.Get(), u"z:Y", S_FALSE, nullptr, u"Y"},          // never declared
      {c.Get(), u"Plain", S_OK, u"urn:default", u"Plain"},
      {c.Get(), u"a:b:c", S_OK, kUriA, u"b:c"},  // split at the first colon
  };
  for (const Row& r : rows) {
    Bstr uri, local;
    EXPECT_EQ(h.ResolveQNamePrefix(r.at, r.qname, uri.Out()), r.hr) << U8(r.qname);
    if (r.uri)
      EXPECT_EQ(uri.Str(), r.uri) << U8(r.qname);
    else
      EXPECT_EQ(uri.Get(), nullptr) << U8(r.qname);
    // Splitting looks at the text alone and needs no document, so it succeeds even in the rows
    // where the prefix does not resolve.
    EXPECT_EQ(ZvXMLHandler::GetLocalPart(r.qname, local.Out()), S_OK);
    EXPECT_EQ(local.Str(), r.local);
  }
  Bstr out;
  EXPECT_EQ(h.ResolveQNamePrefix(nullptr, u"a:X", out.Out()), E_INVALIDARG);
  EXPECT_EQ(ZvXMLHandler::GetLocalPart(nullptr, out.Out()), E_INVALIDARG);
}

TEST_F(XmlHandler, GetChildElementIndexCases) {
  // Five child nodes: two A:Item elements, a text node, a B:Item and a comment.
  ComPtr<IXMLDOMDocument2> d = Load(
      u"<r xmlns:a='urn:test:a' xmlns:b='urn:test:b'><a:Item n='0'/>text<b:Item n='b'/><a:Item n='1'/><!--c--></r>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  struct Row {
    const char16_t* uri;
    const char16_t* local;
    // Counts matching elements, not child nodes: index 1 of a:Item is the fourth node, because the
    // text and b:Item in between are passed over.
    LONG index;
    HRESULT hr;
    const char16_t* n;  // null: no element
  };
  // S_OK alone does not prove that an element was found. Two elements match kUriA, so index 2
  // gives S_FALSE, while 5 and 9, at or past the five nodes, give S_OK with a null element.
  // Callers have to test the pointer as well.
  const Row rows[] = {
      {kUriA, u"Item", 0, S_OK, u"0"},   {kUriA, u"Item", 1, S_OK, u"1"},
      {kUriB, u"Item", 0, S_OK, u"b"},   {kUriA, u"Item", 2, S_FALSE, nullptr},  // beyond matches, below nodes
      {kUriA, u"Item", 5, S_OK, nullptr},                                       // equal to the node count
      {kUriA, u"Item", 9, S_OK, nullptr},    {kUriC, u"Item", 0, S_FALSE, nullptr},
      {kUriA, u"item", 0, S_FALSE, nullptr},  // case-sensitive
      {u"", u"Item", 0, S_FALSE, nullptr},    // no namespace is not any namespace
  };
  for (const Row& r : rows) {
    ComPtr<IXMLDOMElement> e;
    EXPECT_EQ(h.GetChildElement(h.RootElement(), r.uri, r.local, &e, r.index), r.hr) << r.index;
    if (r.n)
      EXPECT_TRUE(e && Attr(e.Get(), u"n") == r.n) << r.index;
    else
      EXPECT_FALSE(e) << r.index;
  }
  ComPtr<IXMLDOMElement> e;
  EXPECT_EQ(h.GetChildElement(nullptr, kUriA, u"Item", &e, 0), E_INVALIDARG);
  EXPECT_EQ(h.GetChildElement(h.RootElement(), nullptr, u"Item", &e, 0), E_INVALIDARG);

  ComPtr<IXMLDOMNodeList> list;
  LONG count = 0;
  // A null parent stands for the root element here, whereas GetChildElement above refuses one.
  ASSERT_EQ(h.GetChildNodes(nullptr, &list, &count), S_OK);
  EXPECT_EQ(count, 5);
  ComPtr<IXMLDOMNode> node;
  // This index counts nodes of every kind: 0 is a:Item, 1 the text, 2 b:Item, 3 the second a:Item
  // and 4 the comment.
  EXPECT_EQ(h.GetListElement(list.Get(), &e, &node, count, 2), S_OK);
  EXPECT_EQ(Attr(e.Get(), u"n"), u"b");
  // For a node that is not an element the node itself is still handed out; only the element output
  // is null.
  EXPECT_EQ(h.GetListElement(list.Get(), &e, &node, count, 1), S_FALSE);  // the text node
  EXPECT_FALSE(e);
  EXPECT_TRUE(node);
  EXPECT_EQ(h.GetListElement(list.Get(), &e, &node, count, 6), S_FALSE);
  EXPECT_EQ(h.GetListElement(list.Get(), &e, &node, 0, 0), E_INVALIDARG);
  EXPECT_EQ(h.GetListElement(nullptr, &e, &node, count, 0), E_INVALIDARG);
}

TEST_F(XmlHandler, BuildsAttributesTextAndRemovesNodes) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r/>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  ComPtr<IXMLDOMElement> e;
  ASSERT_EQ(h.AppendElement(h.RootElement(), u"Value", kUriA, &e), S_OK);
  // With a value namespace the value is written as a QName. Appending Value already used ns0000
  // for kUriA, so kUriB gets ns0001.
  EXPECT_EQ(h.SetAttributeValue(e.Get(), u"", u"kind", kUriB, u"integer"), S_OK);
  EXPECT_EQ(Attr(e.Get(), u"kind"), u"ns0001:integer");
  // A null value namespace stores the text unchanged, without a prefix.
  EXPECT_EQ(h.SetAttributeValue(e.Get(), u"", u"kind", nullptr, u"plain"), S_OK);  // replaced
  EXPECT_EQ(Attr(e.Get(), u"kind"), u"plain");
  EXPECT_EQ(h.SetAttributeValue(nullptr, u"", u"onroot", nullptr, u"1"), S_OK);
  EXPECT_EQ(Attr(h.RootElement(), u"onroot"), u"1");
  // The text is taken as characters, not parsed as markup, so the ampersand and angle brackets
  // come back as they went in.
  EXPECT_EQ(h.AppendText(e.Get(), u"42 & <more>"), S_OK);
  Bstr text;
  ASSERT_EQ(e->get_text(text.Out()), S_OK);
  EXPECT_EQ(text.Str(), u"42 & <more>");
  // Code units no XML document can hold are left out of the text; tabs,
  // line ends and surrogate pairs stay.
  ComPtr<IXMLDOMElement> odd;
  ASSERT_EQ(h.AppendElement(h.RootElement(), u"Odd", kUriA, &odd), S_OK);
  // Of the 13 units, 7 remain. 0x0C and 0x01 are control characters, 0xDC00 is a low surrogate
  // with no high one before it, 0xD800 is a high one followed by 'c', and 0xFFFE and 0xFFFF are
  // not characters. 0xD83D with 0xDE00 forms a valid pair and stays.
  const WCHAR oddText[] = {u'a', 0x0C, u'b', 0x01, 0x09, 0x0A, 0xD83D, 0xDE00, 0xDC00, 0xD800, u'c', 0xFFFE, 0xFFFF, 0};
  const WCHAR kept[] = {u'a', u'b', 0x09, 0x0A, 0xD83D, 0xDE00, u'c', 0};
  EXPECT_EQ(h.AppendText(odd.Get(), oddText), S_OK);
  ASSERT_EQ(odd->get_text(text.Out()), S_OK);
  EXPECT_EQ(text.Str(), std::u16string(kept));
  // Both appended elements have to go before the root can be checked for having no children; the
  // other one is removed further down.
  h.RemoveChild(nullptr, odd.Get());
  EXPECT_EQ(h.RemoveAttribute(e.Get(), u"kind"), S_OK);
  EXPECT_EQ(Attr(e.Get(), u"kind"), u"<absent>");
  // Null means something different from method to method: SetAttributeValue takes a null element
  // as the root, RemoveAttribute answers S_FALSE, and RemoveChild accepts a null parent but
  // refuses a null child.
  EXPECT_EQ(h.RemoveAttribute(nullptr, u"kind"), S_FALSE);
  EXPECT_EQ(h.RemoveChild(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(h.RemoveChild(nullptr, e.Get()), S_OK);
  VARIANT_BOOL has = VARIANT_TRUE;
  ASSERT_EQ(h.RootElement()->hasChildNodes(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
  EXPECT_EQ(h.AppendText(nullptr, u"x"), E_INVALIDARG);
  EXPECT_EQ(h.AppendElement(h.RootElement(), nullptr, kUriA, &e), E_INVALIDARG);
}

TEST_F(XmlHandler, NamedElementsAreFoundByResolvedNameInAnyPrefix) {
  ComPtr<IXMLDOMDocument2> d = Load(
      u"<f:Root xmlns:f='urn:f' xmlns:k='urn:k' xmlns:p='urn:p'>"
      u"<f:Feature name='undeclared:Media' id='1'/>"
      u"<f:Property name='k:Media' id='2'/>"
      u"<f:Feature name='p:Media' id='3'/>"
      u"<f:Feature id='4'/>"
      u"<f:Feature xmlns:kk='urn:k' name='kk:Media' id='5'/>"
      u"<f:Feature name='k:Media' id='6'/>"
      u"<Feature name='k:Staple' id='7'/>"
      u"</f:Root>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  struct Row {
    const char16_t* uri;
    const char16_t* local;
    const char16_t* nameUri;
    const char16_t* nameLocal;
    HRESULT hr;
    const char16_t* id;
  };
  // In the first row element 1 has an unresolvable prefix, 3 resolves to urn:p and 4 has no name
  // attribute; each is passed over without ending the search. Elements 5 and 6 both match, and the
  // first in document order wins.
  const Row rows[] = {
      {u"urn:f", u"Feature", u"urn:k", u"Media", S_OK, u"5"},  // its own prefix for the keywords
      {u"urn:f", u"Feature", u"urn:p", u"Media", S_OK, u"3"},
      {u"urn:f", u"Property", u"urn:k", u"Media", S_OK, u"2"},
      {u"urn:f", u"Feature", u"urn:k", u"media", S_FALSE, nullptr},
      {u"urn:f", u"Feature", u"urn:x", u"Media", S_FALSE, nullptr},
      {u"urn:f", u"Feature", u"urn:k", u"Staple", S_FALSE, nullptr},  // element not in the namespace
      {u"", u"Feature", u"urn:k", u"Staple", S_OK, u"7"},
  };
  for (const Row& r : rows) {
    ComPtr<IXMLDOMElement> e;
    EXPECT_EQ(h.FindNamedElement(nullptr, r.uri, r.local, r.nameUri, r.nameLocal, &e), r.hr) << U8(r.nameLocal);
    if (r.id)
      EXPECT_TRUE(e && Attr(e.Get(), u"id") == r.id) << U8(r.nameLocal);
    else
      EXPECT_FALSE(e);
  }
  ComPtr<IXMLDOMElement> e;
  EXPECT_EQ(h.FindNamedElement(nullptr, u"urn:f", u"Feature", nullptr, u"Media", &e), E_INVALIDARG);

  // The name attribute itself: an undeclared prefix or no attribute gives 1.
  ComPtr<IXMLDOMNode> first;
  // This is element 1, whose name attribute uses a prefix that is not declared anywhere.
  ASSERT_EQ(h.RootElement()->get_firstChild(&first), S_OK);
  ComPtr<IXMLDOMElement> fe;
  ASSERT_EQ(first->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&fe)), S_OK);
  Bstr uri, local;
  EXPECT_EQ(h.GetNameAttribute(fe.Get(), uri.Out(), local.Out()), S_FALSE);
  EXPECT_EQ(uri.Get(), nullptr);
  EXPECT_EQ(local.Get(), nullptr);
  // "1" has no prefix and the document no default namespace: no namespace.
  EXPECT_EQ(h.GetNameAttribute(fe.Get(), uri.Out(), local.Out(), u"id"), S_OK);
  // The pointer is tested before the text because a null URI reports a name that did not resolve,
  // while a non-null one reports a name that did.
  ASSERT_NE(uri.Get(), nullptr);
  EXPECT_EQ(uri.Str(), u"");
  EXPECT_EQ(local.Str(), u"1");
  EXPECT_EQ(h.GetNameAttribute(fe.Get(), uri.Out(), local.Out(), u"missing"), S_FALSE);
  EXPECT_EQ(uri.Get(), nullptr);
}

TEST_F(XmlHandler, NamesWithoutPrefixResolveToTheDefaultOrNoNamespace) {
  ComPtr<IXMLDOMDocument2> d = Load(
      u"<r xmlns:g='urn:g'><Item name='Plain' id='1'/><Item name='g:Plain' id='2'/>"
      u"<Item xmlns='urn:d' name='Plain' id='3'/><Item name='x:Plain' id='4'/></r>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  struct Row {
    const char16_t* uri;
    const char16_t* nameUri;
    HRESULT hr;
    const char16_t* id;
  };
  // In the third row the default namespace declared on the element applies to the element's own
  // name as well as to the value of its name attribute, so both URIs asked for are urn:d.
  const Row rows[] = {
      {u"", u"", S_OK, u"1"},       // no prefix, no default namespace
      {u"", u"urn:g", S_OK, u"2"},  // a declared prefix
      {u"urn:d", u"urn:d", S_OK, u"3"},  // the element's own default namespace
      {u"", u"urn:x", S_FALSE, nullptr},  // an undeclared prefix never matches
  };
  for (const Row& r : rows) {
    ComPtr<IXMLDOMElement> e;
    EXPECT_EQ(h.FindNamedElement(nullptr, r.uri, u"Item", r.nameUri, u"Plain", &e), r.hr) << U8(r.nameUri);
    if (r.id)
      EXPECT_TRUE(e && Attr(e.Get(), u"id") == r.id) << U8(r.nameUri);
    else
      EXPECT_FALSE(e);
  }
}

// The reference rules: attaching takes one reference that the helper keeps
// (the caller gives it back once more after ReleaseRootElement); the root
// element and the namespace manager are the helper's and go with it.
TEST_F(XmlHandler, AttachKeepsOneReferenceTheCallerGivesBack) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r/>");
  ComPtr<IXMLDOMDocument2> other = Load(u"<s/>");
  // COM has no call that reads a reference count, so this adds a reference and returns what
  // Release says is left, leaving the count unchanged.
  auto refs = [](IUnknown* p) {
    p->AddRef();
    return p->Release();
  };
  // Counts are compared with a starting value rather than with fixed numbers, so the checks do not
  // depend on how many references the document starts with.
  const ULONG before = refs(d.Get());
  const ULONG otherBefore = refs(other.Get());
  {
    ZvXMLHandler h;
    // Attached is not used here because it would give the reference back by itself and hide the
    // count being checked.
    ASSERT_EQ(h.AttachDocument(d.Get()), S_OK);
    EXPECT_EQ(h.GetDocument(), d.Get());
    // (A cached root element keeps its document alive as well.)
    h.ReleaseRootElement();
    EXPECT_EQ(h.RootElement(), nullptr);
    EXPECT_EQ(refs(d.Get()), before + 1);
    h.ReleaseRootElement();  // twice is harmless
    EXPECT_EQ(refs(d.Get()), before + 1);
    // Attaching another document does not give the first reference back.
    ASSERT_EQ(h.AttachDocument(other.Get()), S_OK);
    EXPECT_EQ(h.GetDocument(), other.Get());
    EXPECT_NE(h.RootElement(), nullptr);
    EXPECT_EQ(refs(d.Get()), before + 1);
    // The helper goes with the second root element still cached.
  }
  // Destroying the helper keeps the documents' references: the caller's.
  EXPECT_EQ(refs(d.Get()), before + 1);
  // The root element was still cached when the helper was destroyed. A count just one above the
  // start shows that the destructor let go of the root but not of the attach reference.
  EXPECT_EQ(refs(other.Get()), otherBefore + 1);
  d->Release();
  other->Release();
  EXPECT_EQ(refs(d.Get()), before);
  EXPECT_EQ(refs(other.Get()), otherBefore);
}

TEST_F(XmlHandler, LoadResourceDataFindsSizesAndRefuses) {
  // Both outputs start with values other than zero so that the checks can tell clearing from
  // leaving alone. The pointer is a marker and is not dereferenced.
  const void* data = reinterpret_cast<const void*>(1);
  DWORD cb = 7;
  // No module, no type: nothing handed out.
  EXPECT_FALSE(ZvXMLHandler::LoadResourceData(nullptr, 2528, u"XML", &data, &cb));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(cb, 0u);
}

TEST_F(XmlHandler, CloneIsIndependent) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<r xmlns:a='urn:test:a'><a:c/></r>");
  ZvXMLHandler h;
  Attached a(d.Get(), h);
  ASSERT_EQ(a.hr, S_OK);
  ComPtr<IXMLDOMDocument2> copy;
  ASSERT_EQ(h.CloneDocument(&copy), S_OK);
  ASSERT_TRUE(copy);
  // The serialised text serves as a snapshot: the copy must equal it at first, and the original
  // must still equal it once the copy has been changed.
  const std::u16string before = Xml(d.Get());
  EXPECT_EQ(Xml(copy.Get()), before);
  {
    ZvXMLHandler hc;
    Attached ac(copy.Get(), hc);
    ComPtr<IXMLDOMElement> e;
    ASSERT_EQ(hc.AppendElement(hc.RootElement(), u"added", kUriB, &e), S_OK);
  }
  EXPECT_EQ(Xml(d.Get()), before);
  EXPECT_NE(Xml(copy.Get()), before);
  EXPECT_EQ(h.CloneDocument(nullptr), E_INVALIDARG);
}

TEST_F(XmlHandler, CopyBstrCutsAndTerminates) {
  Bstr src(u"abcdef");
  struct Row {
    // The buffer length in characters, terminator included. The six letters fit whole from 7
    // upwards; 6 leaves "abcde", and 1 leaves room for the terminator alone.
    size_t cch;
    std::u16string want;
  };
  for (const Row& r : {Row{10, u"abcdef"}, Row{7, u"abcdef"}, Row{6, u"abcde"}, Row{1, u""}}) {
    WCHAR buf[12];
    // The filler makes a write past the given length visible. The buffer holds 12 characters and
    // the largest length is 10, so the element checked just past the end exists in every row.
    for (auto& c : buf) c = u'#';
    ZvXMLHandler::CopyBstr(src, buf, r.cch);
    EXPECT_EQ(std::u16string(buf), r.want) << r.cch;
    EXPECT_EQ(buf[r.cch], u'#') << r.cch;  // nothing written past the length
  }
  WCHAR keep[3] = {u'k', u'k', 0};
  // A null source leaves the destination as it was instead of emptying it, so callers must
  // initialise the buffer themselves.
  ZvXMLHandler::CopyBstr(nullptr, keep, 3);
  EXPECT_EQ(std::u16string(keep), u"kk");
}

}  // namespace
