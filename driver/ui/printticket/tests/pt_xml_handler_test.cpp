/*
 * Checks the ticket handler on small documents parsed from text: its table of element kinds, its
 * searches, its builders and its tree copy. Handlers come from Attach, which records what TearDown
 * has to give back before COM stops. Built documents are serialised and handed to ptjudge::Judge,
 * which answers an empty string for a valid document and a reason otherwise; the judge has tests
 * of its own here. Where a builder has a one-step form and a DOM form, both run on equal copies
 * and must leave identical text.
 */
#include "pt_xml_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com.h"
#include "platform/oleauto.h"
#include "platform/strings.h"
#include "platform/xml.h"
#include "platform/xml_named_copy.h"
#include "pt_judge.h"

using zv::com::Bstr;
using zv::com::ComPtr;

namespace {

// The namespaces as the Print Schema publishes them (test data, not the code's table).
constexpr char16_t kPsf[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
constexpr char16_t kPsk[] = u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
constexpr char16_t kXsi[] = u"http://www.w3.org/2001/XMLSchema-instance";
constexpr char16_t kXsd[] = u"http://www.w3.org/2001/XMLSchema";
constexpr char16_t kPriv[] = u"http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_";

std::string U8(std::u16string_view s) { return zv::Utf16ToUtf8(s); }

// Declares psf, xsi and xsd but no prefix for the keywords. A test that wants psk bound passes it
// in decls; without it the handler has to declare a prefix itself.
std::u16string Ticket(std::u16string_view body, std::u16string_view decls = u"") {
  return u"<psf:PrintTicket xmlns:psf='" + std::u16string(kPsf) + u"' xmlns:xsi='" + kXsi + u"' xmlns:xsd='" + kXsd +
         u"' " + std::u16string(decls) + u">" + std::u16string(body) + u"</psf:PrintTicket>";
}

class PTXmlHandler : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  // The order matters. The test's own ComPtrs are gone by now, so the attach references may be the
  // last ones on the documents; the handlers let go of their root elements first. The handlers are
  // destroyed here and not with the fixture, because that would be after COM has stopped.
  void TearDown() override {
    for (auto& h : helpers_) h->ReleaseRootElement();
    for (auto& d : attached_) d->Release();
    helpers_.clear();
    attached_.clear();
    CoUninitialize();
  }

  ComPtr<IXMLDOMDocument2> Load(std::u16string_view text) {
    ComPtr<IXMLDOMDocument2> d;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&d)),
              S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // loadXML answers S_FALSE for text that does not parse, so comparing with S_OK also catches a
    // typing error in a test document, and the message shows its text.
    EXPECT_EQ(d->loadXML(Bstr(text), &ok), S_OK) << U8(text);
    return d;
  }
  // A helper attached to a document; the attach reference is given back at
  // the end of the test, as every caller does.
  ZvPTXMLHandler& Attach(IXMLDOMDocument2* d) {
    // Handlers live on the heap so that the reference returned here stays valid when a later
    // Attach makes the vector grow. Tests hold two or three of them at once.
    helpers_.push_back(std::make_unique<ZvPTXMLHandler>());
    EXPECT_EQ(helpers_.back()->SetDocument(d), S_OK);
    attached_.push_back(d);
    return *helpers_.back();
  }
  static std::string Xml(IXMLDOMNode* n) {
    Bstr b;
    EXPECT_EQ(n->get_xml(b.Out()), S_OK);
    return U8(b.View());
  }
  // A one-step build against its DOM fallback: each makes its node on its own
  // copy of the target, under the root and then under its first child (where
  // there is one); both answer alike and leave the same document.
  template <class OneStep, class Dom>
  void ExpectSameAsDom(const std::u16string& target, const std::string& what, OneStep&& oneStep, Dom&& dom) {
    // The text is parsed twice, so the two builds start from equal documents and cannot see each
    // other's declarations.
    ComPtr<IXMLDOMDocument2> one = Load(target), other = Load(target);
    ZvPTXMLHandler& h1 = Attach(one.Get());
    ZvPTXMLHandler& h2 = Attach(other.Get());
    // In the first round p1 and p2 stay null, which the builders take as the root. The second
    // round builds under the root's first child, where other prefix bindings may apply. If the
    // target was empty, that child is the node made in the first round, and if nothing was made
    // the check ends there.
    for (int under = 0; under < 2; ++under) {
      ComPtr<IXMLDOMNode> p1, p2;
      if (under) {
        if (h1.RootElement()->get_firstChild(&p1) != S_OK || !p1) return;
        ASSERT_EQ(h2.RootElement()->get_firstChild(&p2), S_OK);
      }
      EXPECT_EQ(oneStep(h1, p1.Get()), dom(h2, p2.Get())) << what;
      // Once the documents differ, later rounds would compare unequal starting points, so this is
      // fatal. It leaves this helper but not the calling test, which goes on with its next case.
      ASSERT_EQ(Xml(one.Get()), Xml(other.Get())) << what;
    }
  }
  static std::u16string Attr(IXMLDOMElement* e, std::u16string_view name) {
    zv::com::Variant v;
    // A missing attribute makes getAttribute answer S_FALSE. The marker keeps a missing attribute,
    // or a null element, apart from an attribute that is present but empty.
    if (!e || e->getAttribute(Bstr(name), &v) != S_OK || v.vt != VT_BSTR) return u"<absent>";
    return std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
  }

  std::vector<std::unique_ptr<ZvPTXMLHandler>> helpers_;
  // Plain pointers, but each entry stands for one reference taken by SetDocument and is released
  // exactly once, in TearDown.
  std::vector<IXMLDOMDocument2*> attached_;
};

TEST(PTSchema, ElementKindsByExactLocalName) {
  // Matching is case-sensitive and takes the whole name: a prefix is not stripped, and a long name
  // that merely begins with a known one, such as Feature followed by 300 blanks, is no kind at
  // all.
  const std::pair<std::u16string, int> rows[] = {
      {u"Feature", 1},       {u"Option", 2},      {u"ParameterDef", 3},   {u"ParameterInit", 4},
      {u"ParameterRef", 5},  {u"PrintCapabilities", 6}, {u"PrintTicket", 7}, {u"Property", 8},
      {u"ScoredProperty", 9}, {u"Value", 10},     {u"feature", 0},        {u"Values", 0},
      {u"", 0},              {u"psf:Feature", 0}, {u"Feature" + std::u16string(300, u' '), 0},
  };
  for (const auto& [name, kind] : rows) EXPECT_EQ(ZvPTXMLHandler::GetElementKind(Bstr(name)), kind) << U8(name);
  EXPECT_EQ(ZvPTXMLHandler::GetElementKind(nullptr), 0);
}

TEST(PTSchema, CheckChildKindOverTheWholeTable) {
  // Rows: parent kind 0..10; columns: child kind 0..10 ('.' allowed, 'x' refused).
  //                                  child: 0 1 2 3 4 5 6 7 8 9 10
  const char* const rule[11] = {
      /* 0 other             */ "xxxxxxxxxxx",
      /* 1 Feature           */ "x..xxxxx.xx",
      /* 2 Option            */ "xxxxxxxx..x",
      /* 3 ParameterDef      */ "xxxxxxxx.xx",
      /* 4 ParameterInit     */ "xxxxxxxxxx.",
      /* 5 ParameterRef      */ ".xxxxxxxxxx",
      /* 6 PrintCapabilities */ "x.x.xxxx.xx",
      /* 7 PrintTicket       */ "x.xx.xxx.xx",
      /* 8 Property          */ "xxxxxxxx.x.",
      /* 9 ScoredProperty    */ "xxxxx.xx...",
      /* 10 Value            */ ".xxxxxxxxxx",
  };
  // The answer is 0 for allowed and 1 for refused. For example rule[7][4] is '.', so a
  // ParameterInit may stand under a PrintTicket, while rule[7][10] is 'x', so a Value may not.
  for (int p = 0; p < 11; ++p)
    for (int c = 0; c < 11; ++c)
      EXPECT_EQ(ZvPTXMLHandler::CheckChildKind(p, c), rule[p][c] == '.' ? 0 : 1) << p << " " << c;
  // Kinds just outside 0 to 10 must be refused and not used as an index into the table.
  EXPECT_EQ(ZvPTXMLHandler::CheckChildKind(-1, 1), 1);
  EXPECT_EQ(ZvPTXMLHandler::CheckChildKind(1, 11), 1);
}

// The kind of an element read in place is the kind of its get_baseName
// answer, whatever its prefix.
TEST_F(PTXmlHandler, ElementKindOfAnElementAsItsBaseName) {
  // The namespaces are deliberately not those of the Print Schema, and Value has none: the kind
  // depends on the local name alone. Whether an element belongs to the framework has to be checked
  // separately.
  ComPtr<IXMLDOMDocument2> doc = Load(u"<psf:PrintTicket xmlns:psf='urn:f' xmlns:x='urn:x'><psf:Feature/>"
                                      u"<x:ParameterInit/><Value/><psf:feature/><psf:Values/><psf:PrintCapabilities/>"
                                      u"</psf:PrintTicket>");
  ASSERT_TRUE(doc);
  ComPtr<IXMLDOMElement> root;
  ASSERT_EQ(doc->get_documentElement(&root), S_OK);
  int kind = -1;
  ASSERT_EQ(ZvPTXMLHandler::GetElementKindOf(root.Get(), &kind), S_OK);
  EXPECT_EQ(kind, pt::kKindPrintTicket);
  const int expected[] = {pt::kKindFeature, pt::kKindParameterInit, pt::kKindValue,
                          pt::kKindOther,   pt::kKindOther,         pt::kKindPrintCapabilities};
  ComPtr<IXMLDOMNode> child;
  ASSERT_EQ(root->get_firstChild(&child), S_OK);
  for (int want : expected) {
    ASSERT_TRUE(child);
    Bstr base;
    ASSERT_EQ(child->get_baseName(base.Out()), S_OK);
    // Reset for each child, so that a call which leaves the output alone cannot pass with the
    // previous child's kind.
    kind = -1;
    ASSERT_EQ(ZvPTXMLHandler::GetElementKindOf(child.Get(), &kind), S_OK);
    EXPECT_EQ(kind, want) << U8(base.View());
    EXPECT_EQ(kind, ZvPTXMLHandler::GetElementKind(base.Get())) << U8(base.View());
    // The next sibling goes into its own pointer, because child is still needed for the call that
    // fetches it.
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(&next);
    child = std::move(next);
  }
  // The children must run out together with the expected kinds, so an extra element would be
  // noticed.
  EXPECT_FALSE(child);
  // A null element is an error but still sets the output to "other", so the old kind does not
  // survive. A missing output has an error code of its own.
  EXPECT_EQ(ZvPTXMLHandler::GetElementKindOf(nullptr, &kind), E_INVALIDARG);
  EXPECT_EQ(kind, pt::kKindOther);
  EXPECT_EQ(ZvPTXMLHandler::GetElementKindOf(root.Get(), nullptr), E_POINTER);
}

TEST_F(PTXmlHandler, FindFeatureWhateverPrefixTheKeywordsHave) {
  struct Row {
    std::u16string doc;
    HRESULT hr;
  };
  // The attribute n marks the Feature that should be found. In the last row the first Feature
  // looks right, but its prefix is bound nowhere; the second one declares k on itself and is the
  // match. Names are therefore resolved in the scope of the element that has them, not compared as
  // text.
  const Row rows[] = {
      {Ticket(u"<psf:Feature name='psk:Staple' n='1'/>", u"xmlns:psk='" + std::u16string(kPsk) + u"'"), S_OK},
      {Ticket(u"<psf:Feature name='ns0003:Staple' n='1'/>", u"xmlns:ns0003='" + std::u16string(kPsk) + u"'"), S_OK},
      {Ticket(u"<psf:Feature name='psk:Staple' n='1'/>"), S_FALSE},  // prefix never declared
      {Ticket(u"<psf:Feature name='psk:Staple' n='0'/><psf:Feature xmlns:k='" + std::u16string(kPsk) +
              u"' name='k:Staple' n='1'/>"),
       S_OK},
  };
  for (const Row& r : rows) {
    ComPtr<IXMLDOMDocument2> d = Load(r.doc);
    ZvPTXMLHandler& h = Attach(d.Get());
    ComPtr<IXMLDOMElement> f;
    // A null parent means the document's root, here and in the other searches and builders.
    EXPECT_EQ(h.FindFeature(nullptr, kPsk, u"Staple", &f), r.hr) << U8(r.doc);
    if (r.hr == S_OK) {
      EXPECT_EQ(Attr(f.Get(), u"n"), u"1");
    }
  }
}

TEST_F(PTXmlHandler, BuiltTicketPassesTheJudge) {
  // The ticket starts without a prefix for the keywords, so the first call below has to allocate
  // one and the later calls have to reuse it.
  ComPtr<IXMLDOMDocument2> d = Load(Ticket(u""));
  ZvPTXMLHandler& h = Attach(d.Get());
  ComPtr<IXMLDOMElement> option;
  ASSERT_EQ(h.ReplaceFeature(nullptr, kPsk, u"PageMediaSize", kPsk, u"ISOA4", &option), S_OK);
  ASSERT_EQ(h.AddScoredProperty(option.Get(), kPsk, u"MediaSizeWidth", kXsd, u"integer", u"210000"), S_OK);
  ASSERT_EQ(h.AddScoredParameterRef(option.Get(), kPsk, u"MediaSizeHeight", u"PageMediaSizeHeight"), S_OK);
  ASSERT_EQ(h.SetParameterInit(kPsk, u"JobCopiesAllDocuments", kXsd, u"integer", u"2"), S_OK);
  // The ampersand has to be escaped when the document is written; otherwise the text would not
  // parse again in the judge.
  ASSERT_EQ(h.SetProperty(nullptr, kPsk, u"Comment", kXsd, u"string", u"a & b", nullptr), S_OK);
  const std::string xml = Xml(d.Get());
  // The judge gets text and not the live document, so a declaration that exists in memory but is
  // not written out would show up here.
  EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
  // The keywords got an allocated prefix, declared on the root.
  EXPECT_NE(xml.find("xmlns:ns0000=\"" + U8(kPsk) + "\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"ns0000:PageMediaSize\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("xsi:type=\"xsd:integer\""), std::string::npos) << xml;
  // The ParameterInit's name is an attribute without prefix.
  EXPECT_NE(xml.find("<psf:ParameterInit name=\"ns0000:JobCopiesAllDocuments\""), std::string::npos) << xml;
}

TEST(PTJudge, RefusesBrokenDocuments) {
  const std::string head = "<psf:PrintTicket xmlns:psf='" + std::string(ptjudge::kPsf) + "' xmlns:psk='" +
                           ptjudge::kPsk + "' xmlns:xsi='" + ptjudge::kXsi + "' xmlns:xsd='" + ptjudge::kXsd + "'>";
  const std::string tail = "</psf:PrintTicket>";
  // The same head and tail around a good body must pass first. Otherwise the refusals below could
  // come from the frame and not from the fault placed in each document.
  EXPECT_EQ(ptjudge::Judge(head + "<psf:Feature name='psk:A'><psf:Option name='psk:B'/></psf:Feature>" + tail), "");
  const std::string broken[] = {
      head + "<psf:Value xsi:type='xsd:integer'>1</psf:Value>" + tail,            // Value under PrintTicket
      head + "<psf:Feature name='q:A'/>" + tail,                                  // undeclared prefix
      head + "<psf:Feature name='xsd:A'/>" + tail,                                // name in a wrong namespace
      head + "<psf:ParameterInit name='psk:A'><psf:Value xsi:type='psk:integer'>1</psf:Value></psf:ParameterInit>" +
          tail,                                                                   // type not an XML Schema type
      head + "<Feature name='psk:A'/>" + tail,                                    // element outside the framework
      head + "<psf:Feature name='psk:A'>" + tail,                                 // not well-formed
      "<psf:Feature xmlns:psf='" + std::string(ptjudge::kPsf) + "'/>",            // wrong root
  };
  for (const std::string& b : broken) EXPECT_NE(ptjudge::Judge(b), "") << b;
}

// A name whose text is made of several nodes (an entity reference in the
// attribute) is judged by its whole text, the entity's replacement in place.
TEST(PTJudge, JudgesNamesMadeOfSeveralNodesWhole) {
  const std::string head = "<psf:PrintTicket xmlns:psf='" + std::string(ptjudge::kPsf) + "' xmlns:psk='" +
                           ptjudge::kPsk + "' xmlns:xsi='" + ptjudge::kXsi + "' xmlns:xsd='" + ptjudge::kXsd + "'>";
  const std::string tail = "</psf:PrintTicket>";
  // Each row puts the entity's text into the name. With entity "k:A" the name "ps&e;" reads as
  // psk:A and is good; with "q" the name "&e;:A" reads as q:A and has no binding. A judge that
  // looked at one text node alone would see just a piece of the name.
  const struct {
    const char* entity;
    const char* name;
    bool good;
  } cases[] = {
      {"psk", "&e;:A", true},         // the prefix from the entity
      {"q", "&e;:A", false},          // an undeclared prefix from the entity
      {"xsd", "&e;:A", false},        // a namespace a name may not be in
      {"psk:A", "&e;", true},         // the whole name from the entity
      {"A", "psk:&e;", true},         // the local part from the entity
      {"k:A", "ps&e;", true},         // the colon from the entity
      {"A", "xsd:&e;", false},
  };
  for (const auto& c : cases) {
    // The entity is defined in the document type's internal subset, which has to come before the
    // root element.
    const std::string doc = "<!DOCTYPE psf:PrintTicket [<!ENTITY e '" + std::string(c.entity) + "'>]>" + head +
                            "<psf:Feature name='" + c.name + "'/>" + tail;
    EXPECT_EQ(ptjudge::Judge(doc).empty(), c.good) << doc << ": " << ptjudge::Judge(doc);
  }
}

TEST(PTJudge, JudgesUtf16TextAsItsUtf8) {
  const std::u16string head = u"<psf:PrintTicket xmlns:psf='" + zv::Utf8ToUtf16(ptjudge::kPsf) + u"' xmlns:psk='" +
                              zv::Utf8ToUtf16(ptjudge::kPsk) + u"' xmlns:xsi='" + zv::Utf8ToUtf16(ptjudge::kXsi) +
                              u"' xmlns:xsd='" + zv::Utf8ToUtf16(ptjudge::kXsd) + u"'>";
  const std::u16string tail = u"</psf:PrintTicket>";
  const std::u16string value = u"<psf:ParameterInit name='psk:A'><psf:Value xsi:type='xsd:string'>";
  const std::u16string end = u"</psf:Value></psf:ParameterInit>";
  struct Case {
    std::u16string text;
    bool good;
  };
  // The unpaired surrogates have no valid UTF-8 form of their own, so both conversions must put
  // the same replacement there, and the result must still parse. In the row that ends in 0xD83D,
  // the high surrogate has no unit after it, so looking for its partner must stop at the end of
  // the text. That row is refused because characters follow the root.
  const Case cases[] = {
      {head + value + u"\u00e9\u4e2d\U0001F600" + end + tail, true},  // two, three and four UTF-8 bytes
      {head + value + u"a" + char16_t(0xD800) + u"b" + end + tail, true},  // an unpaired high surrogate
      {head + value + char16_t(0xDC00) + end + tail, true},                // an unpaired low surrogate
      {head + value + u"x" + end + tail + char16_t(0xD83D), false},  // one at the very end, outside the root
      {head + u"<psf:Feature name='q:A'/>" + tail, false},
      {head + u"<psf:ParameterInit name='psk:A'><psf:Value><psf:Other/></psf:Value></psf:ParameterInit>" + tail,
       true},  // a name of no kind under a Value
      {head + u"<psf:ParameterInit name='psk:A'><psf:Value><psf:Other><psf:Value/></psf:Other></psf:Value>"
              u"</psf:ParameterInit>" + tail,
       false},  // an element under a name of no kind
  };
  for (const Case& c : cases) {
    const std::string utf8 = zv::Utf16ToUtf8(c.text);
    // Three things must agree: the judge's own conversion with the platform's, the verdict on the
    // UTF-16 text with the verdict on its UTF-8, and that verdict with the row.
    EXPECT_EQ(ptjudge::Utf8Of(c.text), utf8) << utf8;
    EXPECT_EQ(ptjudge::Judge(std::u16string_view(c.text)), ptjudge::Judge(utf8)) << utf8;
    EXPECT_EQ(ptjudge::Judge(utf8).empty(), c.good) << utf8;
  }
}

TEST_F(PTXmlHandler, SetParameterInitLeavesOneNewAtTheEnd) {
  // The old ParameterInit stands before a Feature, so a value changed in place would leave it
  // first, and the check of the last child below would fail.
  ComPtr<IXMLDOMDocument2> d = Load(Ticket(
      u"<psf:ParameterInit name='psk:Copies'><psf:Value xsi:type='xsd:integer'>1</psf:Value></psf:ParameterInit>"
      u"<psf:Feature name='psk:Staple'/>",
      u"xmlns:psk='" + std::u16string(kPsk) + u"'"));
  ZvPTXMLHandler& h = Attach(d.Get());
  ASSERT_EQ(h.SetParameterInit(kPsk, u"Copies", kXsd, u"integer", u"5"), S_OK);
  ComPtr<IXMLDOMNodeList> inits;
  // This search goes by the name as written, so it relies on the ticket using the prefix psf.
  ASSERT_EQ(d->getElementsByTagName(Bstr(u"psf:ParameterInit"), &inits), S_OK);
  LONG n = 0;
  ASSERT_EQ(inits->get_length(&n), S_OK);
  EXPECT_EQ(n, 1);
  ComPtr<IXMLDOMNode> last;
  ASSERT_EQ(h.RootElement()->get_lastChild(&last), S_OK);
  Bstr text;
  ASSERT_EQ(last->get_text(text.Out()), S_OK);
  EXPECT_EQ(text.Str(), u"5");
  // A null name is answered with S_OK here, whereas SetProperty answers E_INVALIDARG for one. The
  // document must stay valid either way.
  EXPECT_EQ(h.SetParameterInit(kPsk, nullptr, kXsd, u"integer", u"5"), S_OK);
  EXPECT_EQ(ptjudge::Judge(Xml(d.Get())), "");
}

TEST_F(PTXmlHandler, ParameterDefPropertiesFollowTheDataType) {
  struct Row {
    const char16_t* type;
    const char16_t *max, *min, *multiple;
    std::vector<std::string> want;  // Property names in order, with their Value text
  };
  // The string row passes 9 and 1 as bounds, and they must not appear: a string gets MaxLength and
  // MinLength. The integer rows drop the lengths passed to each call. With null bounds, MaxValue
  // and MinValue are left out, but Multiple falls back to 1.
  const Row rows[] = {
      {u"string", u"9", u"1", nullptr,
       {"DataType=xsd:string", "DefaultValue=d", "MaxLength=64", "MinLength=0", "Mandatory=psk:Conditional",
        "UnitType=characters"}},
      {u"integer", nullptr, nullptr, nullptr,
       {"DataType=xsd:integer", "DefaultValue=d", "Multiple=1", "Mandatory=psk:Conditional", "UnitType=characters"}},
      {u"integer", u"999", u"1", u"2",
       {"DataType=xsd:integer", "DefaultValue=d", "MaxValue=999", "MinValue=1", "Multiple=2",
        "Mandatory=psk:Conditional", "UnitType=characters"}},
  };
  for (const Row& r : rows) {
    ComPtr<IXMLDOMDocument2> d = Load(u"<psf:PrintCapabilities xmlns:psf='" + std::u16string(kPsf) + u"'/>");
    ZvPTXMLHandler& h = Attach(d.Get());
    // The lengths 64 and 0 and the unit are the same for each row. The null before the unit is the
    // Mandatory value, which then becomes psk:Conditional.
    ASSERT_EQ(h.AddParameterDef(nullptr, kPriv, u"JobName", r.type, u"d", r.max, r.min, r.multiple, u"64", u"0",
                                nullptr, u"characters"),
              S_OK);
    ComPtr<IXMLDOMElement> def;
    ASSERT_EQ(h.FindParameterDef(nullptr, kPriv, u"JobName", &def), S_OK);
    std::vector<std::string> got;
    ComPtr<IXMLDOMNode> c;
    ASSERT_EQ(def->get_firstChild(&c), S_OK);
    while (c) {
      ComPtr<IXMLDOMElement> e;
      ASSERT_EQ(c->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e)), S_OK);
      Bstr ns, local, text;
      ASSERT_EQ(h.GetNameAttribute(e.Get(), ns.Out(), local.Out()), S_OK);
      // The names of these properties belong to the framework namespace, not to the keywords or
      // the driver's own.
      EXPECT_EQ(ns.Str(), kPsf);
      ASSERT_EQ(c->get_text(text.Out()), S_OK);
      got.push_back(U8(local.View()) + "=" + U8(text.View()));
      ComPtr<IXMLDOMNode> next;
      // After the last child the answer is S_FALSE with a null pointer. That counts as success
      // here and ends the loop.
      ASSERT_TRUE(SUCCEEDED(c->get_nextSibling(&next)));
      c = next;
    }
    EXPECT_EQ(got, r.want) << U8(r.type);
    // The prefixes written into texts are declared.
    const std::string xml = Xml(d.Get());
    // In xsd:string and psk:Conditional the prefix is part of a Value's text. The DOM sees plain
    // characters there and would not declare it on its own, so the handler has to.
    EXPECT_NE(xml.find("xmlns:xsd=\"" + U8(kXsd) + "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("xmlns:psk=\"" + U8(kPsk) + "\""), std::string::npos) << xml;
    EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
  }
}

TEST_F(PTXmlHandler, ClampToParameterDefBounds) {
  ComPtr<IXMLDOMDocument2> d = Load(u"<psf:PrintCapabilities xmlns:psf='" + std::u16string(kPsf) + u"'/>");
  ZvPTXMLHandler& h = Attach(d.Get());
  ASSERT_EQ(h.AddParameterDef(nullptr, kPsk, u"A", u"integer", u"1", u"100", u"0", u"1", nullptr, nullptr, nullptr,
                              u"copies"),
            S_OK);
  ASSERT_EQ(h.AddParameterDef(nullptr, kPsk, u"B", u"integer", u"50", u"100", u"10", u"1", nullptr, nullptr, nullptr,
                              u"copies"),
            S_OK);
  // Both bounds are negative, while the value to clamp is unsigned.
  ASSERT_EQ(h.AddParameterDef(nullptr, kPsk, u"Neg", u"integer", u"0", u"-5", u"-9", u"1", nullptr, nullptr,
                              nullptr, u"copies"),
            S_OK);
  struct Row {
    const char16_t* name;
    uint32_t in, out;
    HRESULT hr;
  };
  // A allows 0 to 100 and B allows 10 to 100, so 150 comes down to 100 and 5 goes up to 10. An
  // unknown name leaves the value alone and answers S_FALSE. For Neg both bounds read as 0, so 7
  // becomes 0; if -9 wrapped to 4294967287 as a lower bound, 7 would be raised to that.
  const Row rows[] = {
      {u"A", 150, 100, S_OK}, {u"A", 50, 50, S_OK},  {u"B", 5, 10, S_OK},         {u"B", 101, 100, S_OK},
      {u"C", 150, 150, S_FALSE},  // no such ParameterDef
      {u"Neg", 7, 0, S_OK},       // a negative bound reads as 0, never wraps
  };
  for (const Row& r : rows) {
    uint32_t v = r.in;
    EXPECT_EQ(h.ClampToParameterDef(kPsk, r.name, &v), r.hr) << U8(r.name) << r.in;
    EXPECT_EQ(v, r.out) << U8(r.name) << r.in;
  }
  // Without a value to clamp the answer is S_FALSE, the same as for an unknown name, although A
  // exists.
  EXPECT_EQ(h.ClampToParameterDef(kPsk, u"A", nullptr), S_FALSE);
}

TEST_F(PTXmlHandler, FindsOptionsByScoredValueAndText) {
  const std::u16string psk = u"xmlns:psk='" + std::u16string(kPsk) + u"'";
  // The number n tells the four options apart. Options 1 and 3 share the name Normal, and options
  // 2 and 3 share the text 600, so neither name nor text alone singles out option 3.
  ComPtr<IXMLDOMDocument2> d = Load(Ticket(
      u"<psf:Feature name='psk:PageResolution'>"
      u"<psf:Option name='psk:Draft' n='0'><psf:ScoredProperty name='psk:ResolutionX'><psf:Value "
      u"xsi:type='xsd:integer'>300</psf:Value></psf:ScoredProperty></psf:Option>"
      u"<psf:Option name='psk:Normal' n='1'><psf:ScoredProperty name='psk:ResolutionX'><psf:Value "
      u"xsi:type='xsd:integer'>1.0</psf:Value></psf:ScoredProperty></psf:Option>"
      u"<psf:Option name='psk:Other' n='2'><psf:ScoredProperty name='psk:ResolutionX'><psf:Value "
      u"xsi:type='xsd:string'>600</psf:Value></psf:ScoredProperty></psf:Option>"
      u"<psf:Option name='psk:Normal' n='3'><psf:ScoredProperty name='psk:ResolutionX'><psf:Value "
      u"xsi:type='xsd:string'>600</psf:Value></psf:ScoredProperty></psf:Option>"
      u"</psf:Feature>",
      psk));
  ZvPTXMLHandler& h = Attach(d.Get());
  ComPtr<IXMLDOMElement> f, o;
  ASSERT_EQ(h.FindFeature(nullptr, kPsk, u"PageResolution", &f), S_OK);
  // The text is "1.0", so the match is made on the number and not on the characters.
  EXPECT_EQ(h.FindOptionByScoredValue(f.Get(), kPsk, u"ResolutionX", 1, &o), S_OK);
  EXPECT_EQ(Attr(o.Get(), u"n"), u"1");
  // 0x10000 + 300 is 65836, whose low 16 bits are 300, so it finds the option with 300.
  EXPECT_EQ(h.FindOptionByScoredValue(f.Get(), kPsk, u"ResolutionX", 0x10000 + 300, &o), S_OK);  // as 16 bits
  EXPECT_EQ(Attr(o.Get(), u"n"), u"0");
  EXPECT_EQ(h.FindOptionByScoredValue(f.Get(), kPsk, u"ResolutionX", 2, &o), S_FALSE);
  // The pointer held option 0 from the call before; a failed search must clear it and not leave
  // the old result.
  EXPECT_FALSE(o);

  // Same local part as the given option and the same text: the fourth one.
  ComPtr<IXMLDOMElement> given;
  ASSERT_EQ(h.GetOption(f.Get(), &given, 1), S_OK);
  // The pointer goes in as the given option and comes back as the one found. Detach hands its
  // reference over to the raw pointer, so the test releases what it holds after the call.
  IXMLDOMElement* inout = given.Detach();
  EXPECT_EQ(h.FindOptionByNameAndScoredText(f.Get(), kPsk, u"ResolutionX", u"600", &inout), S_OK);
  EXPECT_EQ(Attr(inout, u"n"), u"3");
  inout->Release();

  WCHAR buf[4];
  ComPtr<IXMLDOMElement> sp;
  ASSERT_EQ(h.GetOption(f.Get(), &o, 0), S_OK);
  ASSERT_EQ(h.FindScoredProperty(o.Get(), kPsk, u"ResolutionX", &sp), S_OK);
  // The length counts the terminating null: with 3, "300" is cut to "30". The cut is not reported,
  // as the answer is still S_OK.
  EXPECT_EQ(h.GetValueText(sp.Get(), buf, 3), S_OK);
  EXPECT_EQ(std::u16string(buf), u"30");  // cut to the length less one
  // An Option has no Value child of its own, and the buffer is emptied so that the earlier "30"
  // cannot be taken for an answer.
  EXPECT_EQ(h.GetValueText(o.Get(), buf, 4), S_FALSE);
  EXPECT_EQ(buf[0], 0);
}

TEST_F(PTXmlHandler, CopyTreeReproducesStructureUnderTheTargetsPrefixes) {
  // The source uses other prefixes than the target for the same namespaces, and the target has
  // none for the keywords. A copy that carried over names as written would leave k: and s:
  // unbound.
  const std::u16string src = u"<f:PrintCapabilities xmlns:f='" + std::u16string(kPsf) + u"' xmlns:k='" + kPsk +
                             u"' xmlns:i='" + kXsi + u"' xmlns:s='" + kXsd + u"'>"
                             u"<f:Feature name='k:PageMediaSize' extra='dropped'>"
                             u"<f:Option name='k:ISOA4'><f:ScoredProperty name='k:MediaSizeWidth'>"
                             u"<f:Value i:type='s:integer'>210000</f:Value></f:ScoredProperty></f:Option>"
                             u"<f:Option name='k:ISOA3'><f:ScoredProperty name='k:MediaSizeWidth'>"
                             u"<f:Value i:type='s:integer'>297000</f:Value></f:ScoredProperty></f:Option>"
                             u"</f:Feature></f:PrintCapabilities>";
  ComPtr<IXMLDOMDocument2> s = Load(src);
  ComPtr<IXMLDOMDocument2> t = Load(Ticket(u""));
  ZvPTXMLHandler& hs = Attach(s.Get());
  ZvPTXMLHandler& ht = Attach(t.Get());
  ComPtr<IXMLDOMElement> feature, copy;
  ASSERT_EQ(hs.FindFeature(nullptr, kPsk, u"PageMediaSize", &feature), S_OK);
  ASSERT_EQ(ZvPTXMLHandler::CopyTree(&hs, &ht, feature.Get(), ht.RootElement(), &copy), S_OK);
  ASSERT_TRUE(copy);
  const std::string xml = Xml(t.Get());
  EXPECT_EQ(ptjudge::Judge(xml), "") << xml;
  // Of the Feature's attributes the name is carried over and the unknown one is dropped.
  EXPECT_EQ(xml.find("extra"), std::string::npos) << xml;
  ComPtr<IXMLDOMElement> found, option, sp;
  ASSERT_EQ(ht.FindFeature(nullptr, kPsk, u"PageMediaSize", &found), S_OK);
  const char16_t* want[] = {u"210000", u"297000"};
  // The two options must arrive in the order of the source, each with its own value.
  for (LONG i = 0; i < 2; ++i) {
    ASSERT_EQ(ht.GetOption(found.Get(), &option, i), S_OK);
    ASSERT_EQ(ht.FindScoredProperty(option.Get(), kPsk, u"MediaSizeWidth", &sp), S_OK);
    WCHAR text[32];
    ASSERT_EQ(ht.GetValueText(sp.Get(), text, 32), S_OK);
    EXPECT_EQ(std::u16string(text), want[i]);
  }
  // The prefix changes in three places: the element's name, the type attribute's name and the type
  // inside that attribute's value, where s:integer has to become xsd:integer.
  EXPECT_NE(xml.find("<psf:Value xsi:type=\"xsd:integer\">297000</psf:Value>"), std::string::npos) << xml;
  // Nothing happens for null nodes.
  EXPECT_EQ(ZvPTXMLHandler::CopyTree(&hs, &ht, nullptr, ht.RootElement(), nullptr), S_OK);
}

TEST_F(PTXmlHandler, CopyTreeStopsAtTheDepthBound) {
  std::u16string nested;
  // A Property may stand under another Property, so the nesting breaks no rule of the table and
  // depth is what stops the copy.
  for (int i = 0; i < 40; ++i) nested += u"<psf:Property name='psk:P'>";
  for (int i = 0; i < 40; ++i) nested += u"</psf:Property>";
  ComPtr<IXMLDOMDocument2> s = Load(Ticket(nested, u"xmlns:psk='" + std::u16string(kPsk) + u"'"));
  ComPtr<IXMLDOMDocument2> t = Load(Ticket(u""));
  ZvPTXMLHandler& hs = Attach(s.Get());
  ZvPTXMLHandler& ht = Attach(t.Get());
  ComPtr<IXMLDOMNode> first;
  ASSERT_EQ(hs.RootElement()->get_firstChild(&first), S_OK);
  // A tree that is too deep makes the copy fail, whereas pruning drops the deeper levels and
  // carries on.
  EXPECT_EQ(ZvPTXMLHandler::CopyTree(&hs, &ht, first.Get(), ht.RootElement(), nullptr), E_INVALIDARG);
}

// The one-step copy writes what the element-by-element copy through the
// DOM writes, byte for byte, and declines (leaving the work to the DOM)
// where the scopes don't already hold every name.
TEST_F(PTXmlHandler, CopyTreeInOneStepWritesWhatTheDomCopyWrites) {
  const std::u16string ns = u"xmlns:f='" + std::u16string(kPsf) + u"' xmlns:k='" + kPsk + u"' xmlns:i='" + kXsi +
                            u"' xmlns:s='" + kXsd + u"' xmlns:p='" + kPriv + u"'";
  // Each child of this root holds a case where the two copies could differ: comments and loose
  // text, a Value with no type or with an unbound, prefixless or incomplete one, text mixed with
  // elements, names that are plain, unbound, cut off or missing, and a prefix declared again or
  // bound to another namespace further down. Others use a default namespace, an element without
  // namespace, non-ASCII text or a tab. The last ones put Property children at several levels, for
  // the copy that leaves out the top element's.
  const std::u16string crafted =
      u"<f:PrintCapabilities " + ns + u">"
      u"<f:Feature name='k:A' extra='x'><!-- c --><f:Option name='k:B' constrained='k:None'>text"
      u"<f:ScoredProperty name='p:W'><f:Value i:type='s:integer'>  12 </f:Value></f:ScoredProperty>"
      u"<f:Property name='k:DisplayName'><f:Value i:type='s:string'>Letter &amp; more</f:Value></f:Property>"
      u"</f:Option><f:Option name='k:C'/></f:Feature>"
      u"<f:Feature name='k:NoType'><f:Option name='k:O'><f:ScoredProperty name='k:S'>"
      u"<f:Value>7</f:Value><f:Value i:type='q:integer'>8</f:Value><f:Value i:type='s:'>9</f:Value>"
      u"<f:Value i:type='integer'>10</f:Value><f:Value i:type='s:integer'></f:Value>"
      u"<f:Value i:type='s:string'>a<f:Property name='k:In'>b</f:Property>c</f:Value>"
      u"</f:ScoredProperty></f:Option></f:Feature>"
      u"<f:Feature name='Plain'/><f:Feature name='q:Unbound'/><f:Feature name='k:'/><f:Feature/>"
      u"<f:Feature name='k:Inner'><f:Option xmlns:k2='" + std::u16string(kPsk) + u"' name='k2:Redeclared'/>"
      u"<f:Option xmlns:k='" + std::u16string(kPriv) + u"' name='k:Rebound'/></f:Feature>"
      u"<f:Feature xmlns='" + std::u16string(kPsf) + u"' name='k:Default'><Option name='k:D'/></f:Feature>"
      u"<f:Feature name='k:Wide'><f:Option name='k:\u00c4'/></f:Feature>"
      u"<f:Feature name='k:Tab'><f:Option name='k:T'><f:Property name='k:P'><f:Value i:type='s:string'>"
      u"a\tb</f:Value></f:Property></f:Option></f:Feature>"
      u"<f:Feature name='p:Private'><f:Option name='p:X'/><Bare name='k:N'/></f:Feature>"
      u"<f:Option name='k:WithProperties'><f:Property name='k:DisplayName'><f:Value i:type='s:string'>\u00c4</f:Value>"
      u"</f:Property><f:ScoredProperty name='k:S'><f:Value i:type='s:integer'>1</f:Value></f:ScoredProperty>"
      u"<f:Property name='p:Own'><f:Property name='k:Inner'/></f:Property></f:Option>"
      u"<f:Option name='k:ExtraProperty' xmlns:x='urn:extra'><f:Property name='x:Extra'/></f:Option>"
      u"<f:Option name='k:PlainProperties'><f:Property name='k:DisplayName'><f:Value i:type='s:string'>A4</f:Value>"
      u"</f:Property><f:ScoredProperty name='k:S'><f:Property name='k:Deep'/></f:ScoredProperty></f:Option>"
      u"<f:Value i:type='s:integer'>1</f:Value>"
      u"</f:PrintCapabilities>";
  std::u16string base;
  {
    ComPtr<IXMLDOMDocument2> file;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&file)),
              S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The driver's base file is loaded by path but kept as text, so each round below can parse a
    // fresh source from it just like the crafted one.
    ASSERT_EQ(file->load(zv::com::Variant::String(zv::Utf8ToUtf16(ZV_PT_DATA "/VQBASE2.xml")), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    Bstr text;
    ASSERT_EQ(file->get_xml(text.Out()), S_OK);
    base = text.Str();
  }
  const std::u16string allNames = u"xmlns:psk='" + std::u16string(kPsk) + u"' xmlns:ns0000='" + kPriv + u"'";
  // The first target binds all the namespaces that names need. The second lacks the keywords and
  // the private one, so they have to be declared while copying. The third binds the keywords to
  // two prefixes, so both copies must pick the same one, and it already has a child.
  const std::u16string targets[] = {Ticket(u"", allNames), Ticket(u""),
                                    Ticket(u"<psf:Feature name='psk:A'/>", allNames + u" xmlns:other='" + kPsk + u"'")};
  size_t oneStep = 0, baseCopies = 0;
  const std::u16string* sources[] = {&crafted, &base};
  for (const std::u16string* source : sources) {
    for (const std::u16string& target : targets) {
      ComPtr<IXMLDOMDocument2> s = Load(*source), one = Load(target), dom = Load(target);
      ZvPTXMLHandler& hs = Attach(s.Get());
      ZvPTXMLHandler& h1 = Attach(one.Get());
      ZvPTXMLHandler& h2 = Attach(dom.Get());
      ComPtr<IXMLDOMNode> child;
      ASSERT_EQ(hs.RootElement()->get_firstChild(&child), S_OK);
      for (; child; ) {
        ComPtr<IXMLDOMElement> element;
        // Text and comments between the elements do not answer to this interface and are skipped.
        if (child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)) == S_OK) {
          const std::string psf = U8(kPsf), xsi = U8(kXsi);
          zv::xml::NamedTreeCopy rules;
          rules.valueUri = psf;
          rules.valueLocal = "Value";
          rules.typeUri = xsi;
          rules.maxDepth = 32;
          // Through the platform directly, to count what the base file
          // copies in one step into a ticket that binds its namespaces.
          if (source == &base && &target == &targets[0]) {
            // A new target for each probe, so that nothing left by an earlier copy can help this
            // one succeed.
            ComPtr<IXMLDOMDocument2> probe = Load(target);
            ComPtr<IXMLDOMElement> probeRoot, made;
            ASSERT_EQ(probe->get_documentElement(&probeRoot), S_OK);
            const HRESULT hr = zv::xml::CopyNamedElementTree(element.Get(), probeRoot.Get(), probe.Get(), rules, &made);
            // Any answer other than S_OK means that this element would be left to the DOM, so it
            // adds to baseCopies alone.
            if (hr == S_OK) ++oneStep;
            ++baseCopies;
          }
          // As it is, and without the top element's Property children
          // (their copies removed again on the DOM's side).
          for (const bool dropProperties : {true, false}) {
            // Both targets keep what was copied before, so each copy also runs in a document that
            // has grown, with any declarations added so far.
            ComPtr<IXMLDOMElement> c1, c2;
            const HRESULT hr1 =
                dropProperties ? ZvPTXMLHandler::CopyTreeWithoutProperties(&hs, &h1, element.Get(), h1.RootElement(), &c1)
                               : ZvPTXMLHandler::CopyTree(&hs, &h1, element.Get(), h1.RootElement(), &c1);
            const HRESULT hr2 = ZvPTXMLHandler::CopyTreeByDom(&hs, &h2, element.Get(), h2.RootElement(), &c2);
            // The check of c2 matters: RemoveProperties takes null as the root and would strip the
            // target's own Property children after a copy that made nothing.
            if (dropProperties && c2) h2.RemoveProperties(c2.Get());
            const std::string name = U8(Attr(element.Get(), u"name"));
            EXPECT_EQ(hr1, hr2) << name;
            EXPECT_EQ(!c1, !c2) << name;
            ASSERT_EQ(Xml(one.Get()), Xml(dom.Get())) << name << " into " << U8(target);
          }
        }
        ComPtr<IXMLDOMNode> next;
        ASSERT_EQ(SUCCEEDED(child->get_nextSibling(&next)), true);
        child = std::move(next);
      }
    }
  }
  // Without a lower limit, an empty or nearly empty base file would let the equality below hold
  // without showing anything.
  EXPECT_GT(baseCopies, 100u);
  EXPECT_EQ(oneStep, baseCopies);
}

// Named elements made in one step are those the DOM makes, byte for byte,
// whether the scope binds their names or the DOM has to declare them.
TEST_F(PTXmlHandler, AddNamedElementInOneStepMakesWhatTheDomMakes) {
  struct Case {
    const char16_t *ns, *local, *nameNs, *nameLocal, *attrNs, *attr;
  };
  // Kept in a variable because the cases store pointers into it. It is far longer than any
  // ordinary name, as a test of buffers with a fixed size.
  const std::u16string wide = std::u16string(10000, u'a');
  // After the ordinary Feature come an empty keyword, a name without namespace, a non-ASCII name,
  // a namespace bound nowhere and an element outside the framework. Then follow element names that
  // XML does not allow: one starting with a digit, one with a colon and an empty one. The last
  // rows have very long names, an attribute name with a prefix and an element without namespace.
  // Where the DOM refuses, the one-step build must refuse alike.
  const Case cases[] = {
      {kPsf, u"Feature", kPsk, u"PageMediaSize", kPsf, u"name"},
      {kPsf, u"Option", kPsk, u"", kPsf, u"name"},
      {kPsf, u"Option", u"", u"X", kPsf, u"name"},
      {kPsf, u"ParameterInit", kPriv, u"JobName", kXsi, u"name"},
      {kPsf, u"Property", kPriv, u"\u00c4rger", kPsf, u"name"},
      {kPsf, u"Property", u"urn:unbound", u"X", kPsf, u"name"},
      {u"urn:elsewhere", u"Feature", kPsk, u"A", kPsf, u"name"},
      {kPsf, u"1bad", kPsk, u"A", kPsf, u"name"},
      {kPsf, u"bad:local", kPsk, u"A", kPsf, u"name"},
      {kPsf, u"", kPsk, u"A", kPsf, u"name"},
      {kPsf, u"Feature", kPsk, wide.c_str(), kPsf, u"name"},
      {kPsf, wide.c_str(), kPsk, u"A", kPsf, u"name"},
      {kPsf, u"Feature", kPsk, u"A", kPsf, u"psf:name"},
      {u"", u"Feature", kPsk, u"A", kPsf, u"name"},
  };
  // In the third target the root binds psk to the keywords, but its first child binds psk to
  // something else and q to the keywords. Under that child the name has to use q, as psk would put
  // it in the wrong namespace.
  const std::u16string targets[] = {
      Ticket(u"", u"xmlns:psk='" + std::u16string(kPsk) + u"' xmlns:ns0000='" + kPriv + u"'"),
      Ticket(u""),
      Ticket(u"<psf:Feature xmlns:psk='urn:other' xmlns:q='" + std::u16string(kPsk) + u"' name='q:F'/>",
             u"xmlns:psk='" + std::u16string(kPsk) + u"'"),
  };
  for (const std::u16string& target : targets)
    for (const Case& c : cases) {
      // Names are cut to 20 characters so that the long ones do not flood the message.
      const std::string what = U8(std::u16string_view(c.local).substr(0, 20)) + " " +
                               U8(std::u16string_view(c.nameLocal).substr(0, 20)) + " into " + U8(target);
      ExpectSameAsDom(
          target, what,
          [&](ZvPTXMLHandler& h, IXMLDOMNode* p) {
            ComPtr<IXMLDOMElement> e;
            const HRESULT hr = h.AddNamedElement(p, c.ns, c.local, c.nameNs, c.nameLocal, c.attrNs, c.attr, &e);
            // The element itself belongs to one document and cannot be compared with the other's,
            // so the answer is the result code and whether an element came back.
            return std::make_pair(hr, !e);
          },
          [&](ZvPTXMLHandler& h, IXMLDOMNode* p) {
            ComPtr<IXMLDOMElement> e;
            const HRESULT hr = h.AddNamedElementByDom(p, c.ns, c.local, c.nameNs, c.nameLocal, c.attrNs, c.attr, &e);
            return std::make_pair(hr, !e);
          });
    }
}

TEST_F(PTXmlHandler, AddValueInOneStepMakesWhatTheDomMakes) {
  struct Case {
    const char16_t *typeNs, *typeLocal, *text;
  };
  const std::u16string wide = std::u16string(10000, u'a');
  // The type namespace comes both from the test's own array and from pt::kXsd, so the outcome must
  // not hang on which array the pointer leads to. The texts include empty, blank and null ones,
  // line ends, and a control character with U+FFFE, which XML 1.0 does not allow. The types
  // include missing, empty and unbound parts.
  const Case cases[] = {
      {kXsd, u"string", u"abc"},
      {pt::kXsd, u"integer", u"-12"},
      {kXsd, u"string", u""},
      {kXsd, u"string", u"  "},
      {kXsd, u"string", u"tab\tand\r\nlines"},
      {kXsd, u"string", u"a\x01b\uFFFEc"},
      {kXsd, u"string", u"\u00c4rger"},
      {kXsd, u"string", nullptr},
      {nullptr, nullptr, u"untyped"},
      {kXsd, u"", u"untyped"},
      {nullptr, u"string", u"no type namespace"},
      {u"", u"string", u"no type namespace"},
      {kPriv, u"Own", u"x"},
      {u"urn:unbound", u"T", u"x"},
      {kXsd, u"bad:type", u"x"},
      {kXsd, wide.c_str(), u"x"},
      {kXsd, u"\u00c4", u"x"},
  };
  // Neither xsi nor xsd is declared here, so a typed Value needs both added.
  const std::u16string bare =
      u"<psf:PrintTicket xmlns:psf='" + std::u16string(kPsf) + u"'><psf:Feature/></psf:PrintTicket>";
  // In the third target the child binds xsd to another namespace and q to the schema's, so the
  // type must be written with q there. In the last one xsi's namespace is the child's default,
  // which does not apply to attributes, so the type attribute still needs a prefix.
  const std::u16string targets[] = {
      Ticket(u"<psf:Feature/>", u"xmlns:ns0000='" + std::u16string(kPriv) + u"'"),
      bare,
      Ticket(u"<psf:Feature xmlns:xsd='urn:other' xmlns:q='" + std::u16string(kXsd) + u"'/>"),
      Ticket(u"<psf:Feature xmlns='" + std::u16string(kXsi) + u"'/>"),
  };
  for (const std::u16string& target : targets)
    for (const Case& c : cases) {
      // Null types and texts are legal cases here but cannot be turned into a string, so a dash
      // stands for them.
      const std::string what = U8(c.typeLocal ? std::u16string_view(c.typeLocal).substr(0, 20) : u"-") + " " +
                               U8(c.text ? c.text : u"-") + " into " + U8(target);
      ExpectSameAsDom(
          target, what,
          [&](ZvPTXMLHandler& h, IXMLDOMNode* p) { return h.AddValue(p, c.typeNs, c.typeLocal, c.text); },
          [&](ZvPTXMLHandler& h, IXMLDOMNode* p) { return h.AddValueByDom(p, c.typeNs, c.typeLocal, c.text); });
    }
}

TEST_F(PTXmlHandler, ValuesPropertiesAndSelection) {
  ComPtr<IXMLDOMDocument2> d = Load(Ticket(u"", u"xmlns:psk='" + std::u16string(kPsk) + u"'"));
  ZvPTXMLHandler& h = Attach(d.Get());
  EXPECT_EQ(h.AddValue(nullptr, kXsd, u"integer", nullptr), E_INVALIDARG);  // left without content
  ComPtr<IXMLDOMElement> v;
  // The failed call has still put its Value into the ticket, directly under the root, where the
  // judge objects to it. It has to be removed before the steps below.
  EXPECT_EQ(h.GetValueElement(h.RootElement(), &v), S_OK);
  EXPECT_EQ(ptjudge::Judge(Xml(d.Get())), "Value under PrintTicket");
  ASSERT_EQ(h.RemoveChild(nullptr, v.Get()), S_OK);
  ComPtr<IXMLDOMElement> p;
  ASSERT_EQ(h.SetProperty(nullptr, kPsk, u"A", kXsd, u"string", nullptr, &p), S_OK);
  // A Property set with null text is made without any Value child.
  EXPECT_EQ(h.GetValueElement(p.Get(), &v), S_FALSE);
  ASSERT_EQ(h.SetProperty(nullptr, kPsk, u"B", kXsd, u"string", u"x", nullptr), S_OK);
  // Setting A again replaces the empty Property from before, so the selection below finds one and
  // not two.
  ASSERT_EQ(h.SetProperty(nullptr, kPsk, u"A", kXsd, u"string", u"y", nullptr), S_OK);
  EXPECT_EQ(h.SetProperty(nullptr, kPsk, nullptr, kXsd, u"string", u"y", nullptr), E_INVALIDARG);
  ASSERT_EQ(h.SetSelectionNamespaces(Bstr(u"f"), Bstr(u"k"), nullptr), S_OK);
  ComPtr<IXMLDOMNodeList> props;
  // The path's own prefix f was chosen in the call above and need not match the document's psf.
  // Inside the quotes psk:A is compared as plain text, so there it must be the prefix the ticket
  // uses.
  ASSERT_EQ(d->selectNodes(Bstr(u"/f:PrintTicket/f:Property[@name='psk:A']"), &props), S_OK);
  LONG n = 0;
  ASSERT_EQ(props->get_length(&n), S_OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(h.RemoveProperties(nullptr), S_OK);
  ComPtr<IXMLDOMElement> none;
  // With no child nodes at all the answer is S_OK and a null element, so a caller has to test the
  // pointer and not just the result code.
  EXPECT_EQ(h.GetChildElement(h.RootElement(), kPsf, u"Property", &none, 0), S_OK);  // no child nodes left
  EXPECT_FALSE(none);
  // A prefix of 300 characters is refused as an argument and not cut short.
  EXPECT_EQ(h.SetSelectionNamespaces(Bstr(std::u16string(300, u'p')), nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
