// Option states of the capabilities: the marking family as a table, the
// staple-position and resolution rules, and the per-request pass on a
// document of every feature the pass marks.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/model_header.h"
#include "framework/pdmain.h"
#include "model_flag_words_support.h"
#include "platform/devmode.h"
#include "print_capabilities.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// The open root element shared by the test documents. It declares each prefix used in them, so
// callers must append their features and then the closing psf:PrintCapabilities tag themselves.
// The prefix ns0000 stands for the printer's private namespace. Without these declarations the
// names in the document and the XPath in AtLevel could not be resolved.
const char kHead[] =
    "<psf:PrintCapabilities version='1' "
    "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
    "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
    "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_'>";

// Joins one empty Option element per name, in the order given. None carries a constrained
// attribute, so an option made here shows up in AtLevel only after an operation has marked it.
// Names go into the markup unescaped and must be valid inside single quotes.
std::string Options(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += "<psf:Option name='" + n + "'/>";
  return s;
}
// The body is inserted as it stands, so it may hold options, another Feature, or both. AllFeatures
// uses this to nest the feeding-edge feature inside psk:JobBindAllDocuments.
std::string Feature(const std::string& name, const std::string& body) {
  return "<psf:Feature name='" + name + "'>" + body + "</psf:Feature>";
}
// An option with one integer ScoredProperty, for features where the number matters besides the
// name. Scored("psk:Two", "psk:SheetsPerPage", 2) gives option psk:Two holding the property with
// an xsd:integer Value of 2.
std::string Scored(const std::string& option, const std::string& prop, int v) {
  return "<psf:Option name='" + option + "'><psf:ScoredProperty name='" + prop +
         "'><psf:Value xsi:type='xsd:integer'>" + std::to_string(v) + "</psf:Value></psf:ScoredProperty></psf:Option>";
}

// Every feature a marking operation looks for, some by their fallback name.
std::string AllFeatures() {
  // Most features pair a neutral option with one or more that can be barred, so a test can see
  // both what is marked and what is spared. A few entries are there to catch overreach:
  // ns0000:Other in the job name, psk:BindLeft next to psk:Booklet, and ns0000:Resolution1200Fast,
  // which has the same ResolutionX of 600 as psk:R600.
  return std::string(kHead) +
         Feature("psk:DocumentDuplex", Options({"psk:OneSided", "psk:TwoSidedLongEdge", "psk:TwoSidedShortEdge"})) +
         Feature("psk:DocumentStaple", Options({"psk:None", "psk:StapleTopLeft", "psk:SaddleStitch"})) +
         Feature("psk:JobHolePunch", Options({"psk:None", "psk:LeftEdge"})) +
         Feature("psk:JobBindAllDocuments",
                 Options({"psk:None", "psk:BindLeft", "psk:Booklet"}) +
                     Feature("ns0000:JobBindAllDocumentsFeedingEdge", Options({"psk:None", "ns0000:ShortEdge"}))) +
         Feature("psk:PageScaling", Options({"psk:None", "psk:Custom"})) +
         Feature("psk:DocumentCollate", Options({"psk:Collated", "psk:Uncollated"})) +
         Feature("psk:PageMirrorImage", Options({"psk:None", "psk:MirrorImageWidth"})) +
         Feature("psk:PageNegativeImage", Options({"psk:None", "psk:Negative"})) +
         Feature("psk:DocumentCoverFront", Options({"psk:NoCover", "psk:PrintFront"})) +
         Feature("psk:JobPrimaryCoverBack", Options({"psk:NoCover", "psk:BlankCover"})) +
         Feature("ns0000:JobPageInsert",
                 Options({"ns0000:NoPageInsert", "ns0000:PrintFront", "ns0000:PrintBack", "ns0000:PrintBoth"})) +
         Feature("ns0000:JobTransparencyInterleaving", Options({"ns0000:NoInterleaving", "ns0000:BlankInterleaving"})) +
         Feature("ns0000:JobStorage", Options({"psk:None", "ns0000:QuickCopy", "ns0000:UserBox"})) +
         Feature("ns0000:JobJobName", Options({"ns0000:ApplicationDefined", "ns0000:CustomJobName", "ns0000:Other"})) +
         Feature("psk:PageOrientation",
                 Options({"psk:Portrait", "psk:Landscape", "psk:ReverseLandscape", "psk:ReversePortrait"})) +
         Feature("ns0000:JobSeparation", Options({"psk:None", "ns0000:Offset", "ns0000:Rotate"})) +
         Feature("ns0000:JobEdgeSmoothing", Options({"psk:Off", "psk:On"})) +
         Feature("ns0000:JobColorCorrection", Options({"psk:None", "ns0000:VividColors"})) +
         Feature("psk:PageOutputColor", Options({"psk:Color", "psk:Grayscale", "psk:Monochrome"})) +
         Feature("psk:PagePoster", Scored("psk:One", "psk:SheetsPerPage", 1) + Scored("psk:Two", "psk:SheetsPerPage", 2) +
                                       Scored("psk:Four", "psk:SheetsPerPage", 4)) +
         Feature("psk:DocumentNUp", Scored("psk:N1", "psk:PagesPerSheet", 1) + Scored("psk:N2", "psk:PagesPerSheet", 2) +
                                        Scored("psk:N4", "psk:PagesPerSheet", 4)) +
         Feature("ns0000:JobAccounting", Options({"psk:Off", "ns0000:UseSpecificID", "ns0000:DisplayList"})) +
         Feature("ns0000:JobUserLogin", Options({"psk:Off", "ns0000:PromptOnly", "ns0000:VerifyUsername"})) +
         Feature("ns0000:JobColorPageCount", Options({"psk:Off", "psk:On"})) +
         Feature("psk:PageResolution", Scored("psk:R1200", "psk:ResolutionX", 1200) +
                                           Scored("psk:R600", "psk:ResolutionX", 600) +
                                           Scored("ns0000:Resolution1200Fast", "psk:ResolutionX", 600) +
                                           Scored("psk:R300", "psk:ResolutionX", 300)) +
         "</psf:PrintCapabilities>";
}

// "feature option" of every option at the level.
std::set<std::string> AtLevel(IXMLDOMDocument2* doc, const std::string& level) {
  // A set makes the result independent of document order and lets tests compare it with a literal.
  // The level is matched as the exact text of the constrained attribute, so an option without the
  // attribute belongs to no level, not even psk:None.
  std::set<std::string> out;
  // Both properties must be set before selectNodes: the first chooses XPath as the query language,
  // the second binds the psf prefix used in the query. Prefixes declared in the document itself do
  // not count for the query.
  EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), zv::com::Variant::String(u"XPath")), S_OK);
  EXPECT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"), zv::com::Variant::String(zv::Utf8ToUtf16(kSelection))),
            S_OK);
  ComPtr<IXMLDOMNodeList> list;
  const std::string xpath = "//psf:Option[@constrained='" + level + "']";
  // A query that fails or gives no list ends in an empty set, the same result as a document with
  // nothing at this level.
  if (doc->selectNodes(Bstr(zv::Utf8ToUtf16(xpath)), &list) != S_OK || !list) return out;
  LONG n = 0;
  list->get_length(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IXMLDOMNode> node, parent;
    list->get_item(i, &node);
    // The feature name is taken from the direct parent, so an option of a nested feature is listed
    // under the inner one: "ns0000:JobBindAllDocumentsFeedingEdge ns0000:ShortEdge", not under
    // psk:JobBindAllDocuments.
    node->get_parentNode(&parent);
    ComPtr<IXMLDOMElement> e, p;
    node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e));
    parent->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&p));
    zv::com::Variant a, b;
    e->getAttribute(Bstr(u"name"), &a);
    p->getAttribute(Bstr(u"name"), &b);
    out.insert(zv::Utf16ToUtf8(b.bstrVal) + " " + zv::Utf16ToUtf8(a.bstrVal));
  }
  return out;
}

// Fixture for the tests that need COM and a printer model. UseModel fills pd, PutSetup adjusts its
// setup block, Run applies an operation to a newly loaded document, and AtLevel reads the marks
// back. The model and setup have to be in place before Run, because the operation reads them while
// it runs.
class OptionStatesTest : public ::testing::Test {
 protected:
  // COM must be up before Load creates a document. SUCCEEDED also accepts S_FALSE, which
  // CoInitialize returns when the thread is already initialized; that call needs its
  // CoUninitialize as well. Documents are locals of the test bodies, so they are released before
  // TearDown.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // Runs fn on a fresh document of every feature; the document after it.
  ComPtr<IXMLDOMDocument2> Run(const std::function<void(IZvPrintCapabilities&, ZvPTXMLHandler*)>& fn,
                               const std::string& text = AllFeatures()) {
    // Each call parses the text again, so marks from an earlier Run never reach the next one, even
    // when both use the same text.
    ComPtr<IXMLDOMDocument2> doc = Load(text);
    ZvPTXMLHandler xml;
    EXPECT_EQ(xml.SetDocument(doc.Get()), S_OK);
    // Gives up one reference by hand, apart from the one the ComPtr drops when it is destroyed.
    // The document is still returned and queried afterwards, so the ComPtr's own reference has to
    // outlast this call.
    doc->Release();
    // The operation's HRESULT is not passed on. A test that cares about it checks it inside its
    // lambda or, as in the fallback test, drives the handler directly.
    fn(caps, &xml);
    // Done while the handler and the document both still exist; the handler goes out of scope on
    // return, whereas the document lives on in the caller.
    xml.ReleaseRootElement();
    return doc;
  }
  // The small model with the header words and quality flags given.
  void UseModel(DWORD h198 = 0, DWORD h206 = 0, DWORD h210 = 0x20000, WORD qualityFlags = 0xF, DWORD h190 = 0) {
    // The arguments are named after the header offsets they fill. The defaults matter to callers:
    // the test that keeps the left staple positions relies on the default h210, while the one
    // without the rule builds that word from a flag list.
    UseModelOn(pd, h198, h206, h210, qualityFlags, h190);
  }
  // Static and given its target, so that a test can set up a second printer data object, such as
  // local or disk, without touching the fixture's pd.
  static void UseModelOn(mdtest::CTestPrinterData& pd, DWORD h198, DWORD h206, DWORD h210, WORD qualityFlags,
                         DWORD h190 = 0) {
    Model m;
    // Build is told to leave out its own quality section, since one with chosen flags is added by
    // hand below.
    m.bQuality = false;
    m.h190 = h190;
    m.h210 = h210;
    m.Build(pd);
    // The words at 190 and 210 are handed to Build, but those at 198 and 206 are patched into the
    // image afterwards, relative to m.header. All patches and the added section must come before
    // UseImage at the end, which is given the completed image.
    m.image.Put<DWORD>(m.header + 198, h198);
    m.image.Put<DWORD>(m.header + 206, h206);
    const size_t q = m.image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    m.image.Put<WORD>(q + 12, 0);
    m.image.Put<WORD>(q + 14, 600);
    // The flag word that decides which resolutions stay open. The default 0xF leaves every listed
    // resolution open in ResolutionsFollowTheQualityFlagsAndTheSetup, and 0 bars all of them but
    // psk:R400.
    m.image.Put<WORD>(q + 34, qualityFlags);
    pd.UseImage(m.image);
  }
  template <typename T>
  void PutSetup(size_t offset, T v) {
    // Writes the setup block by byte offset. T sets how many bytes change, so callers name it:
    // PutSetup<BYTE>(1020, 1) writes one byte, where a deduced int would overwrite four. memcpy
    // keeps this valid at unaligned offsets; the offset plus sizeof v must stay inside pd.setup.
    std::memcpy(reinterpret_cast<BYTE*>(&pd.setup) + offset, &v, sizeof v);
  }

  mdtest::CTestPrinterData pd;
  // One object serves all Run calls within a test. GoogleTest builds a new fixture for each test,
  // so nothing in it or in pd carries over from one test to another.
  IZvPrintCapabilities caps;
};

using Op = std::function<void(IZvPrintCapabilities&, ZvPTXMLHandler*)>;

// One row per operation, each run on a document that holds the features of all the others. Because
// the whole set at the level is compared, a row fails if its operation misses an option and also
// if it marks one in a feature that is not its own.
TEST_F(OptionStatesTest, EachMarkingOperationRaisesItsOptionsOnly) {
  struct Row {
    const char* name;
    Op op;
    std::set<std::string> raised;
  };
  // All rows pass level 1, which appears in the document as psk:PrintTicketSettings. What is
  // spared differs: duplex keeps psk:OneSided, colour output keeps psk:Monochrome, and NUp with 2
  // keeps psk:N2 while N1 and N4 are raised. Accounting without an option spares psk:Off, but when
  // told to keep DisplayList it raises psk:Off along with UseSpecificID.
  const Row rows[] = {
      {"Duplex", [](auto& c, auto* x) { c.ConstrainDuplex(x, 1); },
       {"psk:DocumentDuplex psk:TwoSidedLongEdge", "psk:DocumentDuplex psk:TwoSidedShortEdge"}},
      {"Staple", [](auto& c, auto* x) { c.ConstrainStaple(x, 1); },
       {"psk:DocumentStaple psk:StapleTopLeft", "psk:DocumentStaple psk:SaddleStitch"}},
      {"HolePunch (fallback)", [](auto& c, auto* x) { c.ConstrainHolePunch(x, 1); }, {"psk:JobHolePunch psk:LeftEdge"}},
      {"Booklet (fallback)", [](auto& c, auto* x) { c.ConstrainBooklet(x, 1); }, {"psk:JobBindAllDocuments psk:Booklet"}},
      {"Scaling", [](auto& c, auto* x) { c.ConstrainScaling(x, 1); }, {"psk:PageScaling psk:Custom"}},
      {"Uncollated", [](auto& c, auto* x) { c.ConstrainUncollated(x, 1); }, {"psk:DocumentCollate psk:Uncollated"}},
      {"MirrorImage", [](auto& c, auto* x) { c.ConstrainMirrorImage(x, 1); }, {"psk:PageMirrorImage psk:MirrorImageWidth"}},
      {"NegativeImage", [](auto& c, auto* x) { c.ConstrainNegativeImage(x, 1); }, {"psk:PageNegativeImage psk:Negative"}},
      {"Covers", [](auto& c, auto* x) { c.ConstrainCovers(x, 1); },
       {"psk:DocumentCoverFront psk:PrintFront", "psk:JobPrimaryCoverBack psk:BlankCover"}},
      {"PageInsert", [](auto& c, auto* x) { c.ConstrainPageInsert(x, 1); },
       {"ns0000:JobPageInsert ns0000:PrintFront", "ns0000:JobPageInsert ns0000:PrintBack",
        "ns0000:JobPageInsert ns0000:PrintBoth"}},
      {"PageInsertPrint", [](auto& c, auto* x) { c.ConstrainPageInsertPrint(x, 1); },
       {"ns0000:JobPageInsert ns0000:PrintBack", "ns0000:JobPageInsert ns0000:PrintBoth"}},
      {"TransparencyInterleaving", [](auto& c, auto* x) { c.ConstrainTransparencyInterleaving(x, 1); },
       {"ns0000:JobTransparencyInterleaving ns0000:BlankInterleaving"}},
      {"JobStorage", [](auto& c, auto* x) { c.ConstrainJobStorage(x, 1); },
       {"ns0000:JobStorage ns0000:QuickCopy", "ns0000:JobStorage ns0000:UserBox"}},
      {"JobStorageOption", [](auto& c, auto* x) { c.ConstrainJobStorageOption(x, 1, kPriv, u"UserBox"); },
       {"ns0000:JobStorage ns0000:UserBox"}},
      {"JobName", [](auto& c, auto* x) { c.ConstrainJobName(x, 1); },
       {"ns0000:JobJobName ns0000:ApplicationDefined", "ns0000:JobJobName ns0000:CustomJobName"}},
      {"ReverseOrientation", [](auto& c, auto* x) { c.ConstrainReverseOrientation(x, 1); },
       {"psk:PageOrientation psk:ReverseLandscape", "psk:PageOrientation psk:ReversePortrait"}},
      {"FeedingEdge", [](auto& c, auto* x) { c.ConstrainFeedingEdge(x, 1); },
       {"ns0000:JobBindAllDocumentsFeedingEdge ns0000:ShortEdge"}},
      {"OffsetSeparation", [](auto& c, auto* x) { c.ConstrainOffsetSeparation(x, 1); },
       {"ns0000:JobSeparation ns0000:Offset"}},
      {"RotateSeparation", [](auto& c, auto* x) { c.ConstrainRotateSeparation(x, 1); },
       {"ns0000:JobSeparation ns0000:Rotate"}},
      {"EdgeSmoothingOff", [](auto& c, auto* x) { c.ConstrainEdgeSmoothingOff(x, 1); },
       {"ns0000:JobEdgeSmoothing psk:Off"}},
      {"ColorCorrection", [](auto& c, auto* x) { c.ConstrainColorCorrection(x, 1); },
       {"ns0000:JobColorCorrection ns0000:VividColors"}},
      {"ColorOutput", [](auto& c, auto* x) { c.ConstrainColorOutput(x, 1); },
       {"psk:PageOutputColor psk:Color", "psk:PageOutputColor psk:Grayscale"}},
      {"Poster", [](auto& c, auto* x) { c.ConstrainPoster(x, 1); }, {"psk:PagePoster psk:Two", "psk:PagePoster psk:Four"}},
      {"NUp 2", [](auto& c, auto* x) { c.ConstrainNUp(x, 1, 2); }, {"psk:DocumentNUp psk:N1", "psk:DocumentNUp psk:N4"}},
      {"JobAccounting without option", [](auto& c, auto* x) { c.ConstrainJobAccounting(x, 1, nullptr, nullptr); },
       {"ns0000:JobAccounting ns0000:UseSpecificID", "ns0000:JobAccounting ns0000:DisplayList"}},
      {"JobAccounting keeping DisplayList",
       [](auto& c, auto* x) { c.ConstrainJobAccounting(x, 1, kPriv, u"DisplayList"); },
       {"ns0000:JobAccounting psk:Off", "ns0000:JobAccounting ns0000:UseSpecificID"}},
      {"UserLogin without option", [](auto& c, auto* x) { c.ConstrainUserLogin(x, 1, nullptr, nullptr); },
       {"ns0000:JobUserLogin ns0000:PromptOnly", "ns0000:JobUserLogin ns0000:VerifyUsername"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComPtr<IXMLDOMDocument2> doc = Run(row.op);
    EXPECT_EQ(AtLevel(doc.Get(), "psk:PrintTicketSettings"), row.raised);
    // Guards against an operation that marks the right options but also raises something beyond
    // the level it was given.
    EXPECT_TRUE(AtLevel(doc.Get(), "psk:DeviceSettings").empty());
  }
}

// The level argument is 1 here as in the table above, yet the mark must appear at
// psk:DeviceSettings and nothing at the ticket level. That is why this operation has its own test
// instead of a row.
TEST_F(OptionStatesTest, TheColorPageCountIsAlwaysAtDeviceSettings) {
  struct Row {
    bool bOff;
    const char* raised;
  };
  // The flag names the option to bar: true raises psk:Off, so the count cannot be switched off,
  // and false raises psk:On.
  for (const Row r : {Row{true, "ns0000:JobColorPageCount psk:Off"}, Row{false, "ns0000:JobColorPageCount psk:On"}}) {
    ComPtr<IXMLDOMDocument2> doc = Run([&](auto& c, auto* x) { c.ConstrainColorPageCount(x, 1, r.bOff); });
    EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"), std::set<std::string>{r.raised});
    EXPECT_TRUE(AtLevel(doc.Get(), "psk:PrintTicketSettings").empty());
  }
}

TEST_F(OptionStatesTest, TheFallbackFeatureIsUsedOnlyWithoutTheFirst) {
  // psk:A and psk:B are invented names. That they get marked shows that ConstrainDuplex bars
  // whatever is not psk:OneSided and does not look for known two-sided options.
  const std::string both = std::string(kHead) + Feature("psk:DocumentDuplex", Options({"psk:OneSided", "psk:A"})) +
                           Feature("psk:JobDuplexAllDocumentsContiguously", Options({"psk:OneSided", "psk:B"})) +
                           "</psf:PrintCapabilities>";
  ComPtr<IXMLDOMDocument2> doc = Run([](auto& c, auto* x) { c.ConstrainDuplex(x, 1); }, both);
  // Set equality also proves that psk:B in the second feature was left alone, although that
  // feature is present and would be used if it stood by itself.
  EXPECT_EQ(AtLevel(doc.Get(), "psk:PrintTicketSettings"), std::set<std::string>{"psk:DocumentDuplex psk:A"});
  const std::string fallback = std::string(kHead) +
                               Feature("psk:JobDuplexAllDocumentsContiguously", Options({"psk:OneSided", "psk:B"})) +
                               "</psf:PrintCapabilities>";
  doc = Run([](auto& c, auto* x) { c.ConstrainDuplex(x, 1); }, fallback);
  EXPECT_EQ(AtLevel(doc.Get(), "psk:PrintTicketSettings"),
            std::set<std::string>{"psk:JobDuplexAllDocumentsContiguously psk:B"});
  // Neither: nothing, and S_FALSE.
  ComPtr<IXMLDOMDocument2> none = Load(std::string(kHead) + "</psf:PrintCapabilities>");
  // The handler is driven by hand, in the same order of calls as Run, because here the return
  // value is the point of the check.
  ZvPTXMLHandler xml;
  ASSERT_EQ(xml.SetDocument(none.Get()), S_OK);
  none->Release();
  EXPECT_EQ(caps.ConstrainDuplex(&xml, 1), S_FALSE);
  xml.ReleaseRootElement();
}

// The levels rank as None, PrintTicketSettings, AdminSettings, DeviceSettings. An operation may
// lift an option to its level but must not lower one that already stands higher, so several rules
// can mark the same option in any order and the strictest one wins.
TEST_F(OptionStatesTest, LevelsOnlyRise) {
  const std::string text = std::string(kHead) +
                           "<psf:Feature name='psk:DocumentDuplex'><psf:Option name='psk:OneSided'/>"
                           "<psf:Option name='psk:Dev' constrained='psk:DeviceSettings'/>"
                           "<psf:Option name='psk:Admin' constrained='psk:AdminSettings'/>"
                           "<psf:Option name='psk:Ticket' constrained='psk:PrintTicketSettings'/>"
                           "<psf:Option name='psk:Open' constrained='psk:None'/></psf:Feature></psf:PrintCapabilities>";
  // At level 1, Dev and Admin keep their stricter marks, Ticket is already there, and Open goes up
  // from psk:None.
  ComPtr<IXMLDOMDocument2> doc = Run([](auto& c, auto* x) { c.ConstrainDuplex(x, 1); }, text);
  EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"), std::set<std::string>{"psk:DocumentDuplex psk:Dev"});
  EXPECT_EQ(AtLevel(doc.Get(), "psk:AdminSettings"), std::set<std::string>{"psk:DocumentDuplex psk:Admin"});
  EXPECT_EQ(AtLevel(doc.Get(), "psk:PrintTicketSettings"),
            (std::set<std::string>{"psk:DocumentDuplex psk:Ticket", "psk:DocumentDuplex psk:Open"}));
  // At level 3 all four end at DeviceSettings. The text is loaded afresh, so this is a direct rise
  // from the original levels and not a second step after the level 1 run.
  doc = Run([](auto& c, auto* x) { c.ConstrainDuplex(x, 3); }, text);
  EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"),
            (std::set<std::string>{"psk:DocumentDuplex psk:Dev", "psk:DocumentDuplex psk:Admin",
                                   "psk:DocumentDuplex psk:Ticket", "psk:DocumentDuplex psk:Open"}));
  // psk:OneSided is still free but does not appear, since it has no constrained attribute at all.
  EXPECT_EQ(AtLevel(doc.Get(), "psk:None"), std::set<std::string>{});
}

TEST_F(OptionStatesTest, TheFeedingEdgeRowsOfTheBindingWord) {
  struct Row {
    int e, k, c, d, row;
  };
  // The Part's table: left 0, right 1, top 2, bottom 3.
  const Row rows[] = {{0, 1, 0, 0, 0}, {2, 2, 0, 0, 0}, {4, 1, 0, 1, 0}, {4, 2, 1, 2, 0}, {1, 1, 0, 0, 1},
                      {3, 2, 0, 0, 1}, {4, 1, 1, 0, 1}, {4, 2, 0, 3, 1}, {0, 2, 0, 1, 2}, {2, 1, 0, 0, 2},
                      {4, 2, 1, 0, 2}, {4, 1, 2, 3, 2}, {1, 2, 0, 0, 3}, {3, 1, 0, 0, 3}, {4, 2, 0, 1, 3},
                      {4, 1, 3, 0, 3}, {0, 0, 0, 0, -1}, {4, 1, 2, 0, 2},  {5, 1, 0, 0, -1}, {4, 3, 0, 0, -1}};
  for (const Row& r : rows) {
    // Packs the fields as e in the low bits, k from bit 10, c from bit 12 and d from bit 14, with
    // 0x200 set in each word tested. {4, 2, 1, 0} becomes 0x4 + 0x200 + 0x800 + 0x1000 = 0x1A04.
    const WORD w = static_cast<WORD>(r.e | 0x200 | (r.k << 10) | (r.c << 12) | (r.d << 14));
    EXPECT_EQ(IZvPrintCapabilities::StapleEdgeRow(w), r.row) << r.e << " " << r.k << " " << r.c << " " << r.d;
  }
}

std::string StapleDocument() {
  // Holds ns0000:StapleTopLeft beside psk:StapleTopLeft so the tests can tell whether positions
  // are matched by full name. Both staple tests expect the private one to be raised while the psk
  // one stays.
  return std::string(kHead) +
         Feature("psk:DocumentStaple",
                 Options({"psk:None", "psk:StapleTopLeft", "psk:StapleTopRight", "psk:StapleBottomLeft",
                          "psk:StapleBottomRight", "psk:StapleDualLeft", "psk:StapleDualTop", "psk:SaddleStitch",
                          "ns0000:StapleTopLeft"})) +
         "</psf:PrintCapabilities>";
}

TEST_F(OptionStatesTest, TheFeedingEdgeRuleKeepsTheLeftPositions) {
  UseModel();
  // In the layout of the previous table, 0x0600 is 0x200 plus k = 1 from bit 10, with e = 0.
  // StapleEdgeRow gives row 0, the left edge, so TopLeft, BottomLeft and DualLeft stay open
  // together with psk:None.
  mdtest::PutMain<WORD>(pd, 902, 0x0600);
  ComPtr<IXMLDOMDocument2> doc =
      Run([&](auto& c, auto* x) { c.ConstrainStaplePositions(x, &pd, nullptr, 3); }, StapleDocument());
  // The saddle stitch is raised too, since it is not one of the left positions.
  EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"),
            (std::set<std::string>{"psk:DocumentStaple psk:StapleTopRight", "psk:DocumentStaple psk:StapleBottomRight",
                                   "psk:DocumentStaple psk:StapleDualTop", "psk:DocumentStaple psk:SaddleStitch",
                                   "psk:DocumentStaple ns0000:StapleTopLeft"}));
}

// The rule is off when either half is missing: the first case has the word but not the model flag,
// the others have the flag but a zero word. In all of them psk:StapleTopLeft, StapleTopRight and
// StapleDualLeft stay, whatever the edge.
TEST_F(OptionStatesTest, WithoutTheFeedingEdgeRuleTheFixedPositionsStay) {
  struct Case {
    mdtest::FlagList flags;
    WORD wFeedingEdge, wStaple;  // pdMain's words
    bool saddleKept;
  };
  const ModelHeaderFlag kFeedingEdge = model_header::kFeedingEdge;
  // The saddle stitch depends on the staple word. It stays with 0x0201 but is raised with 0x0200
  // and with 0x0001, so neither part is enough by itself.
  for (const Case& c : {Case{{}, 0x0600, 0x0201, true}, Case{{kFeedingEdge}, 0, 0x0201, true},
                        Case{{kFeedingEdge}, 0, 0x0200, false}, Case{{kFeedingEdge}, 0, 0x0001, false}}) {
    SCOPED_TRACE(c.wFeedingEdge);
    // New printer data for each case, so that words written into the main block by one case cannot
    // affect the next.
    mdtest::CTestPrinterData local;
    UseModelOn(local, 0, 0, mdtest::WordOf(c.flags, 210), 0xF);
    mdtest::PutMain<WORD>(local, offsetof(PDMAIN, wFeedingEdge), c.wFeedingEdge);
    mdtest::PutMain<WORD>(local, offsetof(PDMAIN, Staple.wStaple), c.wStaple);
    ComPtr<IXMLDOMDocument2> doc =
        Run([&](auto& cp, auto* x) { cp.ConstrainStaplePositions(x, &local, nullptr, 1); }, StapleDocument());
    std::set<std::string> raised = {"psk:DocumentStaple psk:StapleBottomLeft", "psk:DocumentStaple psk:StapleBottomRight",
                                    "psk:DocumentStaple psk:StapleDualTop", "psk:DocumentStaple ns0000:StapleTopLeft"};
    if (!c.saddleKept) raised.insert("psk:DocumentStaple psk:SaddleStitch");
    EXPECT_EQ(AtLevel(doc.Get(), "psk:PrintTicketSettings"), raised);
  }
}

// A resolution stays open only if the quality flags allow it and the setup does not rule it out,
// as the case with all flags set and 0x40000 in the setup shows.
TEST_F(OptionStatesTest, ResolutionsFollowTheQualityFlagsAndTheSetup) {
  struct Case {
    WORD flags;
    DWORD s16;
    std::set<std::string> raised;
  };
  // Flags 0x4 spare psk:R600 but raise ns0000:Resolution1200Fast, though both have ResolutionX
  // 600, so the horizontal value alone does not decide. The setup value 0x40000 leaves the same
  // single resolution open even with flags 0xF.
  const Case cases[] = {
      {0xF, 0, {}},
      {0xF, 0x40000, {"psk:PageResolution psk:R1200", "psk:PageResolution ns0000:Resolution1200Fast",
                      "psk:PageResolution psk:R300"}},
      {0x0, 0, {"psk:PageResolution psk:R1200", "psk:PageResolution psk:R600",
                "psk:PageResolution ns0000:Resolution1200Fast", "psk:PageResolution psk:R300"}},
      {0x4, 0, {"psk:PageResolution psk:R1200", "psk:PageResolution ns0000:Resolution1200Fast",
                "psk:PageResolution psk:R300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The lambda ignores the shared object that Run passes in and uses this one, so each case
    // starts with no state from the case before it.
    IZvPrintCapabilities fresh;
    UseModel(0, 0, 0x20000, c.flags);
    PutSetup<DWORD>(16, c.s16);
    // psk:R400 is added to the usual list and is expected in no case, not even with flags 0: a
    // resolution the rule does not know is left unmarked.
    const std::string text = std::string(kHead) +
                             Feature("psk:PageResolution", Scored("psk:R1200", "psk:ResolutionX", 1200) +
                                                               Scored("psk:R600", "psk:ResolutionX", 600) +
                                                               Scored("ns0000:Resolution1200Fast", "psk:ResolutionX", 600) +
                                                               Scored("psk:R300", "psk:ResolutionX", 300) +
                                                               Scored("psk:R400", "psk:ResolutionX", 400)) +
                             "</psf:PrintCapabilities>";
    // Level 3, so the marks are read at psk:DeviceSettings.
    ComPtr<IXMLDOMDocument2> doc = Run([&](auto&, auto* x) { fresh.ConstrainResolutions(x, &pd, 3); }, text);
    EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"), c.raised);
  }
}

TEST_F(OptionStatesTest, TheModesTheSetupFixes) {
  const ModelHeaderFlag kAccounting = model_header::kJobAccounting, kLogin = model_header::kUserLogin;
  struct A {
    mdtest::FlagList flags;
    DWORD s16;
    BYTE b20, b21;
    int mode;
  };
  // Without the model flag the mode is 0 whatever the setup holds. With it, b20 or the bit
  // 0x1000000 gives 1, and that bit wins over 0x10. Otherwise 0x10 and b21 decide together: 0x10
  // alone gives 2, both give 3, b21 alone gives 4 and neither gives 0.
  for (const A& a : {A{{}, 0x10, 1, 1, 0}, A{{kAccounting}, 0, 1, 0, 1}, A{{kAccounting}, 0x10, 0, 0, 2},
                     A{{kAccounting}, 0x1000010, 0, 0, 1}, A{{kAccounting}, 0x10, 0, 1, 3},
                     A{{kAccounting}, 0, 0, 1, 4}, A{{kAccounting}, 0, 0, 0, 0}})
    EXPECT_EQ(IZvPrintCapabilities::AccountingMode(mdtest::WordOf(a.flags, 190), a.s16, a.b20, a.b21), a.mode)
        << a.s16 << " " << int(a.b21);
  struct U {
    mdtest::FlagList flags;
    BYTE b1021, b1022;
    int mode;
  };
  // Again 0 without the model flag. With it, two zero bytes give mode 1, not 0 as for accounting,
  // and the pairs (0,1), (1,1) and (1,0) give 2, 3 and 4.
  for (const U& u : {U{{}, 1, 1, 0}, U{{kLogin}, 0, 0, 1}, U{{kLogin}, 0, 1, 2}, U{{kLogin}, 1, 1, 3},
                     U{{kLogin}, 1, 0, 4}})
    EXPECT_EQ(IZvPrintCapabilities::UserLoginMode(mdtest::WordOf(u.flags, 206), u.b1021, u.b1022), u.mode);
}

// With both switched on in the setup, the full pass bars every accounting and login option except
// psk:Off.
TEST_F(OptionStatesTest, AccountingAndLoginBothOnLeaveOnlyOffOpen) {
  UseModel();
  PutSetup<DWORD>(16, 0x4);
  PutSetup<BYTE>(1020, 1);
  // The null third argument means no DEVMODE is supplied, and 0 is the result of a pass that runs
  // to its end. Compare the last test, where it stops early and returns 1.
  ComPtr<IXMLDOMDocument2> doc = Run([&](auto& c, auto* x) { EXPECT_EQ(c.UpdateOptionStates(x, &pd, nullptr), 0); });
  const std::set<std::string> device = AtLevel(doc.Get(), "psk:DeviceSettings");
  // Single options are counted instead of comparing the whole set, because the pass also marks
  // other features of this document, such as the mirror image.
  for (const char* o : {"ns0000:JobAccounting ns0000:UseSpecificID", "ns0000:JobAccounting ns0000:DisplayList",
                        "ns0000:JobUserLogin ns0000:PromptOnly", "ns0000:JobUserLogin ns0000:VerifyUsername"})
    EXPECT_EQ(device.count(o), 1u) << o;
  EXPECT_EQ(device.count("ns0000:JobAccounting psk:Off"), 0u);
  EXPECT_EQ(device.count("ns0000:JobUserLogin psk:Off"), 0u);
}

TEST_F(OptionStatesTest, AFixedColorPageCountInThePass) {
  struct Case {
    DWORD s16;
    std::set<std::string> raised;
  };
  // The bit 0x20 fixes the setting and 0x40 tells which way: 0x60 fixes it on and bars psk:Off,
  // 0x20 alone fixes it off and bars psk:On. With 0x40 alone nothing is fixed, so both options
  // stay open.
  for (const Case& c : {Case{0x60, {"ns0000:JobColorPageCount psk:Off"}}, Case{0x20, {"ns0000:JobColorPageCount psk:On"}},
                        Case{0x40, {}}}) {
    SCOPED_TRACE(c.s16);
    UseModel();
    PutSetup<DWORD>(16, c.s16);
    ComPtr<IXMLDOMDocument2> doc = Run([&](auto& cp, auto* x) { EXPECT_EQ(cp.UpdateOptionStates(x, &pd, nullptr), 0); });
    std::set<std::string> count;
    // Keeps the entries whose feature name starts the string, so marks the pass puts on other
    // features do not disturb the comparison.
    for (const std::string& s : AtLevel(doc.Get(), "psk:DeviceSettings"))
      if (s.rfind("ns0000:JobColorPageCount", 0) == 0) count.insert(s);
    EXPECT_EQ(count, c.raised);
  }
}

// Of the ids tried, 3 and 11 leave the mirror and negative options open, while 0 and 4 bar them.
// The neutral mirror option must never be raised, or no valid choice would remain.
TEST_F(OptionStatesTest, MirrorAndNegativeImagesByPdlClass) {
  for (const BYTE pdl : {0, 3, 4, 11}) {
    SCOPED_TRACE(int(pdl));
    UseModel();
    pd.setup.bPdlId = pdl;
    ComPtr<IXMLDOMDocument2> doc = Run([&](auto& c, auto* x) { c.UpdateOptionStates(x, &pd, nullptr); });
    const std::set<std::string> device = AtLevel(doc.Get(), "psk:DeviceSettings");
    const bool open = pdl == 3 || pdl == 11;
    EXPECT_EQ(device.count("psk:PageMirrorImage psk:MirrorImageWidth"), open ? 0u : 1u);
    EXPECT_EQ(device.count("psk:PageNegativeImage psk:Negative"), open ? 0u : 1u);
    EXPECT_EQ(device.count("psk:PageMirrorImage psk:None"), 0u);
  }
}

TEST_F(OptionStatesTest, ColourUnavailableOrAPdlWithoutColourCorrection) {
  struct Case {
    const char* name;
    BYTE pdl;
    DWORD s16;
    BYTE b1000;
    bool correction, output;
  };
  // The main block's byte at 1000 matters only together with 0x80 in the setup: with that bit and
  // a zero byte, correction and colour output are both barred. The PDL rows also have a zero byte
  // but no 0x80, so output stays open and just the correction goes.
  const Case cases[] = {{"colour on", 0, 0x80, 1, false, false},
                        {"colour switched off by the setup", 0, 0x80, 0, true, true},
                        {"PDL 4", 4, 0, 0, true, false},
                        {"PDL 7", 7, 0, 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseModel();
    pd.setup.bPdlId = c.pdl;
    PutSetup<DWORD>(16, c.s16);
    mdtest::PutMain<BYTE>(pd, 1000, c.b1000);
    ComPtr<IXMLDOMDocument2> doc = Run([&](auto& cp, auto* x) { EXPECT_EQ(cp.UpdateOptionStates(x, &pd, nullptr), 0); });
    const std::set<std::string> device = AtLevel(doc.Get(), "psk:DeviceSettings");
    EXPECT_EQ(device.count("ns0000:JobColorCorrection ns0000:VividColors"), c.correction ? 1u : 0u);
    EXPECT_EQ(device.count("ns0000:JobColorCorrection psk:None"), 0u);
    EXPECT_EQ(device.count("psk:PageOutputColor psk:Color"), c.output ? 1u : 0u);
    EXPECT_EQ(device.count("psk:PageOutputColor psk:Grayscale"), c.output ? 1u : 0u);
    // Monochrome has to stay open in every case, since it is the one output left when colour is
    // unavailable.
    EXPECT_EQ(device.count("psk:PageOutputColor psk:Monochrome"), 0u);
    // PDL 7 also bars the reverse orientations.
    EXPECT_EQ(device.count("psk:PageOrientation psk:ReverseLandscape"), c.pdl == 7 ? 1u : 0u);
  }
}

TEST_F(OptionStatesTest, StorageOptionsTheSetupCannotKeep) {
  // The document holds the storage feature and nothing else, so the complete set at the level can
  // be compared even after a full pass. One option has the same name as its feature, which must
  // not confuse the lookup.
  const std::string text =
      std::string(kHead) +
      Feature("ns0000:JobStorage", Options({"psk:None", "ns0000:VirtualMailBox", "ns0000:UserBox", "ns0000:QuickCopy",
                                            "ns0000:JobStorage"})) +
      "</psf:PrintCapabilities>";
  // No storage on the model: every option but None.
  UseModel();
  ComPtr<IXMLDOMDocument2> doc = Run([&](auto& c, auto* x) { c.UpdateOptionStates(x, &pd, nullptr); }, text);
  EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"),
            (std::set<std::string>{"ns0000:JobStorage ns0000:VirtualMailBox", "ns0000:JobStorage ns0000:UserBox",
                                   "ns0000:JobStorage ns0000:QuickCopy", "ns0000:JobStorage ns0000:JobStorage"}));
  // Storage on a hard disk: the options the checker refuses one by one (no
  // stored mailbox, no user-box model).
  mdtest::CTestPrinterData disk;
  // The last argument, 0x40, goes into the header word at 190, which is 0 in the first half of the
  // test. Together with the option flag set below it makes storage available, so QuickCopy and
  // JobStorage stay open.
  UseModelOn(disk, 0, 0, 0x20000, 0xF, 0x40);
  disk.setup.dwOptionFlags = 0x2;
  doc = Run([&](auto& c, auto* x) { c.UpdateOptionStates(x, &disk, nullptr); }, text);
  EXPECT_EQ(AtLevel(doc.Get(), "psk:DeviceSettings"),
            (std::set<std::string>{"ns0000:JobStorage ns0000:VirtualMailBox", "ns0000:JobStorage ns0000:UserBox"}));
}

// The pass works in steps, and those that need only the model and the setup come before the main
// block is looked up. If that block cannot be found, the pass returns 1 and the marks already made
// remain in the document.
TEST_F(OptionStatesTest, WithoutTheMainBlockThePassStopsAfterTheModelSteps) {
  UseModel();
  // The same value that bars psk:Off in AFixedColorPageCountInThePass. Its absence below therefore
  // shows that the step was not reached, not that it had nothing to do.
  PutSetup<DWORD>(16, 0x60);
  // A zeroed DEVMODEW of the public size alone. With dmDriverExtra 0 there is no private driver
  // data behind it, so no main block can be found in it.
  std::vector<BYTE> bare(kDevModeWPublicSize, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bare.data());
  dm->dmSize = static_cast<WORD>(kDevModeWPublicSize);
  dm->dmDriverExtra = 0;
  ComPtr<IXMLDOMDocument2> doc = Run([&](auto& c, auto* x) { EXPECT_EQ(c.UpdateOptionStates(x, &pd, dm), 1); });
  const std::set<std::string> device = AtLevel(doc.Get(), "psk:DeviceSettings");
  // Step 4 ran, step 14 did not.
  EXPECT_EQ(device.count("psk:PageMirrorImage psk:MirrorImageWidth"), 1u);
  EXPECT_EQ(device.count("ns0000:JobColorPageCount psk:Off"), 0u);
}

}  // namespace
