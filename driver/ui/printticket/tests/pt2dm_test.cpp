/*
 * Exercises IZvPT2DM, which turns a print ticket into a DEVMODE, from number parsing and dispatch
 * tables up to whole conversions. Small helpers write ticket XML as text and treat a DEVMODE as a
 * byte vector, whose private PDMAIN part is reached by byte offset. The fixture's Build makes a
 * model image from a few header words and gives it, a setup record and the input DEVMODE to the
 * printer data; a test that changes a header word has to call Build again. Dispatch feeds the
 * elements of a ticket to one converter, while Convert runs PrintTicketToDevMode itself.
 */
#include "pt2dm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../../../uifeat/tests/values_printer_data.h"
#include "framework/pdmain.h"
#include "platform/settings.h"
#include "platform/wingdi.h"
#include "pt_test_support.h"
#include "pt_xml_handler.h"

using namespace pttest;

namespace {

// ---- Ticket text ----------------------------------------------------------------

// A ticket with the driver's prefixes (psf, psk, ns0000); Rebind writes it
// with others.
std::string Ticket(const std::string& body) {
  // The body goes in unescaped, so it must be well-formed XML. The xsi and xsd declarations are
  // needed by the typed values that Scored and Param write; without them the ticket would not
  // parse.
  return "<psf:PrintTicket xmlns:psf='" + zv::Utf16ToUtf8(kPsf) + "' xmlns:psk='" + zv::Utf16ToUtf8(kPsk) +
         "' xmlns:ns0000='" + zv::Utf16ToUtf8(kPriv) +
         "' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
         "version='1'>" +
         body + "</psf:PrintTicket>";
}

// The search goes on behind the inserted text, so a replacement that contains the search text
// cannot loop. The search text must not be empty.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

// The same ticket with the prefixes f (framework), k (keywords), p (private).
std::string Rebind(std::string text) {
  // Two passes for each prefix: one for its uses, including those inside attribute values such as
  // name='psk:...', and one for its declaration, which ends in "=" and so is not hit by the first.
  ReplaceAll(text, "psf:", "f:");
  ReplaceAll(text, "xmlns:psf=", "xmlns:f=");
  ReplaceAll(text, "psk:", "k:");
  ReplaceAll(text, "xmlns:psk=", "xmlns:k=");
  ReplaceAll(text, "ns0000:", "p:");
  ReplaceAll(text, "xmlns:ns0000=", "xmlns:p=");
  return text;
}

// The inner text lands inside the Option, where scored properties such as the page count or the
// paper width belong.
std::string Feature(const std::string& name, const std::string& option, const std::string& inner = "") {
  return "<psf:Feature name='" + name + "'><psf:Option name='" + option + "'>" + inner +
         "</psf:Option></psf:Feature>";
}
std::string Scored(const std::string& name, const std::string& value) {
  return "<psf:ScoredProperty name='" + name + "'><psf:Value xsi:type='xsd:string'>" + value +
         "</psf:Value></psf:ScoredProperty>";
}
// A top-level parameter with a typed string value; numbers are passed as text too, so a test can
// send "2.9" or "abc".
std::string Param(const std::string& name, const std::string& value) {
  return "<psf:ParameterInit name='" + name + "'><psf:Value xsi:type='xsd:string'>" + value +
         "</psf:Value></psf:ParameterInit>";
}

// Takes three bytes at a time into 24 bits and writes four characters. Bytes missing at the end
// count as zero and their characters become '='; the two bytes 0x4D 0x61 give "TWE=".
std::string Base64(const BYTE* p, size_t cb) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < cb; i += 3) {
    const uint32_t b0 = p[i], b1 = i + 1 < cb ? p[i + 1] : 0, b2 = i + 2 < cb ? p[i + 2] : 0;
    const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < cb ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < cb ? kAlphabet[v & 63] : '=';
  }
  return out;
}
std::string Snapshot(const std::vector<BYTE>& dm) { return Param("ns0000:PageDevmodeSnapshot", Base64(dm.data(), dm.size())); }

// The offset counts from the start of the private part, not of the DEVMODE. The value is copied
// out, so no alignment is assumed; offset plus size must stay inside the vector.
template <typename T>
T MainAt(const std::vector<BYTE>& dm, size_t off) {
  T v{};
  std::memcpy(&v, dm.data() + kDevModeWPublicSize + off, sizeof v);
  return v;
}
// The number of bytes written follows the type, so callers name it: PutMain<WORD> with a literal 4
// writes two bytes, whereas the deduced int would write four and run over the next field.
template <typename T>
void PutMain(std::vector<BYTE>& dm, size_t off, T v) {
  std::memcpy(dm.data() + kDevModeWPublicSize + off, &v, sizeof v);
}
// The pointer is good only until the vector is resized or assigned; call this again afterwards.
DEVMODEW* Dm(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
// The public part of a DEVMODE held in bytes.
DEVMODEW Pub(const std::vector<BYTE>& bytes) {
  // Returns a copy, so it also works on the temporary vector that DispatchOnce returns, which the
  // non-const reference of Dm cannot bind to.
  DEVMODEW d;
  std::memcpy(&d, bytes.data(), sizeof d);
  return d;
}

// Offsets into PDMAIN for MainAt and PutMain; they must follow the layout of that structure.
constexpr size_t kFlags = 16, kDuplexFlags = 64, kCustomWidth = 272, kCustomLength = 276, kCustomNumber = 280,
                 kCustomUnit = 284, kPaperIdx = 372, kPagesPerSheet = 500, kNupFlags = 504;

// The collections' check of the DEVMODE entering the driver is the
// printer data's; here it passes or fails as the test says.
class PrinterData : public ValuesPrinterData {
 public:
  // Set to false to have the collections refuse a DEVMODE that is otherwise in order.
  bool bCheckPasses = true;
  // Lets a test see that the check was really asked and not skipped.
  int nChecks = 0;
  bool VerifyPrivateDevModeData() override {
    ++nChecks;
    return bCheckPasses;
  }
};

// The converter's printer: a header whose words the tests set, the media
// sizes Letter, A4 and A3 (indexes 0, 1, 2) and a setup record.
class PT2DMTest : public ::testing::Test {
 protected:
  // The XML document is a COM object, so COM must be started on the thread before a ticket is
  // loaded. SUCCEEDED also accepts S_FALSE, returned when COM is already running; that call too
  // needs its CoUninitialize.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Build();
  }
  void TearDown() override { CoUninitialize(); }

  // Starts from a new image each time, so calling it again after changing h190, h194 or h198
  // replaces the model and does not add to it.
  void Build() {
    image = mdtest::ModelImage();
    const size_t header = image.AddHeader();
    image.Put<DWORD>(header + 190, h190);
    image.Put<DWORD>(header + 194, h194);
    image.Put<DWORD>(header + 198, h198);
    const SHORT codes[] = {DMPAPER_LETTER, DMPAPER_A4, DMPAPER_A3};
    // The loop counter becomes the record number, which is why the tests expect paper index 0 for
    // Letter, 1 for A4 and 2 for A3, and count saved custom papers from 3.
    for (WORD i = 0; i < 3; ++i) {
      const size_t size = image.Add(MD_SECTION_MEDIA_SIZE, i, MD_MEDIA_SIZE_SIZE);
      image.Put<WORD>(size + 16, static_cast<WORD>(codes[i]));
    }
    image.Add(MD_SECTION_PAPER_SOURCE, 0, MD_PAPER_SOURCE_SIZE);
    pd.UseSetup();
    pd.UseImage(image);
    pd.UseDevMode(devmode);
  }

  // A handler on the ticket and its n-th top-level element.
  struct Doc {
    ComPtr<IXMLDOMDocument2> doc;
    ZvPTXMLHandler xml;
    explicit Doc(const std::string& text) : doc(Load(text)) { EXPECT_EQ(xml.SetDocument(doc.Get()), S_OK); }
    ~Doc() {
      xml.ReleaseRootElement();
      doc->Release();
    }
    // Counts elements only, so text between them does not shift the numbering. Past the last
    // element it returns an empty pointer, which is how the dispatch loop knows where to stop. It
    // walks from the first child at every call.
    ComPtr<IXMLDOMElement> At(int n) {
      ComPtr<IXMLDOMNode> child;
      xml.RootElement()->get_firstChild(&child);
      while (child) {
        DOMNodeType type = NODE_INVALID;
        child->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
          if (n == 0) {
            ComPtr<IXMLDOMElement> e;
            child->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&e));
            return e;
          }
          --n;
        }
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = std::move(next);
      }
      return {};
    }
  };

  // Hands every top-level element of the ticket to its dispatcher, as the
  // walk does, on the DEVMODE (no snapshot step, no constraint pass).
  void DispatchDocument(IZvPT2DM& c, const std::string& ticket, std::vector<BYTE>& dm) {
    // One converter takes all elements in document order, so its rules on rank and repetition
    // apply as in a real walk. The kind comes from the base name without the prefix, so a ticket
    // with other prefixes goes the same way; elements of other kinds are passed over.
    Doc d(ticket);
    for (int i = 0;; ++i) {
      ComPtr<IXMLDOMElement> e = d.At(i);
      if (!e) break;
      Bstr base;
      e->get_baseName(base.Out());
      const int kind = ZvPTXMLHandler::GetElementKind(base);
      if (kind == pt::kKindFeature) c.ApplyFeature(&d.xml, e.Get(), Dm(dm));
      if (kind == pt::kKindParameterInit) c.ApplyParameterInit(&d.xml, e.Get(), Dm(dm));
    }
  }
  // The same for a ticket of the body.
  void Dispatch(IZvPT2DM& c, const std::string& body, std::vector<BYTE>& dm) { DispatchDocument(c, Ticket(body), dm); }
  // Works on a copy of the fixture's DEVMODE with a new converter, so several calls in one test do
  // not influence each other.
  std::vector<BYTE> DispatchOnce(const std::string& body) {
    std::vector<BYTE> dm = devmode;
    IZvPT2DM c(&pd);
    Dispatch(c, body, dm);
    return dm;
  }

  // The whole conversion onto a copy of the input.
  HRESULT Convert(const std::string& ticket, std::vector<BYTE>& out) {
    // The output buffer is zeroed beforehand, so whatever is found in it afterwards was put there
    // by the conversion. A non-null pOut makes the converter fill the caller's block; the null
    // case has its own test.
    ComPtr<IXMLDOMDocument2> doc = Load(ticket);
    out.assign(devmode.size(), 0);
    DEVMODEW* pOut = Dm(out);
    ULONG cb = 0;
    IZvPT2DM c(&pd);
    const HRESULT hr = c.PrintTicketToDevMode(doc.Get(), static_cast<ULONG>(devmode.size()), Dm(devmode), &cb, &pOut);
    EXPECT_EQ(cb, devmode.size());
    return hr;
  }

  // Header words of the model, which take effect only through Build. Bit 19 of h194 is set from
  // the start because the record of A3 is found only on a model that has it.
  DWORD h190 = 0x1, h194 = 1u << 19, h198 = 0;
  mdtest::ModelImage image;
  std::vector<BYTE> devmode = mdtest::MakeDevMode(DMPAPER_A4);
  // Declared last and so destroyed first, before the image and the DEVMODE it was given.
  PrinterData pd;
};

// ---- Tables and rules ------------------------------------------------------------

TEST_F(PT2DMTest, DispatchTablesGiveEveryNameItsOwnFlagButTheSharedScreenAndOverprintSettings) {
  // Flags are collected over all four tables together, names for each table apart, because the
  // same name may stand both as a Feature and as a parameter.
  std::set<uint16_t> flags;
  std::set<std::u16string> names[4];
  const IZvPT2DM::DispatchTable* tables[] = {&IZvPT2DM::kKeywordFeatures, &IZvPT2DM::kPrivateFeatures,
                                             &IZvPT2DM::kKeywordParameters, &IZvPT2DM::kPrivateParameters};
  size_t total = 0;
  for (int t = 0; t < 4; ++t)
    for (size_t i = 0; i < tables[t]->cRows; ++i) {
      const auto& row = tables[t]->pRows[i];
      EXPECT_TRUE(names[t].insert(row.pszName).second) << zv::Utf16ToUtf8(row.pszName);
      // A flag is a bit number in the converter's array of 32-bit words; one beyond the array
      // would mark memory outside it.
      EXPECT_LT(row.wFlag, IZvPT2DM::kFlagWords * 32);
      // A row needs something to call. Only the back-cover rule may leave both readers empty.
      EXPECT_TRUE(row.pfnReader || row.pfnIndexed || row.rule == IZvPT2DM::Rule::CoverBackSource);
      flags.insert(row.wFlag);
      ++total;
    }
  // The Feature and ParameterInit of "JobScreenMode" and of "JobOverPrintMode"
  // share a flag each; every other name has its own.
  EXPECT_EQ(flags.size(), total - 2);
  // The four tables hold 138 rows, so 136 different flags are expected above. A new row needs its
  // count changed here.
  EXPECT_EQ(IZvPT2DM::kKeywordFeatures.cRows, 37u);
  EXPECT_EQ(IZvPT2DM::kPrivateFeatures.cRows, 22u);
  EXPECT_EQ(IZvPT2DM::kKeywordParameters.cRows, 22u);
  EXPECT_EQ(IZvPT2DM::kPrivateParameters.cRows, 57u);

  // Gives -1 for an unknown name, so a flag of 0 still counts as found.
  auto flag = [](bool param, pt::Ns ns, const char16_t* name) {
    const IZvPT2DM::DispatchRow* r = IZvPT2DM::FindRow(param, ns, name);
    return r ? int{r->wFlag} : -1;
  };
  EXPECT_NE(flag(true, pt::Ns::Private, u"JobOverPrintMode"), flag(false, pt::Ns::Private, u"JobPrintGraysWithBlackToner"));
  EXPECT_EQ(flag(true, pt::Ns::Private, u"JobOverPrintMode"), flag(false, pt::Ns::Private, u"JobOverPrintMode"));
  EXPECT_EQ(flag(true, pt::Ns::Private, u"JobScreenMode"), flag(false, pt::Ns::Private, u"JobScreenMode"));
  // The writer's spellings.
  EXPECT_GE(flag(true, pt::Ns::Private, u"JobStorageHPBSelection"), 0);
  EXPECT_EQ(flag(true, pt::Ns::Private, u"JobStorageVPBSelection"), -1);
  EXPECT_GE(flag(true, pt::Ns::Private, u"JobCIEChromatocityRedY"), 0);
  // The snapshot is a private parameter; under the keyword namespace the name has no row.
  EXPECT_EQ(flag(true, pt::Ns::Keywords, u"PageDevmodeSnapshot"), -1);
}

// Job, Document and Page give 1, 2 and 4; other names give 0. Case matters, as "job" shows, and
// null is accepted and also gives 0.
TEST_F(PT2DMTest, ScopeLevelsByFirstLetter) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"JobInputBin", 1}, {u"DocumentCoverFront", 2}, {u"PageMediaSize", 4}, {u"MediaSizeWidth", 0}, {u"", 0},
      {u"job", 0}};
  for (const auto& [name, level] : cases) EXPECT_EQ(IZvPT2DM::GetScopeLevel(name), level) << zv::Utf16ToUtf8(name);
  EXPECT_EQ(IZvPT2DM::GetScopeLevel(nullptr), 0);
}

// A number ends at the first character that does not fit, so "  -3.7x" is -3.7 and "abc" is 0, not
// an error. NaN, infinity and overflow such as "1e400" are refused, while an underflow such as
// "1e-400" is 0. Parsing and fitting are separate steps: "1e20" parses but does not fit.
TEST_F(PT2DMTest, NumbersAreReadAsDecimalsAndOutOfRangeValuesAreUnreadable) {
  struct Case {
    const char16_t* text;
    bool parsed;
    bool fits;  // into int32
    int32_t value;
  };
  const Case cases[] = {
      {u"2.9", true, true, 2},      {u"abc", true, true, 0},       {u"", true, true, 0},
      {u"  -3.7x", true, true, -3}, {u"+12e1", true, true, 120},   {u".5", true, true, 0},
      {u"7e", true, true, 7},       {u"1e20", true, false, 0},     {u"-1e20", true, false, 0},
      {u"NaN", false, false, 0},    {u"-inf", false, false, 0},    {u"1e400", false, false, 0},
      {u"1e-400", true, true, 0},   {u"2147483647", true, true, 2147483647},
      {u"2147483648", true, false, 0}, {u"-2147483648.9", true, true, INT32_MIN},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(IZvPT2DM::ParseReal(c.text, &v), c.parsed) << zv::Utf16ToUtf8(c.text);
    if (!c.parsed) continue;
    int32_t n = 99;
    EXPECT_EQ(IZvPT2DM::TruncateTo(v, &n), c.fits) << zv::Utf16ToUtf8(c.text);
    // The range applies to the truncated value: -2147483648.9 becomes INT32_MIN and fits, while
    // 2147483648 is one too many.
    if (c.fits) {
      EXPECT_EQ(n, c.value) << zv::Utf16ToUtf8(c.text);
    }
  }
  const std::pair<const char16_t*, int64_t> integers[] = {
      {u"  -42x", -42}, {u"abc", 0}, {u"+7", 7}, {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN}};
  for (const auto& [text, value] : integers) {
    int64_t n = 1;
    EXPECT_TRUE(IZvPT2DM::ParseInteger(text, &n)) << zv::Utf16ToUtf8(text);
    EXPECT_EQ(n, value) << zv::Utf16ToUtf8(text);
  }
  // One above the largest 64-bit integer must fail and not wrap round or stop at the limit.
  int64_t big = 0;
  EXPECT_FALSE(IZvPT2DM::ParseInteger(u"9223372036854775808", &big));
  EXPECT_FALSE(IZvPT2DM::ParseInteger(u"99999999999999999999999", &big));
  // The same rule at the edge of 16 bits: 65535.9 is cut to 65535, 65536 is refused, and so are -1
  // and NaN.
  uint16_t w = 5;
  EXPECT_FALSE(IZvPT2DM::TruncateTo(-1.0, &w));
  EXPECT_FALSE(IZvPT2DM::TruncateTo(65536.0, &w));
  EXPECT_TRUE(IZvPT2DM::TruncateTo(65535.9, &w));
  EXPECT_EQ(w, 65535);
  EXPECT_FALSE(IZvPT2DM::TruncateTo(std::nan(""), &w));
}

// The rank decides and not the order, so each pair is tried both ways round. Text without a number
// and a missing value both store 0 copies, but a number out of range stores nothing and does not
// block the next parameter.
TEST_F(PT2DMTest, CopiesTakeJobOverDocumentOverPageAndTruncate) {
  struct Case {
    std::string body;
    SHORT copies;
  };
  const Case cases[] = {
      {Param("psk:PageCopies", "3") + Param("psk:JobCopiesAllDocuments", "2"), 2},
      {Param("psk:JobCopiesAllDocuments", "2") + Param("psk:PageCopies", "3"), 2},
      {Param("psk:DocumentCopiesAllPages", "4") + Param("psk:PageCopies", "5"), 4},
      {Param("psk:PageCopies", "5") + Param("psk:DocumentCopiesAllPages", "4"), 4},
      {Param("psk:PageCopies", "2.9"), 2},
      {Param("psk:PageCopies", "abc"), 0},
      {"<psf:ParameterInit name='psk:PageCopies'/>", 0},
      // Out of range: unreadable, the next copies parameter decides.
      {Param("psk:JobCopiesAllDocuments", "1e20") + Param("psk:PageCopies", "6"), 6},
      {Param("psk:PageCopies", "-1e20"), 1},
      // Other namespaces are not the copies.
      {Param("ns0000:PageCopies", "9"), 1},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = devmode;
    // The starting value tells "nothing written", which leaves 1, from "0 written", as for "abc".
    Dm(dm)->dmCopies = 1;
    IZvPT2DM conv(&pd);
    Dispatch(conv, c.body, dm);
    EXPECT_EQ(Dm(dm)->dmCopies, c.copies) << c.body;
  }
}

TEST_F(PT2DMTest, RankedFirstSuccessAndOnceRules) {
  // Collation: a document-level option holds against a later job-level one.
  Dm(devmode)->dmCollate = 7;
  EXPECT_EQ(Pub(DispatchOnce(Feature("psk:DocumentCollate", "psk:Uncollated") +
                            Feature("psk:JobCollateAllDocuments", "psk:Collated")))
                .dmCollate,
            0);
  EXPECT_EQ(Pub(DispatchOnce(Feature("psk:JobCollateAllDocuments", "psk:Collated") +
                            Feature("psk:DocumentCollate", "psk:Uncollated")))
                .dmCollate,
            0);
  // The opposite options, expecting 1. Together with the two calls above this shows that the
  // document-level value is taken and that the result is not simply 0.
  EXPECT_EQ(Pub(DispatchOnce(Feature("psk:JobCollateAllDocuments", "psk:Uncollated") +
                            Feature("psk:DocumentCollate", "psk:Collated")))
                .dmCollate,
            1);
  // A failing N-up (no option under the Feature) leaves the family open.
  const std::vector<BYTE> nup =
      DispatchOnce("<psf:Feature name='psk:JobNUpAllDocumentsContiguously'><psf:Property name='psk:X'/></psf:Feature>" +
                   Feature("psk:DocumentNUp", "psk:Any", Scored("psk:PagesPerSheet", "4")));
  EXPECT_EQ(MainAt<WORD>(nup, kPagesPerSheet), 4);
  // The same Feature twice: the first wins.
  const std::vector<BYTE> twice = DispatchOnce(Feature("psk:PageOrientation", "psk:Landscape") +
                                               Feature("psk:PageOrientation", "psk:Portrait"));
  EXPECT_EQ(Pub(twice).dmOrientation, DMORIENT_LANDSCAPE);
}

TEST_F(PT2DMTest, OverprintModeAndGraysWithBlackTonerAreReadEachOnce) {
  // The parameter marks only its own name. The grays Feature has another flag and so stays open
  // for a later element.
  IZvPT2DM c(&pd);
  std::vector<BYTE> dm = devmode;
  Dispatch(c, Param("ns0000:JobOverPrintMode", "On"), dm);
  EXPECT_TRUE(c.IsNameRead(true, pt::Ns::Private, u"JobOverPrintMode"));
  EXPECT_FALSE(c.IsNameRead(false, pt::Ns::Private, u"JobPrintGraysWithBlackToner"));
  // The private Features of the screen and overprint modes are dispatched.
  IZvPT2DM d(&pd);
  Dispatch(d, Feature("ns0000:JobScreenMode", "ns0000:Gradation") + Feature("ns0000:JobOverPrintMode", "ns0000:On"),
           dm);
  EXPECT_TRUE(d.IsNameRead(false, pt::Ns::Private, u"JobScreenMode"));
  EXPECT_TRUE(d.IsNameRead(false, pt::Ns::Private, u"JobOverPrintMode"));
  EXPECT_FALSE(d.IsNameRead(false, pt::Ns::Private, u"JobPrintGraysWithBlackToner"));
}

// The value is written only for On and Off of the keyword namespace. A private "On" or a Feature
// without an Option leaves the 7 it started with and still returns S_OK; null arguments give
// S_FALSE.
TEST_F(PT2DMTest, OnOffOptionReadsKeywordOptionsOnly) {
  struct Case {
    std::string feature;
    DWORD expect;
  };
  const Case cases[] = {
      {Feature("psk:X", "ns0000:On"), 7},
      {Feature("psk:X", "psk:On"), 1},
      {Feature("psk:X", "psk:Off"), 0},
      {"<psf:Feature name='psk:X'/>", 7},
  };
  for (const Case& c : cases) {
    Doc d(Ticket(c.feature));
    IZvPT2DM conv(&pd);
    DWORD value = 7;
    EXPECT_EQ(conv.ReadOnOffOption(&d.xml, d.At(0).Get(), &value), S_OK) << c.feature;
    EXPECT_EQ(value, c.expect) << c.feature;
  }
  IZvPT2DM conv(&pd);
  EXPECT_EQ(conv.ReadOnOffOption(nullptr, nullptr, nullptr), S_FALSE);
}

// ---- The snapshot ------------------------------------------------------------------

std::vector<BYTE> DistinctDevMode() {
  // Differs from the fixture's A4 DEVMODE in public fields, in pages per sheet and in 300 bytes of
  // the private part. That stretch is a running pattern, for example 600 * 7 cut to a byte is
  // 0x68, so shifted or missing bytes are noticed.
  std::vector<BYTE> dm = mdtest::MakeDevMode(DMPAPER_LETTER);
  Dm(dm)->dmICMIntent = 4;
  Dm(dm)->dmCopies = 3;
  Dm(dm)->dmOrientation = DMORIENT_PORTRAIT;
  PutMain<WORD>(dm, kPagesPerSheet, 4);
  for (size_t i = 600; i < 900; ++i) dm[kDevModeWPublicSize + i] = static_cast<BYTE>(i * 7);
  return dm;
}

// The whole vector is compared, public and private part alike, once with the exact text and once
// with 40 further characters that must have no effect.
TEST_F(PT2DMTest, SnapshotOfTheSameSizeRestoresByteForByte) {
  const std::vector<BYTE> snap = DistinctDevMode();
  for (const std::string& extra : {std::string(), std::string(40, 'Q')}) {
    // A text longer than the DEVMODE's is cut to its length.
    Doc d(Ticket(Param("ns0000:PageDevmodeSnapshot", Base64(snap.data(), snap.size()) + extra)));
    std::vector<BYTE> dm = devmode;
    IZvPT2DM c(&pd);
    EXPECT_EQ(c.ReadDevmodeSnapshot(&d.xml, d.At(0).Get(), Dm(dm)), S_OK);
    EXPECT_TRUE(c.SnapshotRestored());
    EXPECT_TRUE(dm == snap);
  }
  EXPECT_GT(pd.nChecks, 0);
  // The printer data's own DEVMODE is what it was.
  EXPECT_EQ(std::memcmp(pd.GetDevModeW(), devmode.data(), devmode.size()), 0);
}

// An unusable snapshot is no error: the reader returns S_OK, reports that nothing was restored and
// leaves the DEVMODE as it was, byte for byte. A partly copied snapshot would fail the comparison.
TEST_F(PT2DMTest, SnapshotsFailingTheDevModeChecksAreIgnored) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<BYTE>&);
  };
  const Case cases[] = {
      {"another total size", [](std::vector<BYTE>& s) {
         // The extra size and the bytes shrink together, so the snapshot agrees with itself and is
         // wrong only in comparison with the DEVMODE it should replace.
         Dm(s)->dmDriverExtra = static_cast<WORD>(Dm(s)->dmDriverExtra - 16);
         s.resize(s.size() - 16);
       }},
      {"dmSize 212 with a larger private area", [](std::vector<BYTE>& s) {
         // The public part is 220 bytes, so 212 with 8 more private bytes has the right total. A
         // check of the sum alone would let it pass and the private part would be read from the
         // wrong place.
         Dm(s)->dmSize = 212;
         Dm(s)->dmDriverExtra = static_cast<WORD>(Dm(s)->dmDriverExtra + 8);
       }},
      {"pdMain of another version", [](std::vector<BYTE>& s) { PutMain<WORD>(s, 8, 300); }},
      {"pdMain of another size", [](std::vector<BYTE>& s) { PutMain<DWORD>(s, 12, 64); }},
      {"a block past the area", [](std::vector<BYTE>& s) {
         // The signature is the right one, so the block is recognised and only its extent of
         // 0x7FFFFFFF can cause the refusal.
         PrivateBlockHeader h{kPrivateBlockSignature, 5, 0, 1, 0, 0x7FFFFFFF};
         std::memcpy(s.data() + kDevModeWPublicSize + kPdMainSize, &h, sizeof h);
       }},
      {"a damaged header after pdMain", [](std::vector<BYTE>& s) {
         PrivateBlockHeader h{0x12345678, 5, 0, 1, 0, 64};
         std::memcpy(s.data() + kDevModeWPublicSize + kPdMainSize, &h, sizeof h);
       }},
      {"no pdMain", [](std::vector<BYTE>& s) { PutMain<DWORD>(s, 0, 0); PutMain<DWORD>(s, 12, 0); }},
      {"short text", [](std::vector<BYTE>& s) { s.resize(s.size() / 2); }},
      {"refused by the collections", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> snap = DistinctDevMode();
    // A null damage function marks the last case: the snapshot is intact and only the collections
    // say no.
    pd.bCheckPasses = c.damage != nullptr;
    if (c.damage) c.damage(snap);
    Doc d(Ticket(Snapshot(snap)));
    std::vector<BYTE> dm = devmode;
    IZvPT2DM conv(&pd);
    EXPECT_EQ(conv.ReadDevmodeSnapshot(&d.xml, d.At(0).Get(), Dm(dm)), S_OK) << c.what;
    EXPECT_FALSE(conv.SnapshotRestored()) << c.what;
    EXPECT_TRUE(dm == devmode) << c.what;
  }
}

TEST_F(PT2DMTest, SnapshotIsRestoredFirstOnlyUnderTheDriversPrefixes) {
  const std::vector<BYTE> snap = DistinctDevMode();
  // The Feature stands before the snapshot and asks for intent 2, while the snapshot holds 4. The
  // intent in the result thus tells which of the two was applied last.
  const std::string body = Feature("psk:PageICMRenderingIntent", "psk:Photographs") + Snapshot(snap);
  std::vector<BYTE> out;
  // The driver's prefixes: the snapshot first, the Feature after it.
  EXPECT_EQ(Convert(Ticket(body), out), S_OK);
  EXPECT_EQ(Dm(out)->dmICMIntent, 2u);
  EXPECT_EQ(MainAt<WORD>(out, kPagesPerSheet), 4);
  // Other prefixes: restored when the walk reaches it, over the Feature.
  EXPECT_EQ(Convert(Rebind(Ticket(body)), out), S_OK);
  EXPECT_EQ(Dm(out)->dmICMIntent, 4u);
  EXPECT_EQ(MainAt<WORD>(out, kPagesPerSheet), 4);
  // Without a snapshot the copies start at 1.
  Dm(devmode)->dmCopies = 5;
  EXPECT_EQ(Convert(Ticket(""), out), S_OK);
  EXPECT_EQ(Dm(out)->dmCopies, 1);
}

// With a null output pointer the converter allocates the block, and the caller has to free it with
// GlobalFree.
TEST_F(PT2DMTest, NullOutputGetsAFreshBlockAndMissingArgumentsAreRefused) {
  ComPtr<IXMLDOMDocument2> doc = Load(Ticket(""));
  Dm(devmode)->dmCopies = 9;
  DEVMODEW* pOut = nullptr;
  ULONG cb = 0;
  {
    IZvPT2DM c(&pd);
    ASSERT_EQ(c.PrintTicketToDevMode(doc.Get(), static_cast<ULONG>(devmode.size()), Dm(devmode), &cb, &pOut), S_OK);
  }
  ASSERT_NE(pOut, nullptr);
  EXPECT_EQ(cb, devmode.size());
  EXPECT_EQ(pOut->dmCopies, 1);
  EXPECT_EQ(pOut->dmDriverExtra, Dm(devmode)->dmDriverExtra);
  GlobalFree(pOut);

  IZvPT2DM c(&pd);
  // Each call lacks one argument, or has a size of 0, and the output pointer must still be null
  // afterwards: arguments are checked before anything is allocated.
  pOut = nullptr;
  EXPECT_EQ(c.PrintTicketToDevMode(nullptr, 1, Dm(devmode), &cb, &pOut), E_INVALIDARG);
  EXPECT_EQ(c.PrintTicketToDevMode(doc.Get(), 0, Dm(devmode), &cb, &pOut), E_INVALIDARG);
  EXPECT_EQ(c.PrintTicketToDevMode(doc.Get(), 1, nullptr, &cb, &pOut), E_INVALIDARG);
  EXPECT_EQ(c.PrintTicketToDevMode(doc.Get(), 1, Dm(devmode), nullptr, &pOut), E_INVALIDARG);
  EXPECT_EQ(c.PrintTicketToDevMode(doc.Get(), 1, Dm(devmode), &cb, nullptr), E_INVALIDARG);
  EXPECT_EQ(pOut, nullptr);
}

// Lengths are tenths of a millimetre, so A4 is 2970 by 2100. Only Letter and A4 are completed;
// Legal and the user size 256 keep their zeros.
TEST_F(PT2DMTest, LetterAndA4DimensionsAreCompleted) {
  struct Case {
    SHORT paper;
    SHORT length, width;
  };
  const Case cases[] = {{DMPAPER_LETTER, 2794, 2159}, {DMPAPER_A4, 2970, 2100}, {DMPAPER_LEGAL, 0, 0}, {256, 0, 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> dm = devmode;
    Dm(dm)->dmPaperSize = c.paper;
    Dm(dm)->dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    Dm(dm)->dmPaperLength = 0;
    Dm(dm)->dmPaperWidth = 0;
    IZvPT2DM::CompletePaperDimensions(Dm(dm));
    EXPECT_EQ(Dm(dm)->dmPaperLength, c.length) << c.paper;
    EXPECT_EQ(Dm(dm)->dmPaperWidth, c.width) << c.paper;
  }
  // Without the field bits nothing is filled in.
  std::vector<BYTE> dm = devmode;
  Dm(dm)->dmFields = 0;
  IZvPT2DM::CompletePaperDimensions(Dm(dm));
  EXPECT_EQ(Dm(dm)->dmPaperLength, 0);
}

// ---- Basic readers -------------------------------------------------------------------

TEST_F(PT2DMTest, BasicReadersTable) {
  struct Case {
    std::string body;
    size_t field;  // public offset, or kDevModeWPublicSize + pdMain offset
    int size;      // 2 or 4
    uint32_t mask;
    uint32_t expect;
  };
  // Added to PDMAIN offsets, so that one number locates a field in either part of the DEVMODE.
  const size_t M = kDevModeWPublicSize;
  const Case cases[] = {
      {Feature("psk:PageOrientation", "psk:ReversePortrait"), offsetof(DEVMODEW, dmOrientation), 2, 0xFFFF, 1},
      {Feature("psk:PageOrientation", "psk:ReversePortrait"), M + kFlags, 4, 0x4, 0x4},
      {Feature("psk:PageOrientation", "psk:Portrait"), M + kFlags, 4, 0x4, 0},
      {Feature("psk:PageOrientation", "psk:ReverseLandscape"), offsetof(DEVMODEW, dmOrientation), 2, 0xFFFF, 2},
      {Feature("psk:PageOrientation", "ns0000:Landscape"), offsetof(DEVMODEW, dmOrientation), 2, 0xFFFF, 1},
      {Feature("psk:PageICMRenderingIntent", "psk:BusinessGraphics"), offsetof(DEVMODEW, dmICMIntent), 4, ~0u, 1},
      {Feature("psk:PageICMRenderingIntent", "psk:Other"), offsetof(DEVMODEW, dmICMIntent), 4, ~0u, 3},
      {Feature("psk:PageColorManagement", "psk:Device"), offsetof(DEVMODEW, dmICMMethod), 4, ~0u, 4},
      {Feature("psk:PageColorManagement", "psk:Other"), offsetof(DEVMODEW, dmICMMethod), 4, ~0u, 1},
      {Feature("psk:JobCollateAllDocuments", "psk:Collated"), M + kFlags, 4, 0x80, 0x80},
      {Feature("psk:JobPageOrder", "psk:Reverse"), M + kFlags, 4, 0x8, 0x8},
      {Feature("psk:PageScaling", "psk:FitApplicationMediaSizeToPageMediaSize"), M + 386, 2, 0xFFFF, 100},
      {Feature("psk:PageTrueTypeFontMode", "psk:DownloadAsNativeTrueTypeFont"), offsetof(DEVMODEW, dmTTOption), 2,
       0xFFFF, 257},
      {Feature("psk:PageTrueTypeFontMode", "psk:DownloadAsRasterFont") +
           Feature("psk:PageDeviceFontSubstitution", "psk:On"),
       offsetof(DEVMODEW, dmTTOption), 2, 0xFFFF, 3},
      {Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedShortEdge"), offsetof(DEVMODEW, dmDuplex), 2,
       0xFFFF, 3},
      {Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge"), M + kDuplexFlags, 2, 0xF, 0x9},
      {Feature("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge", Scored("psk:DuplexMode", "Manual")),
       M + kDuplexFlags, 2, 0xF, 0xB},
      {Feature("psk:JobNUpAllDocumentsContiguously", "psk:X", Scored("psk:PagesPerSheet", "6")), M + kNupFlags, 4,
       0x8, 0x8},
      {Feature("psk:JobNUpAllDocumentsContiguously", "psk:X", Scored("psk:PagesPerSheet", "4")), M + kNupFlags, 4,
       0x8, 0},
      {Feature("psk:JobNUpAllDocumentsContiguously", "psk:X", Scored("psk:PagesPerSheet", "6.7")), M + kPagesPerSheet,
       2, 0xFFFF, 6},
      // A page count outside the field is no page count.
      {Feature("psk:JobNUpAllDocumentsContiguously", "psk:X", Scored("psk:PagesPerSheet", "1e20")),
       M + kPagesPerSheet, 2, 0xFFFF, 1},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = DispatchOnce(c.body);
    // Zeroed first because a two-byte field fills only the low half; the mask then picks out
    // single flags.
    uint32_t v = 0;
    std::memcpy(&v, dm.data() + c.field, c.size);
    EXPECT_EQ(v & c.mask, c.expect) << c.body;
  }
}

TEST_F(PT2DMTest, ReverseOrderModelDuplexLockPagesFromSnapshotAndTrueTypeLanguage) {
  // A model that cannot print in reverse order (+190 bit 19).
  PutMain<DWORD>(devmode, kFlags, 0x8);
  h190 |= 1u << 19;
  Build();
  EXPECT_EQ(MainAt<DWORD>(DispatchOnce(Feature("psk:JobPageOrder", "psk:Reverse")), kFlags) & 0x8, 0u);

  // The administrator's duplex lock with duplex on: one-sided is refused.
  pd.setup.sAdminFlags.dwFlags |= 1u << 14;
  // Duplex is on in the input, which is the state the lock protects. The public field and the
  // private flags must both stay, or they would contradict each other.
  Dm(devmode)->dmDuplex = DMDUP_VERTICAL;
  PutMain<WORD>(devmode, kDuplexFlags, 0x9);
  std::vector<BYTE> locked = DispatchOnce(Feature("psk:JobDuplexAllDocumentsContiguously", "psk:OneSided"));
  EXPECT_EQ(Dm(locked)->dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(MainAt<WORD>(locked, kDuplexFlags), 0x9);

  // Pages per sheet already above 1 stay.
  PutMain<WORD>(devmode, kPagesPerSheet, 4);
  EXPECT_EQ(MainAt<WORD>(DispatchOnce(Feature("psk:DocumentNUp", "psk:X", Scored("psk:PagesPerSheet", "2"))),
                         kPagesPerSheet),
            4);

  // An unknown font option falls back by user language: 1 for Japanese, 2 for US English.
  for (const auto& [lang, tt] : {std::pair<const char*, SHORT>{"0x0411", 1}, {"0x0409", 2}}) {
    zv::settings::ScopedSetting language("UserLanguage", lang);
    EXPECT_EQ(Pub(DispatchOnce(Feature("psk:PageTrueTypeFontMode", "psk:Unknown"))).dmTTOption, tt) << lang;
  }
}

// ---- Media size -----------------------------------------------------------------------

TEST_F(PT2DMTest, SavedCustomPapersNeedAKnownNumber) {
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  const std::string body = Feature("psk:PageMediaSize", "ns0000:CustomPaper00A",
                                   Scored("psk:MediaSizeWidth", "100000") + Scored("psk:MediaSizeHeight", "200000"));
  pd.SetDword("JtCPSCount", 12);
  std::vector<BYTE> dm = DispatchOnce(body);
  EXPECT_EQ(Dm(dm)->dmPaperSize, 551);
  EXPECT_EQ(MainAt<WORD>(dm, kCustomNumber), 10);
  // Saved papers are numbered behind the model's own three sizes, hence 13.
  EXPECT_EQ(MainAt<WORD>(dm, kPaperIdx), 3 + 10);
  // Thousandths of an inch: 100000 / 25.4.
  EXPECT_EQ(MainAt<DWORD>(dm, kCustomWidth), 3937u);
  pd.SetDword("JtCPSCount", 10);
  dm = DispatchOnce(body);
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(MainAt<WORD>(dm, kCustomNumber), 0);
  zv::settings::ScopedSetting german("UserLanguage", "0x0407");
  EXPECT_EQ(Pub(DispatchOnce(body)).dmPaperSize, DMPAPER_A4);
}

// The paper code, the private custom size and the paper index are three separate results, and the
// cases show where they part.
TEST_F(PT2DMTest, MediaSizeReaderCases) {
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  // CustomMediaSize in microns.
  std::vector<BYTE> dm = DispatchOnce(Feature("psk:PageMediaSize", "psk:CustomMediaSize",
                                              Scored("psk:MediaSizeWidth", "210000") +
                                                  Scored("psk:MediaSizeHeight", "297000")));
  // 210000 microns are 2100 tenths of a millimetre. The private width is also 2100 because unit 2
  // is stored with it.
  EXPECT_EQ(Dm(dm)->dmPaperSize, 256);
  EXPECT_EQ(Dm(dm)->dmPaperWidth, 2100);
  EXPECT_EQ(Dm(dm)->dmPaperLength, 2970);
  EXPECT_EQ(MainAt<DWORD>(dm, kCustomUnit) & 0xF, 2u);
  EXPECT_EQ(MainAt<DWORD>(dm, kCustomWidth), 2100u);
  // A width or a height that no size can be, or that is missing, in either
  // order: the size is not read and nothing of it is written (the paper
  // code is the user size all the same).
  {
    const struct {
      const char* width;
      const char* height;
    } bad[] = {{"210000", "-1e20"}, {"1e20", "297000"}, {"NaN", "297000"}, {"210000", "inf"},
               {nullptr, "297000"}, {"210000", nullptr}};
    // A null pointer leaves the property out, which is a different case from a value that cannot
    // be used.
    for (const auto& c : bad) {
      const std::string props = (c.width ? Scored("psk:MediaSizeWidth", c.width) : std::string()) +
                                (c.height ? Scored("psk:MediaSizeHeight", c.height) : std::string());
      std::vector<BYTE> before = devmode;
      dm = DispatchOnce(Feature("psk:PageMediaSize", "psk:CustomMediaSize", props));
      const std::string what = std::string(c.width ? c.width : "-") + " x " + (c.height ? c.height : "-");
      // Half a size must never be stored: one bad dimension also keeps the good one out, whichever
      // comes first, so all five fields are compared with the input.
      EXPECT_EQ(Dm(dm)->dmPaperSize, 256) << what;
      EXPECT_EQ(Dm(dm)->dmPaperWidth, Dm(before)->dmPaperWidth) << what;
      EXPECT_EQ(Dm(dm)->dmPaperLength, Dm(before)->dmPaperLength) << what;
      EXPECT_EQ(MainAt<DWORD>(dm, kCustomUnit), MainAt<DWORD>(before, kCustomUnit)) << what;
      EXPECT_EQ(MainAt<DWORD>(dm, kCustomWidth), MainAt<DWORD>(before, kCustomWidth)) << what;
      EXPECT_EQ(MainAt<DWORD>(dm, kCustomLength), MainAt<DWORD>(before, kCustomLength)) << what;
    }
  }

  // A3 on a model without +194 bit 19: the code is A3, the record Letter's.
  h194 = 0;
  Build();
  dm = DispatchOnce(Feature("psk:PageMediaSize", "psk:ISOA3"));
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A3);
  EXPECT_EQ(MainAt<WORD>(dm, kPaperIdx), 0);
  h194 = 1u << 19;
  Build();
  EXPECT_EQ(MainAt<WORD>(DispatchOnce(Feature("psk:PageMediaSize", "psk:ISOA3")), kPaperIdx), 2);
  // A DEVMODE holding a user size keeps it; the index follows the ticket.
  Dm(devmode)->dmPaperSize = 256;
  dm = DispatchOnce(Feature("psk:PageMediaSize", "psk:ISOA4"));
  EXPECT_EQ(Dm(dm)->dmPaperSize, 256);
  EXPECT_EQ(MainAt<WORD>(dm, kPaperIdx), 1);
  // A size the model does not list.
  Dm(devmode)->dmPaperSize = DMPAPER_A4;
  // Starts at index 2 to show that an unlisted size puts the index back to 0 and does not leave
  // the old one.
  PutMain<WORD>(devmode, kPaperIdx, 2);
  dm = DispatchOnce(Feature("psk:PageMediaSize", "ns0000:A0"));
  EXPECT_EQ(Dm(dm)->dmPaperSize, 293);
  EXPECT_EQ(MainAt<WORD>(dm, kPaperIdx), 0);
  // Unknown names and foreign namespaces fall back by language.
  EXPECT_EQ(Pub(DispatchOnce(Feature("psk:PageMediaSize", "psk:NoSuchPaper"))).dmPaperSize, DMPAPER_LETTER);
  // ISOA4 is a known name, but under the framework namespace it does not count, so the result is
  // the same as for an unknown paper.
  EXPECT_EQ(Pub(DispatchOnce(Feature("psk:PageMediaSize", "psf:ISOA4"))).dmPaperSize, DMPAPER_LETTER);
}

// The private width follows the stored unit: 215900 microns are 8500 thousandths of an inch with
// unit 0 and 2159 with unit 2. Fractions are cut, so 99 microns give 3 and 0 and still count as
// stored.
TEST_F(PT2DMTest, WidthAndHeightParametersConvertMicrons) {
  struct Case {
    SHORT paper;
    DWORD unit;
    WORD index;
    const char* value;
    DWORD privateWidth;
    SHORT width;
    bool stored;
  };
  const Case cases[] = {
      {256, 0, 0, "215900", 8500, 2159, true},  {256, 2, 0, "215900", 2159, 2159, true},
      {256, 0, 0, "210000.9", 8267, 2100, true}, {256, 0, 0, "99", 3, 0, true},
      {DMPAPER_A4, 0, 1, "215900", 0, 0, false}, {DMPAPER_A4, 0, 3, "215900", 8500, 2159, true},
      {256, 0, 0, "1e20", 0, 0, false},          {256, 0, 0, "-5000", 0, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> dm = devmode;
    Dm(dm)->dmPaperSize = c.paper;
    // Cleared so that the width bit can only come from the reader; it is the sign that a value was
    // accepted.
    Dm(dm)->dmFields = 0;
    PutMain<DWORD>(dm, kCustomUnit, c.unit);
    PutMain<WORD>(dm, kPaperIdx, c.index);
    IZvPT2DM conv(&pd);
    Dispatch(conv, Param("psk:PageMediaSizeMediaSizeWidth", c.value), dm);
    EXPECT_EQ(MainAt<DWORD>(dm, kCustomWidth), c.privateWidth) << c.value << " " << c.paper;
    EXPECT_EQ(Dm(dm)->dmPaperWidth, c.width) << c.value;
    EXPECT_EQ((Dm(dm)->dmFields & DM_PAPERWIDTH) != 0, c.stored) << c.value;
  }
  std::vector<BYTE> dm = devmode;
  Dm(dm)->dmPaperSize = 256;
  IZvPT2DM conv(&pd);
  Dispatch(conv, Param("psk:PageMediaSizeMediaSizeHeight", "297000"), dm);
  EXPECT_EQ(Dm(dm)->dmPaperLength, 2970);
  // 297000 / 25.4 is 11692.9, cut to 11692.
  EXPECT_EQ(MainAt<DWORD>(dm, kCustomLength), 11692u);
}

// A width or height may refer to a parameter that stands later in the ticket, so the reader has to
// search the whole document. If one parameter is missing the other is still returned, the missing
// one is 0 and the result is S_FALSE.
TEST_F(PT2DMTest, CustomSizeReferencesParametersAnywhereInTheTicket) {
  const std::string refs =
      "<psf:ScoredProperty name='psk:MediaSizeWidth'><psf:ParameterRef name='psk:PageMediaSizeMediaSizeWidth'/>"
      "</psf:ScoredProperty><psf:ScoredProperty name='psk:MediaSizeHeight'>"
      "<psf:ParameterRef name='psk:PageMediaSizeMediaSizeHeight'/></psf:ScoredProperty>";
  struct Case {
    std::string after;
    LONG width, height;
    HRESULT hr;
  };
  const Case cases[] = {
      {Param("psk:PageMediaSizeMediaSizeWidth", "279400") + Param("psk:PageMediaSizeMediaSizeHeight", "431800"),
       279400, 431800, S_OK},
      {Param("psk:PageMediaSizeMediaSizeWidth", "279400"), 279400, 0, S_FALSE},
      {Param("psk:PageMediaSizeMediaSizeHeight", "431800"), 0, 431800, S_FALSE},
      {"", 0, 0, S_FALSE},
  };
  for (const Case& c : cases) {
    Doc d(Ticket(Feature("psk:PageMediaSize", "psk:CustomMediaSize", refs) + c.after));
    ComPtr<IXMLDOMElement> option;
    ASSERT_EQ(d.xml.GetOption(d.At(0).Get(), &option, 0), S_OK);
    IZvPT2DM conv(&pd);
    // Both start at -1, so a 0 in the results was really written by the reader.
    LONG w = -1, h = -1;
    EXPECT_EQ(conv.ReadCustomMediaSize(&d.xml, option.Get(), &w, &h), c.hr) << c.after;
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  // Direct values.
  Doc d(Ticket(Feature("psk:PageMediaSize", "psk:CustomMediaSize",
                       Scored("psk:MediaSizeWidth", "279400") + Scored("psk:MediaSizeHeight", "431800"))));
  ComPtr<IXMLDOMElement> option;
  ASSERT_EQ(d.xml.GetOption(d.At(0).Get(), &option, 0), S_OK);
  IZvPT2DM conv(&pd);
  LONG w = 0, h = 0;
  EXPECT_EQ(conv.ReadCustomMediaSize(&d.xml, option.Get(), &w, &h), S_OK);
  EXPECT_EQ(w, 279400);
  EXPECT_EQ(h, 431800);
  EXPECT_EQ(conv.ReadCustomMediaSize(&d.xml, nullptr, &w, &h), E_INVALIDARG);
}

// Readers that depend on the paper size can ask for it early. The first call reads the Feature and
// marks it, so the walk that reaches the Feature later does not read it again.
TEST_F(PT2DMTest, EnsurePageMediaSizeReadsTheFeatureOnce) {
  zv::settings::ScopedSetting language("UserLanguage", "0x0409");
  Doc d(Ticket(Feature("psk:PageMediaSize", "psk:ISOA3")));
  IZvPT2DM conv(&pd);
  std::vector<BYTE> dm = devmode;
  EXPECT_EQ(conv.EnsurePageMediaSize(&d.xml, Dm(dm)), S_OK);
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A3);
  // Changed by hand between the calls: if the Feature were read once more, the size would go back
  // to A3.
  Dm(dm)->dmPaperSize = DMPAPER_A4;
  EXPECT_EQ(conv.EnsurePageMediaSize(&d.xml, Dm(dm)), S_OK);
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A4);
  // The dispatcher does not read it again either.
  conv.ApplyFeature(&d.xml, d.At(0).Get(), Dm(dm));
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A4);
  Doc none(Ticket(""));
  // A new converter, because the first one has the paper size marked as read. Without the Feature
  // in the ticket the answer is S_FALSE.
  IZvPT2DM other(&pd);
  EXPECT_EQ(other.EnsurePageMediaSize(&none.xml, Dm(dm)), S_FALSE);
}

}  // namespace

namespace {

// The path goes up from the data folder to the tests' own data, so the tickets are found only if
// that folder layout is kept.
std::string FixtureTicket(const char* name) {
  return ReadFile(DataFolder().parent_path() / "tests" / "data" / name);
}

// The fixture tickets, walked as the conversion walks them.
TEST_F(PT2DMTest, FixtureTicketsGiveTheFieldsOfTheirTables) {
  std::vector<BYTE> dm = devmode;
  {
    IZvPT2DM conv(&pd);
    DispatchDocument(conv, FixtureTicket("pt2dm_basic.xml"), dm);
  }
  EXPECT_EQ(Dm(dm)->dmCollate, 0);
  EXPECT_EQ(MainAt<DWORD>(dm, kFlags) & 0x80, 0u);
  EXPECT_EQ(Dm(dm)->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(MainAt<DWORD>(dm, kFlags) & 0x4, 0x4u);
  EXPECT_EQ(Dm(dm)->dmICMIntent, 4u);
  EXPECT_EQ(Dm(dm)->dmICMMethod, 3u);
  EXPECT_EQ(Dm(dm)->dmTTOption, 2);
  EXPECT_EQ(MainAt<DWORD>(dm, kFlags) & 0x8, 0x8u);
  EXPECT_EQ(MainAt<WORD>(dm, kPagesPerSheet), 2);
  EXPECT_EQ(MainAt<DWORD>(dm, kNupFlags) & 0x8, 0x8u);
  EXPECT_EQ(Dm(dm)->dmCopies, 2);

  std::vector<BYTE> out;
  EXPECT_EQ(Convert(FixtureTicket("pt2dm_media_size.xml"), out), S_OK);
  // The dimensions, 2159 by 2794, are those of Letter, yet the paper stays the user size 256; a
  // custom size is not turned into a standard paper that happens to match.
  EXPECT_EQ(Dm(out)->dmPaperSize, 256);
  EXPECT_EQ(Dm(out)->dmPaperWidth, 2159);
  EXPECT_EQ(Dm(out)->dmPaperLength, 2794);
  EXPECT_EQ(MainAt<DWORD>(out, kCustomUnit) & 0xF, 2u);
  EXPECT_EQ(MainAt<DWORD>(out, kCustomWidth), 2159u);
  EXPECT_EQ(MainAt<DWORD>(out, kCustomLength), 2794u);
}

}  // namespace
