// The constraint pass of a ticket handed to GetPrintCapabilities: each rule
// with a ticket that triggers it and one that doesn't name its feature, on a
// small capabilities document of every feature the rules mark, judged with
// libxml2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/pdmain.h"
#include "framework/printer_setup.h"
#include "framework/private_block.h"
#include "platform/loader.h"
#include "platform/settings.h"
#include "dm2pt.h"
#include "print_capabilities.h"
#include "pt2dm.h"
#include "../../../../framework/tests/model_flag_words_support.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;
using mdtest::FlagList;
namespace mh = model_header;

namespace {

// Stands in for the printer in each test. It answers one stored value and the source reassignment,
// and TicketModel::Build gives it the model image and DEVMODE.
class TicketPrinterData : public mdtest::CTestPrinterData {
 public:
  // Keys are source codes before the reassignment, values the codes after it. An empty map leaves
  // every answer to the base class.
  std::map<WORD, INT> reassign;  // the printer's source reassignment
  INT GetReassignedSource(WORD w) override {
    // A code without an entry goes to CPrinterData directly, so a test lists only the codes it
    // wants to move.
    const auto it = reassign.find(w);
    return it == reassign.end() ? CPrinterData::GetReassignedSource(w) : it->second;
  }
  DWORD customPapers = 0;
  // Keeps "no stored count" apart from "a stored count of 0": while this is false, JtCPSCount is
  // reported as missing whatever customPapers holds.
  bool bCustomCount = false;
  bool GetPrinterRegData(LPCSTR pszName, LPVOID pData, LPDWORD pcb) override {
    // Any other value name, a null name and a null size pointer all count as not found. The null
    // check on pszName has to come before strcmp, which must not be given a null pointer.
    if (!bCustomCount || !pszName || std::strcmp(pszName, "JtCPSCount") != 0 || !pcb) {
      // On a miss the size is zeroed only for a size query, that is with no buffer. A caller that
      // passed a buffer finds its *pcb unchanged.
      if (pcb && !pData) *pcb = 0;
      return false;
    }
    // A size query and a buffer that is too small are answered alike: *pcb becomes 4 and the
    // result is false. Only a call with room for the whole DWORD returns true.
    if (!pData || *pcb < sizeof(DWORD)) {
      *pcb = sizeof(DWORD);
      return false;
    }
    std::memcpy(pData, &customPapers, sizeof(DWORD));
    *pcb = sizeof(DWORD);
    return true;
  }
};

// A ticket of the driver's prefixes around the given children.
std::string Ticket(const std::string& body) {
  // The body is pasted in as it is, without escaping, so it must be well-formed XML and use only
  // the prefixes declared here: psf, psk, xsi, xsd and ns0000. Attributes are in single quotes to
  // keep the C++ literals readable.
  return "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
         "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' version='1'>" +
         body + "</psf:PrintTicket>";
}
// The inner text goes behind the option but inside the feature, which is how a nested feature is
// built. The feeding-edge case passes a second TFeature this way to get
// JobBindAllDocumentsFeedingEdge inside JobBindAllDocuments.
std::string TFeature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name='" + name + "'><psf:Option name='" + option + "'/>" + inner + "</psf:Feature>";
}

// A capabilities option, optionally with one scored integer.
std::string COpt(const std::string& name, const std::string& scored = "", int value = 0) {
  // Every option starts out unconstrained, so a psk:PrintTicketSettings found after the pass was
  // put there by the pass. The value argument counts only when a scored property is named.
  std::string s = "<psf:Option name='" + name + "' constrained='psk:None'>";
  if (!scored.empty())
    s += "<psf:ScoredProperty name='" + scored + "'><psf:Value xsi:type='xsd:integer'>" + std::to_string(value) +
         "</psf:Value></psf:ScoredProperty>";
  return s + "</psf:Option>";
}
// An entry that starts with '<' is taken as finished markup, anything else as a bare option name.
// So "psk:Manual" is wrapped by COpt here, while COpt("ns0000:NUp2", "psk:PagesPerSheet", 2) goes
// in unchanged. The inner text follows the options, again for nested features.
std::string CFeature(const std::string& name, const std::vector<std::string>& options, const std::string& inner = "") {
  std::string s = "<psf:Feature name='" + name + "'>";
  for (const std::string& o : options) s += o[0] == '<' ? o : COpt(o);
  return s + inner + "</psf:Feature>";
}

// Every feature the rules mark, with the options they choose among.
std::string Capabilities(const std::string& extra = "") {
  // The order of the features below is part of the tests: Marked returns its finds in document
  // order and RuleCase compares whole lists. Moving a feature or an option means reordering the
  // expected marks of the cases that name it.
  return "<psf:PrintCapabilities "
         "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
         "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
         "xmlns:ns0000='http://schemas.morvadequel.example/printers/ZvDriver/v_1_0_' version='1'>" +
         CFeature("psk:PageInputBin", {"psk:Manual", "psk:Cassette"}) +
         CFeature("psk:PageMediaSize", {"psk:ISOA4", "psk:ISOA3", "psk:JISB4", "psk:NorthAmericaLetter",
                                        "ns0000:CustomPaper000", "ns0000:CustomPaper001"}) +
         CFeature("psk:PageMediaType", {"psk:Plain", "psk:Transparency"}) +
         CFeature("psk:DocumentDuplex", {"psk:OneSided", "psk:TwoSidedLongEdge", "psk:TwoSidedShortEdge"}) +
         CFeature("psk:JobStapleAllDocuments", {"psk:None", "psk:StapleTopLeft", "psk:SaddleStitch"}) +
         CFeature("psk:JobHolePunch", {"psk:None", "psk:LeftEdge"}) +
         CFeature("psk:JobBindAllDocuments", {"psk:None", "psk:BindLeft", "psk:Booklet"},
                  CFeature("ns0000:JobBindAllDocumentsFeedingEdge", {"psk:None", "psk:BindLeft"})) +
         CFeature("psk:PagePoster", {COpt("psk:None", "psk:SheetsPerPage", 1), COpt("ns0000:Poster4",
                                                                                   "psk:SheetsPerPage", 4)}) +
         CFeature("psk:PageScaling", {"psk:None", "psk:CustomSquare"}) +
         CFeature("psk:JobCollateAllDocuments", {"psk:Collated", "psk:Uncollated"}) +
         CFeature("psk:JobNUpAllDocumentsContiguously",
                  {COpt("ns0000:NUp1", "psk:PagesPerSheet", 1), COpt("ns0000:NUp2", "psk:PagesPerSheet", 2),
                   COpt("ns0000:NUp4", "psk:PagesPerSheet", 4)}) +
         CFeature("psk:DocumentCoverFront", {"psk:NoCover", "psk:PrintFront"}) +
         CFeature("psk:JobPrimaryCoverBack", {"psk:NoCover", "psk:PrintBack"}) +
         CFeature("ns0000:JobPageInsert", {"ns0000:NoPageInsert", "ns0000:PrintFront", "ns0000:PrintBack",
                                           "ns0000:PrintBoth"}) +
         CFeature("ns0000:JobTransparencyInterleaving", {"ns0000:NoInterleaving", "ns0000:Blank"}) +
         CFeature("ns0000:JobStorage", {"psk:None", "ns0000:QuickCopy"}) +
         CFeature("ns0000:JobJobName", {"ns0000:ApplicationDefined", "ns0000:CustomJobName", "ns0000:Other"}) +
         CFeature("psk:PageOrientation", {"psk:Portrait", "psk:Landscape", "psk:ReverseLandscape",
                                          "psk:ReversePortrait"}) +
         CFeature("ns0000:JobSeparation", {"psk:None", "ns0000:Offset", "ns0000:Rotate"}) +
         CFeature("ns0000:JobEdgeSmoothing", {"psk:Off", "psk:On"}) +
         CFeature("ns0000:JobColorCorrection", {"psk:None", "ns0000:Vivid"}) +
         CFeature("psk:PageResolution", {COpt("ns0000:Resolution600", "psk:ResolutionX", 600),
                                         COpt("ns0000:Resolution1200", "psk:ResolutionX", 1200)}) +
         extra + "</psf:PrintCapabilities>";
}

// The model: A4, A3, B4 and Letter; the manual feeder (code 4) takes A4 and
// plain paper only and can't duplex, staple or take custom sizes; the
// cassette (code 14) takes everything.
struct TicketModel {
  // +190: custom sizes per source, media types; +194 bit 19: A3 and B4.
  DWORD h190 = 0x4 | 0x8, h194 = 1u << 19, h198 = 0, h206 = 0;
  // These go to header +184 and +250. Like the other fields here they take effect only in Build,
  // so a test has to change them before that call.
  WORD wModelClass = 0, wModelNumber = 0;
  // Written to all four size records alike, so a test switches the ability for the whole model and
  // need not care which size the DEVMODE selects.
  WORD sizePunch = 1;      // media-size +46: hole punch possible
  // One value for three abilities, and for the first media type only. The second type, the
  // transparency, gets 1 in Build whatever is set here.
  BYTE typeAbilities = 1;  // media-type +16, +17, +18: staple, duplex, punch possible

  mdtest::ModelImage image;
  void Build(TicketPrinterData& pd) {
    // Starting from an empty image means that a second Build doesn't append its records to those
    // of the first.
    image = mdtest::ModelImage();
    const size_t header = image.AddHeader();
    image.Put<DWORD>(header + 190, h190);
    image.Put<DWORD>(header + 194, h194);
    image.Put<DWORD>(header + 198, h198);
    image.Put<DWORD>(header + 206, h206);
    image.Put<WORD>(header + 184, wModelClass);
    image.Put<WORD>(header + 250, wModelNumber);
    // The Windows paper codes of A4, A3, B4 and Letter. A code's place in this list is also its
    // bit in the size mask of a source: bit 0 is A4, bit 1 A3, bit 2 B4 and bit 3 Letter.
    // Reordering the list changes what the masks below mean.
    const WORD codes[] = {9, 8, 12, 1};
    for (WORD i = 0; i < 4; ++i) {
      const size_t r = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(r + 12, static_cast<WORD>(380 + i));
      image.Put<WORD>(r + 16, codes[i]);
      // All four records carry the dimensions of A4, 210 by 297 mm in tenths of a millimetre. What
      // tells the sizes apart in these tests is the code at +16, not the measurements.
      image.Put<WORD>(r + 24, 2100);
      image.Put<WORD>(r + 26, 2970);
      image.Put<WORD>(r + 46, sizePunch);
    }
    // The Windows media codes for standard and transparency. As with the sizes, the position is
    // the bit in the media mask of a source: bit 0 is plain, bit 1 the transparency.
    const WORD types[] = {1, 2};
    for (WORD i = 0; i < 2; ++i) {
      const size_t r = image.Add(MD_SECTION_MEDIA_TYPE, i, MD_MEDIA_TYPE_SIZE);
      image.Put<WORD>(r + 12, static_cast<WORD>(700 + i));
      image.Put<WORD>(r + 14, types[i]);
      // The transparency can do everything; the first type as chosen.
      const BYTE able = i == 1 ? 1 : typeAbilities;
      image.Put<BYTE>(r + 16, able);
      image.Put<BYTE>(r + 17, able);
      image.Put<BYTE>(r + 18, able);
    }
    // The manual feeder is added first on purpose: a source code without a record falls back to
    // the first one, and TheConvertedSourceChoosesTheSourceRecord relies on that being this
    // feeder. It sets none of the bytes at +40, +44 and +45 that the cassette sets.
    const size_t manual = image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    image.Put<WORD>(manual + 12, 600);
    image.Put<WORD>(manual + 14, 4);
    // Only bit 0 is set, so A3, B4 and Letter are ruled out when this source is chosen. The media
    // mask below does the same to the transparency.
    image.Put<uint64_t>(manual + 16, 0x1);  // A4
    image.Put<DWORD>(manual + 24, 0x1);     // plain
    const size_t cassette = image.Add(MD_SECTION_PAPER_SOURCE, 1, MD_PAPER_SOURCE_SIZE);
    image.Put<WORD>(cassette + 12, 601);
    image.Put<WORD>(cassette + 14, 14);
    // 0xF is bits 0 to 3, all four sizes, and the 0x3 below is both media types. With the three
    // ability bytes set as well, the cassette gives the source rule nothing to mark on a model
    // that has custom sizes.
    image.Put<uint64_t>(cassette + 16, 0xF);
    image.Put<DWORD>(cassette + 24, 0x3);
    image.Put<BYTE>(cassette + 40, 1);
    image.Put<BYTE>(cassette + 44, 1);
    image.Put<BYTE>(cassette + 45, 1);
    image.Add(MD_SECTION_OUTPUT_BIN, 0, MD_OUTPUT_BIN_SIZE);
    const size_t entry = image.Add(MD_SECTION_ENTRY_CODE, 0, MD_ENTRY_CODE_SIZE);
    image.Put<DWORD>(entry + 16, 0x3);
    image.Put<DWORD>(entry + 20, 0x1);
    const size_t q = image.Add(MD_SECTION_PDL_QUALITY, 0, MD_PDL_QUALITY_SIZE);
    image.Put<WORD>(q + 12, 0);
    // The DEVMODE is installed here, so whatever a test writes into pdMain or the public DEVMODE
    // fields has to come after Build. That is why RuleCase has separate model and device steps.
    pd.UseSetup();
    pd.UseImage(image);
    pd.UseDevMode(mdtest::MakeDevMode(9));
  }
};

// COM is started and ended around each test. The ComPtr locals of a test body are gone before
// TearDown runs, so no document outlives CoUninitialize.
class TicketConstraintsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  // Parses a text into a new document, so no two calls share one. The text is added to the failure
  // message because it is usually put together from several pieces.
  ComPtr<IXMLDOMDocument2> Load(const std::string& text) {
    ComPtr<IXMLDOMDocument2> doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(Bstr(zv::Utf8ToUtf16(text)), &ok), S_OK) << text;
    return doc;
  }
  // Runs the pass with the ticket body on a fresh capabilities document;
  // the document is judged.
  ComPtr<IXMLDOMDocument2> Apply(TicketPrinterData& pd, const std::string& body, HRESULT* pHr = nullptr,
                                 const std::string& extra = "") {
    // This takes the whole way of a caller: the ticket is first converted to a DEVMODE and the
    // rules then run on the result. What the ticket selects therefore counts, unlike in Rules.
    IZvPrintCapabilities caps;
    ComPtr<IXMLDOMDocument2> doc = Load(Capabilities(extra));
    ComPtr<IXMLDOMDocument2> ticket = Load(Ticket(body));
    const HRESULT hr = caps.ApplyPrintTicketConstraints(&pd, ticket.Get(), doc.Get());
    // The HRESULT is optional and isn't checked here. A test that leaves it out judges the pass by
    // its marks alone.
    if (pHr) *pHr = hr;
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    return doc;
  }
  // The rules alone on the printer's current DEVMODE as the converted one,
  // so that each rule's condition is set in pdMain directly.
  ComPtr<IXMLDOMDocument2> Rules(TicketPrinterData& pd, const std::string& body, HRESULT* pHr) {
    // Unlike Apply, this writes through pHr without a check, so the pointer must not be null.
    IZvPrintCapabilities caps;
    ComPtr<IXMLDOMDocument2> doc = Load(Capabilities());
    ComPtr<IXMLDOMDocument2> ticket = Load(Ticket(body));
    // ApplyTicketRules is called directly here, so the model data and the source, size and media
    // records have to be loaded by hand first. The three load results are combined with a bitwise
    // or, so one that isn't 0 fails the check.
    EXPECT_NE(caps.GetCommonData(&pd), nullptr);
    EXPECT_EQ(caps.LoadPaperSources(&pd) | caps.LoadMediaSizes(&pd) | caps.LoadMediaTypes(&pd), 0);
    // The rules get a copy of the DEVMODE with its private part, so that the converted DEVMODE and
    // the printer's own are separate buffers. GetDevModeSizeW has to cover the private blocks,
    // otherwise pdMain would be cut off.
    std::vector<BYTE> devmode(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                              reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    {
      // The block ends the life of the handlers and the converter before the document is judged
      // and handed back.
      ZvPTXMLHandler capsXml, ticketXml;
      EXPECT_EQ(capsXml.SetDocument(doc.Get()), S_OK);
      EXPECT_EQ(ticketXml.SetDocument(ticket.Get()), S_OK);
      IZvDM2PT dm2pt(&pd);
      *pHr = caps.ApplyTicketRules(&pd, &capsXml, &ticketXml, reinterpret_cast<DEVMODEW*>(devmode.data()), &dm2pt);
      // Each handler gives up its root element, and the two Release calls return the references
      // that SetDocument took. The ComPtrs still hold their own, so doc remains usable for the
      // judge and the caller.
      capsXml.ReleaseRootElement();
      ticketXml.ReleaseRootElement();
      doc->Release();
      ticket->Release();
    }
    EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
    return doc;
  }
  // The options marked by the ticket, as "feature/option" names.
  static std::vector<std::string> Marked(IXMLDOMDocument2* doc) {
    // The result depends only on the document, so a test can compare it with a literal list.
    // Options marked psk:DeviceSettings are not in it, since the query asks for the ticket's mark
    // alone.
    std::vector<std::string> out;
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionLanguage"), zv::com::Variant::String(u"XPath")), S_OK);
    // The query below uses the psf prefix, and XPath resolves a prefix only through this mapping,
    // not through the declarations in the document itself.
    EXPECT_EQ(doc->setProperty(Bstr(u"SelectionNamespaces"), zv::com::Variant::String(zv::Utf8ToUtf16(kSelection))),
              S_OK);
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(doc->selectNodes(Bstr(u"//psf:Option[@constrained='psk:PrintTicketSettings']"), &list), S_OK);
    LONG n = 0;
    if (list) list->get_length(&n);
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IXMLDOMNode> node, parent;
      list->get_item(i, &node);
      // The direct parent names the feature, so an option of a nested feature is listed under the
      // nested one: ns0000:JobBindAllDocumentsFeedingEdge/psk:BindLeft, not
      // psk:JobBindAllDocuments/psk:BindLeft.
      node->get_parentNode(&parent);
      ComPtr<IXMLDOMElement> option, feature;
      // getAttribute belongs to the element interface and not to IXMLDOMNode, so both nodes have
      // to be queried for it first.
      node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&option));
      parent->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&feature));
      zv::com::Variant on, fn;
      option->getAttribute(Bstr(u"name"), &on);
      feature->getAttribute(Bstr(u"name"), &fn);
      out.push_back(zv::Utf16ToUtf8(std::u16string_view(fn.bstrVal)) + "/" +
                    zv::Utf16ToUtf8(std::u16string_view(on.bstrVal)));
    }
    return out;
  }
};

using Marks = std::vector<std::string>;

// One rule with everything that fires it. The rule's condition comes from the model and device
// steps, and the ticket body only has to name the feature that brings the rule into play.
struct RuleCase {
  const char* what;
  // A nullptr in the table makes an empty function, which the loop tests for before calling it.
  std::function<void(TicketModel&)> model;          // before the build (may be empty)
  std::function<void(TicketPrinterData&)> device;   // after the build: setup and pdMain
  std::string trigger;                              // a ticket body that fires the rule
  Marks marks;                                      // what it marks, in document order
};

TEST_F(TicketConstraintsTest, EachRuleMarksWhatItsTicketRulesOutAndIsSilentWithoutItsFeature) {
  // The cases go through Rules, which doesn't convert the ticket, so the option name in a trigger
  // has no say in the condition. Most triggers use ns0000:Unread for that reason. In the first
  // case too it is the source in the DEVMODE, not the name psk:Manual, that selects the record.
  const RuleCase cases[] = {
      {"source without duplex, staple, custom sizes, A3/B4/Letter and transparencies", nullptr, nullptr,
       TFeature("psk:PageInputBin", "psk:Manual"),
       {"psk:PageMediaSize/psk:ISOA3", "psk:PageMediaSize/psk:JISB4", "psk:PageMediaSize/psk:NorthAmericaLetter",
        "psk:PageMediaSize/ns0000:CustomPaper000", "psk:PageMediaSize/ns0000:CustomPaper001",
        "psk:PageMediaType/psk:Transparency", "psk:DocumentDuplex/psk:TwoSidedLongEdge",
        "psk:DocumentDuplex/psk:TwoSidedShortEdge", "psk:JobStapleAllDocuments/psk:StapleTopLeft",
        "psk:JobStapleAllDocuments/psk:SaddleStitch"}},
      {"N-up rules out poster, scaling and uncollated", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 500, 2); },
       TFeature("psk:JobNUpAllDocumentsContiguously", "ns0000:Unread"),
       {"psk:PagePoster/ns0000:Poster4", "psk:PageScaling/psk:CustomSquare",
        "psk:JobCollateAllDocuments/psk:Uncollated"}},
      {"stapling on rules out uncollated", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 430, 0x201); },
       TFeature("psk:JobStapleAllDocuments", "ns0000:Unread"), {"psk:JobCollateAllDocuments/psk:Uncollated"}},
      {"a poster rules out uncollated, N-up, scaling, booklet, duplex", nullptr,
       [](TicketPrinterData& pd) {
         // The DWORD at +16 holds several settings, so the bit is or-ed in and the rest kept. The
         // separation cases further down use 0x400 and 0x40 of the same field.
         mdtest::PutMain<DWORD>(pd, 16, mdtest::GetMain<DWORD>(pd, 16) | 0x10000000u);
       },
       TFeature("psk:PagePoster", "ns0000:Unread"),
       {"psk:DocumentDuplex/psk:TwoSidedLongEdge", "psk:DocumentDuplex/psk:TwoSidedShortEdge",
        "psk:JobBindAllDocuments/psk:Booklet", "psk:PageScaling/psk:CustomSquare",
        "psk:JobCollateAllDocuments/psk:Uncollated", "psk:JobNUpAllDocumentsContiguously/ns0000:NUp2",
        "psk:JobNUpAllDocumentsContiguously/ns0000:NUp4"}},
      {"300 dpi without hard disk on a storage-by-disk model rules out job storage",
       [](TicketModel& m) {
         // The class and the storage flag have to be in the model before Build writes the header.
         // The low resolution is set afterwards, in the DEVMODE.
         m.wModelClass = 3;
         mdtest::SetFlag(m, model_header::kDeviceStorage);
       },
       [](TicketPrinterData& pd) {
         // Both fields are needed for 300 dpi in both directions: when dmYResolution is set,
         // dmPrintQuality holds the horizontal resolution.
         pd.GetDevModeW()->dmYResolution = 300;
         pd.GetDevModeW()->dmPrintQuality = 300;
       },
       TFeature("psk:PageResolution", "ns0000:Unread"), {"ns0000:JobStorage/ns0000:QuickCopy"}},
      {"a booklet rules out N-up but 2, the poster and on +198 0x80 uncollated",
       [](TicketModel& m) { m.h198 = 0x80; },
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 68, 0x1); },
       TFeature("psk:JobBindAllDocuments", "ns0000:Unread"),
       {"psk:PagePoster/ns0000:Poster4", "psk:JobCollateAllDocuments/psk:Uncollated",
        "psk:JobNUpAllDocumentsContiguously/ns0000:NUp1", "psk:JobNUpAllDocumentsContiguously/ns0000:NUp4"}},
      {"simplex rules out printed insert backs", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 64, 0); },
       TFeature("psk:DocumentDuplex", "ns0000:Unread"),
       {"ns0000:JobPageInsert/ns0000:PrintBack", "ns0000:JobPageInsert/ns0000:PrintBoth"}},
      {"covers rule out interleaving", nullptr, [](TicketPrinterData& pd) { mdtest::PutMain<DWORD>(pd, 116, 1); },
       TFeature("psk:DocumentCoverFront", "ns0000:Unread"), {"ns0000:JobTransparencyInterleaving/ns0000:Blank"}},
      {"page inserts rule out interleaving", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<DWORD>(pd, 128, 1); },
       TFeature("ns0000:JobPageInsert", "ns0000:Unread"), {"ns0000:JobTransparencyInterleaving/ns0000:Blank"}},
      {"interleaving rules out page inserts and covers", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<DWORD>(pd, 148, 1); },
       TFeature("ns0000:JobTransparencyInterleaving", "ns0000:Unread"),
       {"psk:DocumentCoverFront/psk:PrintFront", "psk:JobPrimaryCoverBack/psk:PrintBack",
        "ns0000:JobPageInsert/ns0000:PrintFront", "ns0000:JobPageInsert/ns0000:PrintBack",
        "ns0000:JobPageInsert/ns0000:PrintBoth"}},
      {"job storage off rules out the job names", nullptr,
       [](TicketPrinterData& pd) {
         // Both fields are cleared so that neither can keep job storage on. ns0000:Other is
         // missing from the marks on purpose: it is the one job name that stays available.
         mdtest::PutMain<DWORD>(pd, 240, 0);
         mdtest::PutMain<DWORD>(pd, 252, 0);
       },
       TFeature("ns0000:JobStorage", "ns0000:Unread"),
       {"ns0000:JobJobName/ns0000:ApplicationDefined", "ns0000:JobJobName/ns0000:CustomJobName"}},
      {"the feeding edge rules out reversed orientations, offset, rotation, poster", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 902, 0x0600); },
       TFeature("psk:JobBindAllDocuments", "ns0000:Unread",
                TFeature("ns0000:JobBindAllDocumentsFeedingEdge", "ns0000:Unread")),
       {"psk:JobStapleAllDocuments/psk:SaddleStitch", "psk:PagePoster/ns0000:Poster4",
        "psk:PageOrientation/psk:ReverseLandscape", "psk:PageOrientation/psk:ReversePortrait",
        "ns0000:JobSeparation/ns0000:Offset", "ns0000:JobSeparation/ns0000:Rotate"}},
      {"offset separation rules out feeding edge and staple", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<DWORD>(pd, 16, (mdtest::GetMain<DWORD>(pd, 16) | 0x400u) & ~0x40u); },
       TFeature("ns0000:JobSeparation", "ns0000:Unread"),
       {"psk:JobStapleAllDocuments/psk:StapleTopLeft", "psk:JobStapleAllDocuments/psk:SaddleStitch",
        "ns0000:JobBindAllDocumentsFeedingEdge/psk:BindLeft"}},
      {"rotated separation also rules out punching", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<DWORD>(pd, 16, (mdtest::GetMain<DWORD>(pd, 16) | 0x40u) & ~0x400u); },
       TFeature("ns0000:JobSeparation", "ns0000:Unread"),
       {"psk:JobStapleAllDocuments/psk:StapleTopLeft", "psk:JobStapleAllDocuments/psk:SaddleStitch",
        "psk:JobHolePunch/psk:LeftEdge", "ns0000:JobBindAllDocumentsFeedingEdge/psk:BindLeft"}},
      {"monochrome output on a colour model rules out colour correction",
       [](TicketModel& m) { mdtest::SetFlag(m, model_header::kColorDevice); },
       [](TicketPrinterData& pd) {
         // Replaces the low three bits and keeps the others: a stored 0x000F becomes 0x000A. The
         // value 2 selects monochrome here, and 1 selects colour in the next case. The cast is
         // needed because the arithmetic is done in unsigned int.
         mdtest::PutMain<WORD>(pd, 408, static_cast<WORD>((mdtest::GetMain<WORD>(pd, 408) & ~7u) | 2u));
       },
       TFeature("psk:PageOutputColor", "ns0000:Unread"), {"ns0000:JobColorCorrection/ns0000:Vivid"}},
      {"colour output on a colour model rules out smoothing off",
       [](TicketModel& m) { mdtest::SetFlag(m, model_header::kColorDevice); },
       [](TicketPrinterData& pd) {
         mdtest::PutMain<WORD>(pd, 408, static_cast<WORD>((mdtest::GetMain<WORD>(pd, 408) & ~7u) | 1u));
       },
       TFeature("psk:PageOutputColor", "ns0000:Unread"), {"ns0000:JobEdgeSmoothing/psk:Off"}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new printer and model for each case, so no setting leaks into the next one.
    TicketPrinterData pd;
    pd.bCustomCount = true;
    // Two papers match ns0000:CustomPaper000 and ns0000:CustomPaper001 in the capabilities, both
    // of which the first case expects to be marked.
    pd.customPapers = 2;
    TicketModel m;
    // The order matters: the model step changes what Build writes, and the device step changes the
    // DEVMODE that Build installs.
    if (c.model) c.model(m);
    m.Build(pd);
    if (c.device) c.device(pd);
    // Starts as a failure, so success can only come from the value that Rules stores.
    HRESULT hr = E_FAIL;
    auto doc = Rules(pd, c.trigger, &hr);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    // Compares the whole list with its order, so a mark too many fails the case just as a missing
    // one does.
    EXPECT_EQ(Marked(doc.Get()), c.marks);
    // The same printer with a ticket that names none of the rule's features
    // (only PageScaling, which rules out nothing).
    auto quiet = Rules(pd, TFeature("psk:PageScaling", "ns0000:Unread"), &hr);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    EXPECT_EQ(Marked(quiet.Get()), Marks{});
  }
}

TEST_F(TicketConstraintsTest, ATicketThatConflictsWithNothingMarksNothing) {
  // The cassette takes every size and type, duplexes, staples and takes
  // custom sizes; the other features' conditions are not met by the DEVMODE.
  TicketPrinterData pd;
  // The two custom papers are present, so their staying unmarked is due to the cassette taking
  // custom sizes and not to a lack of papers.
  pd.bCustomCount = true;
  pd.customPapers = 2;
  TicketModel m;
  m.Build(pd);
  // One page per sheet, the value at which N-up stops excluding poster, scaling and uncollated
  // output.
  mdtest::PutMain<WORD>(pd, 500, 1);
  // 0x10000440 is the poster bit 0x10000000 together with the separation bits 0x400 (offset) and
  // 0x40 (rotated). All three are cleared at once and the remaining bits are kept.
  mdtest::PutMain<DWORD>(pd, 16, mdtest::GetMain<DWORD>(pd, 16) & ~0x10000440u);
  // Stapling and, at +68, the booklet are switched off. The three DWORDs after them do the same
  // for page inserts, interleaving and covers.
  mdtest::PutMain<WORD>(pd, 430, 0);
  mdtest::PutMain<WORD>(pd, 68, 0);
  mdtest::PutMain<DWORD>(pd, 128, 0);
  mdtest::PutMain<DWORD>(pd, 148, 0);
  mdtest::PutMain<DWORD>(pd, 116, 0);
  HRESULT hr = E_FAIL;
  // Goes through Apply because the cassette has to come from the ticket: the conversion carries
  // the source into the DEVMODE that the rules read.
  auto doc = Apply(pd,
                   TFeature("psk:PageInputBin", "psk:Cassette") +
                       TFeature("psk:JobNUpAllDocumentsContiguously", "ns0000:Unread") +
                       TFeature("psk:PagePoster", "ns0000:Unread") + TFeature("psk:JobStapleAllDocuments", "ns0000:Unread") +
                       TFeature("ns0000:JobPageInsert", "ns0000:Unread") +
                       TFeature("ns0000:JobTransparencyInterleaving", "ns0000:Unread") +
                       TFeature("ns0000:JobSeparation", "ns0000:Unread") + TFeature("psk:PageScaling", "psk:None"),
                   &hr);
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  EXPECT_EQ(Marked(doc.Get()), Marks{});
}

TEST_F(TicketConstraintsTest, CustomPapersFollowTheSourcesCustomSizes) {
  // The rows differ in the source and in the custom-size flag, while the number of custom papers
  // is 2 throughout. The last row shows that a source that takes custom sizes isn't enough when
  // the model lacks the flag.
  struct Case {
    const char* source;
    FlagList flags;
    bool marked;
  };
  // Custom sizes hold only on a model with custom paper sizes and a source
  // that takes them.
  const Case cases[] = {{"psk:Manual", {mh::kCustomPaperSizes, mh::kMediaTypeSelection}, true},
                        {"psk:Cassette", {mh::kCustomPaperSizes, mh::kMediaTypeSelection}, false},
                        {"psk:Cassette", {mh::kMediaTypeSelection}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + std::to_string(mdtest::WordOf(c.flags, 190)));
    TicketPrinterData pd;
    pd.bCustomCount = true;
    pd.customPapers = 2;
    TicketModel m;
    // Replaces the default word at +190 altogether, which is why each row also lists the
    // media-type flag: without it a second model ability would change along with the one under
    // test.
    m.h190 = mdtest::WordOf(c.flags, 190);
    m.Build(pd);
    auto doc = Apply(pd, TFeature("psk:PageInputBin", c.source));
    const Marks got = Marked(doc.Get());
    // Only the two custom papers are looked at. The manual feeder marks sizes, duplex and stapling
    // as well, and those marks belong to the first rule case.
    for (const char* paper : {"psk:PageMediaSize/ns0000:CustomPaper000", "psk:PageMediaSize/ns0000:CustomPaper001"})
      EXPECT_EQ(std::find(got.begin(), got.end(), paper) != got.end(), c.marked) << paper;
  }
}

TEST_F(TicketConstraintsTest, ADeviceMarkStaysAtDeviceSettings) {
  TicketPrinterData pd;
  TicketModel m;
  m.Build(pd);
  IZvPrintCapabilities caps;
  std::string text = Capabilities();
  const std::string longEdge = "<psf:Option name='psk:TwoSidedLongEdge' constrained='psk:None'>";
  // The text is changed before parsing, as if the device pass had already barred this option. The
  // search string must match what COpt writes, letter for letter: if it isn't found, replace
  // throws std::out_of_range.
  text.replace(text.find(longEdge), longEdge.size(),
               "<psf:Option name='psk:TwoSidedLongEdge' constrained='psk:DeviceSettings'>");
  auto doc = Load(text);
  auto ticket = Load(Ticket(TFeature("psk:PageInputBin", "psk:Manual")));
  EXPECT_TRUE(SUCCEEDED(caps.ApplyPrintTicketConstraints(&pd, ticket.Get(), doc.Get())));
  // The manual feeder rules out both duplex options, but the one that already has a device mark
  // keeps it. An option barred by the device is not relabelled as a choice of the ticket.
  EXPECT_EQ(Count(doc.Get(), "//psf:Feature[@name='psk:DocumentDuplex']/psf:Option[@name='psk:TwoSidedLongEdge' and "
                             "@constrained='psk:DeviceSettings']"),
            1);
  // The other duplex option does change, which proves that the rule ran and that the long edge was
  // left alone on purpose.
  EXPECT_EQ(Count(doc.Get(), "//psf:Feature[@name='psk:DocumentDuplex']/psf:Option[@name='psk:TwoSidedShortEdge' and "
                             "@constrained='psk:PrintTicketSettings']"),
            1);
  // One-sided output conflicts with no source, so it has to remain selectable.
  EXPECT_EQ(Count(doc.Get(), "//psf:Feature[@name='psk:DocumentDuplex']/psf:Option[@name='psk:OneSided' and "
                             "@constrained='psk:None']"),
            1);
}

TEST_F(TicketConstraintsTest, EmptyMalformedAndMissingArguments) {
  TicketPrinterData pd;
  TicketModel m;
  m.Build(pd);
  IZvPrintCapabilities caps;
  auto doc = Load(Capabilities());
  const std::string before = Xml(doc.Get());
  // No ticket: nothing to do.
  EXPECT_EQ(caps.ApplyPrintTicketConstraints(&pd, nullptr, doc.Get()), S_OK);
  auto ticket = Load(Ticket(TFeature("psk:PageInputBin", "psk:Manual")));
  EXPECT_EQ(caps.ApplyPrintTicketConstraints(nullptr, ticket.Get(), doc.Get()), E_INVALIDARG);
  EXPECT_EQ(caps.ApplyPrintTicketConstraints(&pd, ticket.Get(), nullptr), E_INVALIDARG);
  // A document that did not parse has no element: nothing is attached or
  // marked.
  auto empty = NewDocument();
  // Starts as true so that the false checked below must have been written by loadXML.
  VARIANT_BOOL ok = VARIANT_TRUE;
  empty->loadXML(Bstr(u"<psf:PrintTicket"), &ok);
  EXPECT_EQ(ok, VARIANT_FALSE);
  // S_FALSE tells "no element to work on" apart from S_OK, yet it still passes SUCCEEDED, so a
  // caller that tests only for failure goes on as usual.
  EXPECT_EQ(caps.ApplyPrintTicketConstraints(&pd, empty.Get(), doc.Get()), S_FALSE);
  EXPECT_EQ(caps.ApplyPrintTicketConstraints(&pd, NewDocument().Get(), doc.Get()), S_FALSE);
  // A document of another kind and a ticket without features convert to the
  // current DEVMODE and name no feature.
  for (const char* text : {"<other/>", "<psf:PrintTicket xmlns:psf='http://schemas.microsoft.com/windows/2003/08/"
                                       "printing/printschemaframework' version='1'/>"}) {
    auto t = Load(text);
    // Both texts parse, so there is a root element and the pass runs. The check accepts any
    // success code, since what matters here is that no feature is named.
    EXPECT_TRUE(SUCCEEDED(caps.ApplyPrintTicketConstraints(&pd, t.Get(), doc.Get()))) << text;
  }
  // All the calls above were given the same capabilities document, so this one check at the end
  // covers each of them.
  EXPECT_EQ(Marked(doc.Get()), Marks{});
  EXPECT_EQ(ptjudge::Judge(Xml(doc.Get())), "");
}

TEST_F(TicketConstraintsTest, ThePrintSizePolicyKeepsSomeHostsFromA3AndB4) {
  struct Case {
    const char* host;
    bool marked;
  };
  // The hosts are given as full paths in various folders and mixed case. Notepad is the
  // counterexample, to which the policy doesn't apply.
  const Case cases[] = {{"C:\\Windows\\System32\\DllHost.exe", true},
                        {"C:\\Windows\\explorer.exe", true},
                        {"C:\\Program Files\\Photo\\WLXPhotoGallery.exe", true},
                        {"C:\\Windows\\System32\\notepad.exe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The host name is in force for this scope, so both policy rounds below run under it.
    zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, c.host);
    for (int policy = 0; policy < 2; ++policy) {
      TicketPrinterData pd;
      TicketModel m;
      m.Build(pd);
      // Both print-management switches are on in these rounds, which leaves the host and the
      // policy bit as the only things that vary.
      pd.setup.bInstallVqpm = 1;
      pd.setup.bVqpm = 1;
      // The policy is the bit 0x4 in the DWORD at +1816. The round with 0 shows that a listed host
      // alone doesn't trigger the rule.
      mdtest::PutMain<DWORD>(pd, 1816, policy ? 0x4u : 0u);
      // The rule needs no feature of the ticket.
      auto doc = Apply(pd, TFeature("psk:PageScaling", "psk:None"));
      const bool expect = c.marked && policy;
      // The rule takes away A3 and B4 only. A4, Letter and the custom papers stay available even
      // to a listed host.
      const Marks large{"psk:PageMediaSize/psk:ISOA3", "psk:PageMediaSize/psk:JISB4"};
      EXPECT_EQ(Marked(doc.Get()), expect ? large : Marks{}) << policy;
    }
  }
  // Either print-management switch off: nothing.
  zv::settings::ScopedSetting host(zv::loader::kHostImageSetting, "C:\\Windows\\System32\\dllhost.exe");
  // The host and the policy bit would trigger the rule here, but only bInstallVqpm is set and
  // bVqpm is not. The body of the ticket is empty, because this rule needs no feature.
  TicketPrinterData pd;
  TicketModel m;
  m.Build(pd);
  pd.setup.bInstallVqpm = 1;
  mdtest::PutMain<DWORD>(pd, 1816, 0x4u);
  EXPECT_EQ(Marked(Apply(pd, "").Get()), Marks{});
}

// A reference count of a document, read by a pair of AddRef and Release.
ULONG References(IXMLDOMDocument2* doc) {
  // Release returns the count that is left, so after a matching AddRef that is the count from
  // before the call: 1 goes to 2 and back, and 1 is returned. COM offers no direct way to read it.
  doc->AddRef();
  return doc->Release();
}

TEST_F(TicketConstraintsTest, ADocumentWithoutElementKeepsItsReferences) {
  TicketPrinterData pd;
  TicketModel m;
  m.Build(pd);
  // A new document that was never loaded, so it has no root element.
  auto ticket = NewDocument();
  auto caps = Load(Capabilities());
  // The measure for all later checks: each call has to give back every reference it takes, also
  // when it stops early for want of an element.
  const ULONG before = References(ticket.Get());
  // The converter on its own: the input comes back unchanged.
  {
    // The block destroys the converter before the count is read, so a reference held only for its
    // lifetime isn't taken for a leak.
    IZvPT2DM conv(&pd);
    std::vector<BYTE> in(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                         reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
    DEVMODEW* pOut = nullptr;
    ULONG cbOut = 0;
    EXPECT_EQ(conv.PrintTicketToDevMode(ticket.Get(), static_cast<ULONG>(in.size()),
                                        reinterpret_cast<DEVMODEW*>(in.data()), &cbOut, &pOut),
              S_OK);
    // The output DEVMODE is a separate block from the global heap that belongs to the caller.
    if (pOut) GlobalFree(pOut);
  }
  EXPECT_EQ(References(ticket.Get()), before);
  // The constraint pass with it as the ticket, and with it as the
  // capabilities.
  IZvPrintCapabilities pass;
  EXPECT_EQ(pass.ApplyPrintTicketConstraints(&pd, ticket.Get(), caps.Get()), S_FALSE);
  // Checked after each call and not once at the end, so that a failure points to the call that
  // kept or dropped a reference.
  EXPECT_EQ(References(ticket.Get()), before);
  auto real = Load(Ticket(TFeature("psk:PageInputBin", "psk:Manual")));
  // Now the document without an element takes the place of the capabilities, with a real ticket.
  // The pass ends with S_FALSE this way round too.
  EXPECT_EQ(pass.ApplyPrintTicketConstraints(&pd, real.Get(), ticket.Get()), S_FALSE);
  EXPECT_EQ(References(ticket.Get()), before);
}

// The current DEVMODE with a watermark block behind pdMain, on or off.
void AddWatermark(TicketPrinterData& pd, INT enabled) {
  // Works on a copy of the whole DEVMODE and installs it at the end. What a test has already
  // written to pdMain is carried over.
  std::vector<BYTE> bytes(reinterpret_cast<BYTE*>(pd.GetDevModeW()),
                          reinterpret_cast<BYTE*>(pd.GetDevModeW()) + pd.GetDevModeSizeW());
  // The block starts right behind pdMain, at the public size plus the size of the main block.
  const size_t at = kDevModeWPublicSize + kMainBlockSize;
  // The block is written over bytes that are already there and nothing is appended, so the DEVMODE
  // has to be large enough. ASSERT_LE leaves only this helper: the DEVMODE then stays as it was
  // and the calling test goes on.
  ASSERT_LE(at + kWatermarkBlockSize, bytes.size());
  PrivateBlockHeader header{kPrivateBlockSignature, kBlockIdWatermark, 0, kPrivateBlockVersion, 0,
                            kWatermarkBlockSize};
  std::memcpy(bytes.data() + at, &header, sizeof header);
  // The switch is at byte 20 of the block. memcpy is used because the offset within the byte
  // vector need not be aligned for an INT.
  std::memcpy(bytes.data() + at + 20, &enabled, sizeof enabled);
  pd.UseDevMode(bytes);
}

// Rules whose records or checker decide among several marks: what each
// must and must not mark.
TEST_F(TicketConstraintsTest, RulesOfThePaperAndMediaRecords) {
  // Lists what has to be marked and what must not be, in place of the full result. Other marks may
  // turn up without failing a row, so a row states just the point it is about.
  struct Case {
    const char* what;
    std::function<void(TicketModel&)> model;
    std::function<void(TicketPrinterData&)> device;
    std::string ticket;
    Marks present, absent;
  };
  const Case cases[] = {
      {"a paper size that can't be punched", [](TicketModel& m) { m.sizePunch = 0; }, nullptr,
       TFeature("psk:PageMediaSize", "psk:ISOA4"), {"psk:JobHolePunch/psk:LeftEdge"}, {"psk:JobHolePunch/psk:None"}},
      {"a paper size that can be punched", nullptr, nullptr, TFeature("psk:PageMediaSize", "psk:ISOA4"), {},
       {"psk:JobHolePunch/psk:LeftEdge"}},
      {"a media type that can't duplex, staple or punch, not a transparency",
       [](TicketModel& m) { m.typeAbilities = 0; }, nullptr, TFeature("psk:PageMediaType", "psk:Plain"),
       {"psk:DocumentDuplex/psk:TwoSidedLongEdge", "psk:JobStapleAllDocuments/psk:StapleTopLeft",
        "psk:JobHolePunch/psk:LeftEdge", "ns0000:JobTransparencyInterleaving/ns0000:Blank"},
       {"psk:DocumentDuplex/psk:OneSided", "psk:JobStapleAllDocuments/psk:None", "psk:JobHolePunch/psk:None",
        "ns0000:JobTransparencyInterleaving/ns0000:NoInterleaving"}},
      {"a transparency that can do everything", nullptr,
       [](TicketPrinterData& pd) {
         // The DEVMODE has to name the transparency in both places: 2 is the media code of the
         // second record, and the 1 at +370 agrees with its position counted from 0. The ticket
         // isn't converted here, so its psk:Transparency alone would not select it.
         pd.GetDevModeW()->dmMediaType = 2;
         mdtest::PutMain<WORD>(pd, 370, 1);
       },
       TFeature("psk:PageMediaType", "psk:Transparency"), {},
       {"psk:DocumentDuplex/psk:TwoSidedLongEdge", "psk:JobStapleAllDocuments/psk:StapleTopLeft",
        "psk:JobHolePunch/psk:LeftEdge", "ns0000:JobTransparencyInterleaving/ns0000:Blank"}},
      {"media-type rules need media types in the model (+190 0x8)",
       [](TicketModel& m) {
         // The abilities are taken away as in the plain-paper row above, but the model's
         // media-type flag is cleared too. With the flag set the same ticket marks duplex and
         // interleaving, so their absence here is due to the flag.
         m.typeAbilities = 0;
         mdtest::SetFlag(m, model_header::kMediaTypeSelection, false);
       },
       nullptr, TFeature("psk:PageMediaType", "psk:Plain"), {},
       {"psk:DocumentDuplex/psk:TwoSidedLongEdge", "ns0000:JobTransparencyInterleaving/ns0000:Blank"}},
      {"a watermark rules out the poster", nullptr, [](TicketPrinterData& pd) { AddWatermark(pd, 1); },
       TFeature("psk:PageWatermark", "ns0000:Unread"), {"psk:PagePoster/ns0000:Poster4"}, {"psk:PagePoster/psk:None"}},
      {"a watermark block that is off", nullptr, [](TicketPrinterData& pd) { AddWatermark(pd, 0); },
       TFeature("psk:PageWatermark", "ns0000:Unread"), {}, {"psk:PagePoster/ns0000:Poster4"}},
      {"duplex on rules out the poster", nullptr, [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 64, 0x9); },
       TFeature("psk:DocumentDuplex", "ns0000:Unread"), {"psk:PagePoster/ns0000:Poster4"},
       {"ns0000:JobPageInsert/ns0000:PrintBack"}},
      {"one page per sheet keeps poster and scaling", nullptr,
       [](TicketPrinterData& pd) { mdtest::PutMain<WORD>(pd, 500, 1); },
       TFeature("psk:JobNUpAllDocumentsContiguously", "ns0000:Unread"), {},
       {"psk:PagePoster/ns0000:Poster4", "psk:PageScaling/psk:CustomSquare"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TicketPrinterData pd;
    TicketModel m;
    if (c.model) c.model(m);
    m.Build(pd);
    if (c.device) c.device(pd);
    HRESULT hr = E_FAIL;
    auto doc = Rules(pd, c.ticket, &hr);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    const Marks got = Marked(doc.Get());
    // Joined only for the failure message, which then shows everything that was marked and not
    // just the option that was looked for.
    std::string all;
    for (const std::string& g : got) all += g + " ";
    for (const std::string& p : c.present)
      EXPECT_TRUE(std::find(got.begin(), got.end(), p) != got.end()) << p << " not in " << all;
    for (const std::string& a : c.absent)
      EXPECT_TRUE(std::find(got.begin(), got.end(), a) == got.end()) << a << " in " << all;
  }
}

TEST_F(TicketConstraintsTest, AnOrientationRewritesTheImageableSize) {
  TicketPrinterData pd;
  TicketModel m;
  m.Build(pd);
  HRESULT hr = E_FAIL;
  // The capabilities text has no PageImageableSize of its own, so a ticket without an orientation
  // must leave the document without one.
  auto without = Rules(pd, TFeature("psk:PageScaling", "psk:None"), &hr);
  EXPECT_EQ(Count(without.Get(), "/psf:PrintCapabilities/psf:Property[@name='psk:PageImageableSize']"), 0);
  // Rules loads a new document for each call, so the property counted below was put in by this
  // call. The count of exactly 1 also rules out a second copy.
  auto with = Rules(pd, TFeature("psk:PageOrientation", "psk:Portrait"), &hr);
  EXPECT_EQ(Count(with.Get(), "/psf:PrintCapabilities/psf:Property[@name='psk:PageImageableSize']"), 1);
}

// The source of the converted DEVMODE chooses the source record: by its
// code, after the printer's reassignment when the setup says so, else the
// first record.
TEST_F(TicketConstraintsTest, TheConvertedSourceChoosesTheSourceRecord) {
  struct Case {
    SHORT source;
    bool reassigned;  // PRINTER_SETUP +8 mask 0x100, with 4 -> 14 and 14 -> 4
    bool marked;      // the manual feeder's marks
  };
  // Traced through the model: 4 is the manual feeder and is marked, 14 is the cassette and isn't.
  // With the reassignment 4 becomes 14 and ends at the cassette, while 14 becomes 4 and ends at
  // the manual feeder.
  const Case cases[] = {{4, false, true}, {14, false, false}, {4, true, false}, {14, true, true},
                        {7, false, true}};  // no record of code 7: the first (manual)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + (c.reassigned ? " reassigned" : ""));
    TicketPrinterData pd;
    TicketModel m;
    m.Build(pd);
    // Set in the DEVMODE after Build, since Rules takes the source from there and not from the
    // ticket.
    pd.GetDevModeW()->dmDefaultSource = c.source;
    if (c.reassigned) {
      // The map alone has no effect: the setup bit decides whether the reassignment is asked for.
      // It is or-ed in to keep the other option flags.
      pd.setup.dwOptionFlags |= 0x100;
      pd.reassign = {{4, 14}, {14, 4}};
    }
    HRESULT hr = E_FAIL;
    // Names psk:DocumentInputBin where the earlier tests use psk:PageInputBin. The source rule has
    // to respond to either feature.
    auto doc = Rules(pd, TFeature("psk:DocumentInputBin", "ns0000:Unread"), &hr);
    const Marks got = Marked(doc.Get());
    // Duplex and A3 are two different limits of the manual feeder, one from its ability bytes and
    // one from its size mask. Both have to follow the same record.
    EXPECT_EQ(std::find(got.begin(), got.end(), "psk:DocumentDuplex/psk:TwoSidedLongEdge") != got.end(), c.marked);
    EXPECT_EQ(std::find(got.begin(), got.end(), "psk:PageMediaSize/psk:ISOA3") != got.end(), c.marked);
    // Both sources take A4, so it must stay unmarked whichever record is chosen.
    EXPECT_EQ(std::find(got.begin(), got.end(), "psk:PageMediaSize/psk:ISOA4") != got.end(), false);
  }
}

// A custom paper of long-paper length bars 1200 dpi; a short one doesn't.
TEST_F(TicketConstraintsTest, LongPaperBarsTheHighResolution) {
  // That is 500 mm against 297 mm, the length of A4. The limit for long paper lies somewhere
  // between the two.
  for (DWORD length : {5000u, 2970u}) {  // tenths of a millimetre
    SCOPED_TRACE(length);
    TicketPrinterData pd;
    TicketModel m;
    m.Build(pd);
    // The model's sizes have the indexes 0 to 3, so 4 is the first one past the end. The length
    // then comes from the custom size at +276 and not from a size record.
    mdtest::PutMain<WORD>(pd, 372, 4);  // past the model's four sizes: the custom size
    mdtest::PutMain<DWORD>(pd, 276, length);
    mdtest::PutMain<DWORD>(pd, 284, 2);
    HRESULT hr = E_FAIL;
    auto doc = Rules(pd, TFeature("psk:PageMediaSize", "psk:CustomMediaSize"), &hr);
    const Marks got = Marked(doc.Get());
    // One check for both rounds: the 1200 dpi option must be marked exactly when the length is
    // 5000.
    EXPECT_EQ(std::find(got.begin(), got.end(), "psk:PageResolution/ns0000:Resolution1200") != got.end(),
              length == 5000u);
    // 600 dpi stays available at both lengths, so the rule bars the high resolution and not the
    // whole feature.
    EXPECT_TRUE(std::find(got.begin(), got.end(), "psk:PageResolution/ns0000:Resolution600") == got.end());
  }
}

}  // namespace
